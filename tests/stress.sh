#!/bin/bash
# The whole native suite N times in a row (default 10), each run with as many tests at once as
# there are cores, while as many busy processes as there are cores load the machine, as other
# work loads CI's. Stops at the first run that fails and shows its failures. A test that involves
# time, signals, terminals or child processes lands only after N = 10 without a failure.
# Usage: tests/stress.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
cores=$(nproc)

cmake -S . -B build >/dev/null
cmake --build build -j"$cores" >/dev/null

busy=()
stop_busy() {
  local pid
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap stop_busy EXIT
for ((i = 0; i < cores; i++)); do
  (while :; do :; done) &
  busy+=($!)
done

log=build/stress.log
for ((run = 1; run <= runs; run++)); do
  if ! ctest --test-dir build -j"$cores" --timeout 300 --output-on-failure >"$log" 2>&1; then
    sed -n '/The following tests FAILED/,$p' "$log"
    echo "run $run of $runs failed under $cores busy processes; the whole output is in $log"
    exit 1
  fi
  echo "run $run of $runs passed under $cores busy processes:" \
    "$(grep -E '^Total Test time' "$log")"
done
echo "all $runs runs passed"
