#!/bin/sh
# The manual page's markup: `mandoc -T lint` finds nothing, not even a matter of style.
#
#   manual_page.sh PAGE
# Ends with 77 when mandoc is not installed.
command -v mandoc >/dev/null || {
  echo "mandoc is not installed (apt-get install mandoc)"
  exit 77
}
status=0
messages=$(mandoc -T lint "$1" 2>&1) || status=$?
if [ "$status" -ne 0 ] || [ -n "$messages" ]; then
  echo "FAIL: mandoc -T lint ended with status $status:"
  echo "$messages"
  exit 1
fi
echo "mandoc -T lint: no message"
