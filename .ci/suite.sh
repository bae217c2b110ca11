# Sourced by the stages that run a CTest suite (.ci/native, .ci/sanitize, .ci/windows).
#
# runSuite LOG [CTEST ARGUMENTS...]: runs ctest once with its whole output in LOG (every test
# has a TIMEOUT of its own where it is registered; no test is run again) and prints the
# output of each test that did not pass. Sets suitePassed, suiteFailed and suiteSkipped (a
# test skipped or disabled is skipped); the status is ctest's, and 1 when no test ran.
runSuite() {
  local log=$1
  shift
  local status=0
  ctest --output-on-failure "$@" >"$log" 2>&1 || status=$?
  read -r suitePassed suiteFailed suiteSkipped < <(awk '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      if ($0 ~ / Passed +[0-9.]+ sec$/) passed++
      else if ($0 ~ /\*\*\*Skipped|\*\*\*Not Run/) skipped++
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
  awk '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      on = !($0 ~ / Passed +[0-9.]+ sec$/ || $0 ~ /\*\*\*Skipped|\*\*\*Not Run/)
      lines = 0
    }
    /^ +Start +[0-9]+: / || /^[0-9]+% tests passed/ { on = 0 }
    on && lines++ < 200 { print }' "$log"
  return "$status"
}

# The closing line of a stage, which ./run-tests.sh reads.
countsLine() { echo "$1 passed, $2 failed, $3 skipped"; }
