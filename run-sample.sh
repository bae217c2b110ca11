#!/bin/sh
# Builds Kelvanir and runs it on a copy of the sample board in examples/board, then shows the
# display screen it wrote. MSGALL.BBS itself stays byte-exact (code page 437); only the copy
# shown here is converted for a UTF-8 terminal.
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
