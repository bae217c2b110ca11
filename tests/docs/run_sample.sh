#!/bin/bash
# The README's first quick-start command, ./run-sample.sh, run as a newcomer runs it: in a copy of
# the source tree, so that the build it makes stays out of the tree under test.
#
#   run_sample.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvanir-sample-XXXXXX")
trap 'rm -rf "$work"' EXIT
tar -C "$source" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$work" -xf -
status=0
(cd "$work" && timeout 600 ./run-sample.sh </dev/null >"$work/output" 2>&1) || status=$?
fail() {
  echo "FAIL: ./run-sample.sh $*"
  cat "$work/output"
  exit 1
}
[ "$status" -eq 0 ] || fail "ended with status $status"
# The sample screen, shown for a UTF-8 terminal: the last of its three pages, and the check.
grep -q '^---- BBS/MSGALL.BBS (2002 bytes), shown from code page 437:$' "$work/output" ||
  fail "did not show the display screen it wrote"
grep -q 'Page 3 of 3' "$work/output" || fail "did not show the screen's last page"
grep -q '^---- exit status of the check: 0$' "$work/output" || fail "did not end with a clean check"
echo "./run-sample.sh built the program, ran it on the sample board and checked it"
