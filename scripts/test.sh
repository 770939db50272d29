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

# The code follows .clang-format; hand-laid tables mark themselves off.
echo "== format"
(cd "$root" && git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror)

echo "== tests"
run_suite default
echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer"
run_suite asan

# The fuzz targets need clang's libFuzzer. Each runs for a minute from the
# committed seeds; what it finds lands in build-fuzz, never in the seeds.
if command -v clang++ >/dev/null 2>&1; then
  echo "== fuzz targets (a minute each)"
  fuzz_dir="$root/build-fuzz"
  CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DODEN_FUZZ=ON -DODEN_SANITIZE=ON -DODEN_BENCH=OFF >/dev/null
  cmake --build "$fuzz_dir" -j "$jobs" --target fuzz-record fuzz-store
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
      exit 1
    fi
  done
else
  echo "== fuzz targets skipped: no clang"
fi

# The page: WebAssembly in headless Chromium (the libraries' cache in
# ~/.cache/oden-web is reused when there); ODEN_SKIP_WEB=1 leaves it out.
if [ -z "${ODEN_SKIP_WEB:-}" ]; then
  echo "== the page in a browser"
  ODEN_JOBS="$jobs" ODEN_NATIVE="$root/build/oden-stall" "$root/scripts/web.sh" test
fi
