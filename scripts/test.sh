#!/usr/bin/env bash
# Builds and runs every test, then the same tests under ASan + UBSan, with the
# presets of CMakePresets.json, so a developer's build is this one:
#   cmake --preset default && cmake --build --preset default && ctest --preset default
# ODEN_JOBS sets the parallel jobs (default: every core), ODEN_FUZZ_SECONDS
# each fuzz target's run (default 60). Each phase ends with its elapsed seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${ODEN_JOBS:-$(nproc)}
started=$SECONDS

# Runs a phase and prints its time, failed or not.
phase() {
  local name=$1 start=$SECONDS rc=0
  shift
  echo "== $name"
  "$@" || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "== $name: failed after $((SECONDS - start)) s"
    exit "$rc"
  fi
  echo "== $name: $((SECONDS - start)) s"
}

build() {
  (cd "$root" && cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs")
}

run_tests() {
  (cd "$root" && ctest --preset "$1" -j "$jobs")
}

phase setup "$root/scripts/setup.sh"
# The code follows .clang-format; hand-laid tables mark themselves off.
phase format bash -c "cd '$root' && git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror"
phase "default build" build default
phase "default tests" run_tests default
phase "asan build (AddressSanitizer + UndefinedBehaviorSanitizer)" build asan
phase "asan tests" run_tests asan

# The fuzz targets need clang's libFuzzer. Each runs for a minute from the
# committed seeds; what it finds lands in build-fuzz, never in the seeds.
fuzz_dir="$root/build-fuzz"
# Their SQLite is Debian's source built into them (cached in ~/.cache/oden-fuzz).
fuzz_build() {
  local sqlite
  sqlite=$(ODEN_JOBS="$jobs" "$root/scripts/fuzz-sqlite.sh") || return 1
  CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DODEN_FUZZ=ON -DODEN_SANITIZE=ON -DODEN_BENCH=OFF -DODEN_WERROR=ON -DODEN_FUZZ_SQLITE="$sqlite" >/dev/null &&
    cmake --build "$fuzz_dir" -j "$jobs" --target fuzz-record fuzz-store
}
fuzz_run() {
  local target work found
  for target in record store; do
    work="$fuzz_dir/corpus-$target"
    rm -f "$fuzz_dir/crashes/$target-"*
    mkdir -p "$work" "$fuzz_dir/crashes"
    SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
      "$fuzz_dir/fuzz/fuzz-$target" -max_total_time="${ODEN_FUZZ_SECONDS:-60}" -print_final_stats=1 \
      -artifact_prefix="$fuzz_dir/crashes/$target-" "$work" "$root/fuzz/corpus/$target" 2>&1 |
      grep -E '^(Done|stat::number_of_executed_units)|ERROR|SUMMARY' || true
    # grep hides libFuzzer's exit status; a crash leaves its input behind.
    # (a slow input is noted there too, but is not a failure)
    found=$(ls "$fuzz_dir/crashes" | grep -E "^$target-(crash|leak|timeout|oom)-" || true)
    if [ -n "$found" ]; then
      echo "fuzz-$target found a crash: $found (in $fuzz_dir/crashes)"
      return 1
    fi
  done
}
if command -v clang++ >/dev/null 2>&1; then
  phase "fuzz build (clang)" fuzz_build
  phase "fuzz runs (${ODEN_FUZZ_SECONDS:-60} s each)" fuzz_run
else
  echo "== fuzz targets skipped: no clang"
fi
# The phone's other processors: the 32-bit x86 suite under ASan + UBSan, run
# natively, and on 64-bit ARM under qemu-user the tests of the record, the
# store, the stall and the playthroughs; each build's save is then compared
# with the native one's. scripts/cross.sh ARCH runs any suite in full.
# ODEN_CROSS=0 leaves them out.
if [ "${ODEN_CROSS:-1}" != 0 ]; then
  phase "32-bit x86 (i686) under AddressSanitizer + UndefinedBehaviorSanitizer" \
    "$root/scripts/cross.sh" i686-asan
  phase "64-bit ARM (aarch64) under qemu-user: record, store, stall, playthroughs" \
    "$root/scripts/cross.sh" aarch64 \
    -R '^(PlayerRecordTest|StoreTest|StoreCrashTest|StallTest|AbsenceStepsTest|PlayThroughTest|RandomTest|JniTableTest|script)[.]'
fi
# The page: WebAssembly in headless Chromium (the libraries' cache in
# ~/.cache/oden-web is reused when there); ODEN_SKIP_WEB=1 leaves it out.
if [ -z "${ODEN_SKIP_WEB:-}" ]; then
  phase "the page in a browser" env ODEN_JOBS="$jobs" ODEN_NATIVE="$root/build/oden-stall" "$root/scripts/web.sh" test
fi
echo "== all: $((SECONDS - started)) s"
