#!/bin/sh
# Builds Kelvanir and runs it on a copy of the sample board in examples/board, then shows the
# display screen it wrote, and the check for another user with the screen he would get.
# MSGALL.BBS itself stays byte-exact (code page 437); only the copy shown here is converted for
# a UTF-8 terminal.
set -eu
cd "$(dirname "$0")"

if ! command -v cmake >/dev/null 2>&1 || ! command -v g++ >/dev/null 2>&1; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -q && apt-get install -y -q --no-install-recommends cmake g++ make
  else
    echo "Kelvanir needs cmake and g++ (Debian: apt-get install cmake g++)" >&2
    exit 1
  fi
fi

cmake -S . -B build-sample -DKELVANIR_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-sample -j"$(nproc 2>/dev/null || echo 2)" >/dev/null

run=build-sample/board
rm -rf "$run"
cp -R examples/board "$run"
cd "$run"
env -u COMSPEC ../kelvanir
echo
echo "---- list files: $(ls ./*.DAT | tr '\n' ' ')"
echo "---- BBS/MSGALL.BBS ($(wc -c < BBS/MSGALL.BBS) bytes), shown from code page 437:"
iconv -f CP437 -t UTF-8 BBS/MSGALL.BBS | tr -d '\r'

# The check for another user of the board, as if he had logged on last, and the screen he would
# get; it writes nothing. Like the copy above, the screen is shown for a UTF-8 terminal.
echo
echo "---- kelvanir --check --user=\"JOHN SMITH\" --show:"
utf8=
case "$(locale charmap 2>/dev/null)" in UTF-8 | utf8) ;; *) utf8=C.UTF-8 ;; esac
status=0
env -u COMSPEC ${utf8:+LC_ALL=$utf8} ../kelvanir --check --user="JOHN SMITH" --show || status=$?
echo "---- exit status of the check: $status"
