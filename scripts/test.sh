#!/usr/bin/env bash
# Builds and runs every test, then the same tests under ASan + UBSan, with the
# presets of CMakePresets.json, so a developer's build is this one:
#   cmake --preset default && cmake --build --preset default && ctest --preset default
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=${ODEN_JOBS:-$(nproc)}

run_suite() {
  local preset=$1
  (cd "$root" && cmake --preset "$preset" >/dev/null &&
    cmake --build --preset "$preset" -j "$jobs" &&
    ctest --preset "$preset" -j "$jobs")
}

echo "== tests"
run_suite default
echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer"
run_suite asan
