#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
ZANTO_WERROR=ON ./build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
# The web build (build-web) and its tests in Debian's Chromium, headless, beside the native
# programs (tests/web, node's test runner with playwright-core).
ZANTO_WERROR=ON ./web.sh build
(cd tests/web && node --test)
# The same tests under AddressSanitizer and UBSan (build/asan), then each fuzz target over
# its seeds and for a few seconds (build/fuzz, clang++).
tools/sanitize.sh build/asan
fuzz/run.sh build/fuzz
