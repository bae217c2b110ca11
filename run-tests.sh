#!/bin/bash
# Builds Kelvanir and runs every test, each once: the native suite (a real terminal under tmux
# included), the same suite under the sanitizers with a short run of every fuzz harness, the
# Windows build of the suite under Wine, and the packages built, installed and run. Installs
# what a fresh Debian machine lacks when run as root (.ci/install), and names it otherwise.
#
# Prints one line per stage, with its time and its counts, and a last line with the totals.
# Each stage's whole output is kept in its build folder (build*/run-tests.log); a stage that
# fails shows the output of what failed in it and where that log is.
set -euo pipefail
cd "$(dirname "$0")"
. .ci/suite.sh

mkdir -p build
if ! .ci/install native sanitize windows package >build/install.log 2>&1; then
  cat build/install.log
  echo "total: 0 passed, 1 failed, 0 skipped"
  exit 1
fi

totalPassed=0
totalFailed=0
totalSkipped=0
# stage NAME FOLDER COMMAND...: runs COMMAND with its output in FOLDER/run-tests.log.
stage() {
  local name=$1 folder=$2
  shift 2
  mkdir -p "$folder"
  local log=$folder/run-tests.log start=$SECONDS status=0
  "$@" >"$log" 2>&1 </dev/null || status=$?
  local counts passed=0 failed=0 skipped=0
  counts=$(countsOf "$log")
  [ -n "$counts" ] && read -r passed failed skipped <<<"$counts"
  # A stage that failed without counting a failure (its build broke) counts one.
  [ "$status" -ne 0 ] && [ "$failed" -eq 0 ] && failed=1
  echo "$name: $((SECONDS - start)) s, $passed passed, $failed failed, $skipped skipped"
  if [ "$status" -ne 0 ]; then
    # The stage's own account of what failed: each failed test with its output (up to the next
    # test, ctest's summary or the stage's next step, "== ..."), each failed check; else the
    # end of the log.
    awk "$ctestLines"'
         isResult($0) { on = !(hasPassed($0) || wasSkipped($0)) }
         endsOutput($0) || /^== / || /^[0-9]+ passed, [0-9]+ failed, [0-9]+ skipped$/ { on = 0 }
         /^FAIL: / || /^fuzzer .* found a fault/ { print; next }
         on' "$log" | head -n 400 >"$folder/run-tests.failures"
    if [ -s "$folder/run-tests.failures" ]; then
      cat "$folder/run-tests.failures"
    else
      tail -n 40 "$log"
    fi
    rm -f "$folder/run-tests.failures"
    echo "$name: the whole log is $log"
  fi
  totalPassed=$((totalPassed + passed))
  totalFailed=$((totalFailed + failed))
  totalSkipped=$((totalSkipped + skipped))
}

stage native build .ci/native
stage sanitizers build-sanitize .ci/sanitize
stage windows build-windows .ci/windows
stage packages build-package .ci/package

echo "total: $totalPassed passed, $totalFailed failed, $totalSkipped skipped"
[ "$totalFailed" -eq 0 ]
