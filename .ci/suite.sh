# Sourced by the stages that run a CTest suite (.ci/native, .ci/sanitize, .ci/windows) and by
# ./run-tests.sh, which reads their output.

# The lines of ctest's output, as awk functions: a test's result line ("1/9 Test #1: name ...
# Passed 0.01 sec"), one that passed, one skipped or disabled ("***Skipped", "***Not Run"); the
# output that ctest prints after a test's line ends where the next test starts or the summary
# begins.
ctestLines='
  function isResult(line) { return line ~ /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / }
  function hasPassed(line) { return line ~ / Passed +[0-9.]+ sec$/ }
  function wasSkipped(line) { return line ~ /\*\*\*Skipped|\*\*\*Not Run/ }
  function endsOutput(line) {
    return line ~ /^ +Start +[0-9]+: / || line ~ /^[0-9]+% tests passed/
  }
'

# runSuite LOG [CTEST ARGUMENTS...]: runs ctest once with its whole output in LOG (every test
# has a TIMEOUT of its own where it is registered; no test is run again) and prints the
# output of each test that did not pass. Sets suitePassed, suiteFailed and suiteSkipped (a
# test skipped or disabled is skipped); the status is ctest's, and 1 when no test ran.
runSuite() {
  local log=$1
  shift
  local status=0
  ctest --output-on-failure "$@" >"$log" 2>&1 || status=$?
  read -r suitePassed suiteFailed suiteSkipped < <(awk "$ctestLines"'
    isResult($0) {
      if (hasPassed($0)) passed++
      else if (wasSkipped($0)) skipped++
      else failed++
    }
    END { print passed + 0, failed + 0, skipped + 0 }' "$log")
  # ctest itself failed (no test list, a test binary that does not start), or no test ran at
  # all: one failure.
  if [ "$status" -ne 0 ] && [ "$suiteFailed" -eq 0 ]; then
    suiteFailed=1
    tail -n 40 "$log"
  elif [ $((suitePassed + suiteFailed)) -eq 0 ]; then
    suiteFailed=1
    status=1
    echo "no test ran:"
    tail -n 40 "$log"
  fi
  # Each failed test's line and the output that ctest printed after it, up to the next test.
  awk "$ctestLines"'
    isResult($0) {
      on = !(hasPassed($0) || wasSkipped($0))
      lines = 0
    }
    endsOutput($0) { on = 0 }
    on && lines++ < 200 { print }' "$log"
  return "$status"
}

# The closing line of a stage, which ./run-tests.sh reads.
countsLine() { echo "$1 passed, $2 failed, $3 skipped"; }

# countsOf LOG: the three numbers of LOG's last closing line, "P F S"; nothing when it has none.
countsOf() {
  sed -nE 's/^([0-9]+) passed, ([0-9]+) failed, ([0-9]+) skipped$/\1 \2 \3/p' "$1" | tail -n1
}
