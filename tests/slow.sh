#!/bin/bash
# The slow set, for people to run by hand; it is no part of ./run-tests.sh. First the tests that
# wait for the program's real limits (a whole run whose interpreter never ends waits the full
# minute; their names begin with DISABLED_, so that the default suite leaves them out), then
# every fuzz harness for SECONDS (default 600), all at once.
# Usage: tests/slow.sh [SECONDS]   (clang and its fuzzer runtime: .ci/install sanitize)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"

.ci/install native
cmake -S . -B build
cmake --build build -j"$(nproc)"
echo "== the tests that wait for the real limits"
build/tests/kelvanir_tests --gtest_also_run_disabled_tests --gtest_filter='*.DISABLED_*'

.ci/install sanitize
.ci/fuzz "$seconds"
