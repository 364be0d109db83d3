#!/usr/bin/env bash
# Builds every program and test with AddressSanitizer and UBSan (g++, ZANTO_SANITIZE=ON) and
# runs the tests; any sanitizer report fails its test. The window tests (suites named
# ...Window) are left to the plain build, which runs them all: they run at the real 70 Hz
# under Xvfb, where the sanitizers would only add minutes. So is the package test (Package.),
# which builds a plain tree of its own from a copy of the sources whatever this build is.
#   tools/sanitize.sh [BUILD_DIR]   (default build/asan); SANITIZE_JOBS (default: nproc)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/asan}
jobs=${SANITIZE_JOBS:-$(nproc)}

# GCC's -Wmaybe-uninitialized misfires on sanitizer-instrumented code (inside libstdc++'s
# own <regex> and <functional>); the plain build keeps the warning.
# -O1 with line tables only builds faster than -O2 -g, and the reports still name lines.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DZANTO_SANITIZE=ON -DZANTO_BENCH=OFF -DZANTO_WERROR=ON \
  -DCMAKE_CXX_FLAGS=-Wno-maybe-uninitialized >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
# halt_on_error: the first report ends the program, so a test sees a failing exit as well.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j"$jobs" -E '^([A-Za-z]+Window|Package)\.'
