#!/bin/bash
# Builds Kelvanir and runs every test: the unit and end-to-end suite (a real terminal under
# tmux included), the same suite under the sanitizers with a short run of every fuzz harness,
# the Windows build of the suite under Wine, and the packages built, installed and run.
# Installs what a fresh Debian machine lacks when run as root.
set -euo pipefail
cd "$(dirname "$0")"

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v make >/dev/null || need+=(make)
[ -f /usr/lib/x86_64-linux-gnu/cmake/GTest/GTestConfig.cmake ] || [ -f /usr/lib/cmake/GTest/GTestConfig.cmake ] || need+=(libgtest-dev)
command -v tmux >/dev/null || need+=(tmux)
[ -f /usr/lib/x86_64-linux-gnu/cmake/benchmark/benchmarkConfig.cmake ] || [ -f /usr/lib/cmake/benchmark/benchmarkConfig.cmake ] || need+=(libbenchmark-dev)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "missing packages: ${need[*]} (install them with apt-get)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${need[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
# Each stage's wall time is printed when it ends, and all of them at the end.
times=()
timed() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  times+=("$name: $((SECONDS - start)) s")
  echo "== $name took $((SECONDS - start)) s"
}
native() {
  # The benchmarks are built too, though not run, so that a change of an interface they use
  # cannot leave them broken unnoticed.
  cmake -S . -B build -DKELVANIR_BENCH=ON
  cmake --build build -j"$jobs"
  # Every test runs once: an intermittent failure is a fault to find, never retried away.
  ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300
}
timed "native build and suite" native

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of
# every fuzz harness.
timed "sanitizers and fuzzing" .ci/sanitize

# The Windows build: cross-compiled with mingw-w64, its suite run under Wine.
timed "Windows under Wine" .ci/windows

# The Debian package and the Windows archive, built from a clean tree, installed and run.
timed "packages" .ci/package

printf '== %s\n' "${times[@]}"
