#!/usr/bin/env bash
# SQLite for the fuzz build, so the fuzzer sees inside it: the amalgamation
# (sqlite3.c) made from Debian's source package of the installed
# libsqlite3-dev, with the compile-time options of Debian's own build. The
# fuzz build (ODEN_FUZZ in CMakeLists.txt) runs this at configure time and
# compiles the file with its own instrumentation.
#
#   scripts/fuzz-sqlite.sh     prints the folder holding sqlite3.c, sqlite3.h,
#                              sqlite_cfg.h and defines.txt (one -D a line)
#
# Kept in ${ODEN_FUZZ_CACHE:-~/.cache/oden-fuzz}/sqlite3-<version>-<script>;
# a later run only checks the version. Progress goes to stderr, and a failure
# ends with one line saying what failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${ODEN_JOBS:-4}
cache_root=${ODEN_FUZZ_CACHE:-$HOME/.cache/oden-fuzz}
# shellcheck source=scripts/apt-source.sh
. "$root/scripts/apt-source.sh"

fail() {
  echo "fuzz-sqlite: $*" >&2
  exit 1
}

version=$(apt_source_version libsqlite3-dev 2>/dev/null) || true
[ -n "$version" ] || fail "libsqlite3-dev is not installed (scripts/setup.sh installs it)"
out="$cache_root/sqlite3-$version-$(sha256sum "$0" | cut -c1-8)"
if [ -f "$out/.complete" ]; then
  echo "$out"
  exit 0
fi

for tool in dpkg-source tclsh make cc; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/packages/fuzz.txt; scripts/setup.sh installs it)"
done
t0=$SECONDS
work="$cache_root/work-$version"
rm -rf "$out" "$work"
mkdir -p "$work"
echo "fuzz-sqlite: fetching sqlite3 $version" >&2
apt_source "$cache_root/apt" "$work" "sqlite3=$version" >"$work/fetch.log" 2>&1 ||
  fail "apt-get source sqlite3=$version failed: $(tail -n 1 "$work/fetch.log") (apt's state: $cache_root/apt)"
src=$(ls -d "$work"/sqlite3-*/ 2>/dev/null | head -n1)
[ -f "$src/debian/rules" ] || fail "sqlite3 $version unpacked without debian/rules"

# Debian's options: the -D flags of the CFLAGS in debian/rules, and the
# features its configure line turns on (the same switches here).
sed -n '/^export CFLAGS/,/^$/p' "$src/debian/rules" | grep -oE -- '-DSQLITE_[A-Za-z0-9_]+(=[^ \\]+)?' >"$work/defines.txt" ||
  fail "no -DSQLITE_ options found in $src/debian/rules"
echo "fuzz-sqlite: building the amalgamation" >&2
mkdir -p "$work/build"
(cd "$work/build" &&
  "$src/configure" --enable-threadsafe --enable-load-extension --enable-json --enable-fts4 --enable-fts5 &&
  make -j "$jobs" sqlite3.c) >"$work/build.log" 2>&1 ||
  fail "the amalgamation's build failed: $(tail -n 1 "$work/build.log") (all of it in $work/build.log)"
# What the library's own compile line adds: the configure results
# (sqlite_cfg.h: fdatasync, usleep, ...), threads and the optional features.
sed -n 's/^OPT_FEATURE_FLAGS *= *//p' "$work/build/Makefile" | tr -s ' ' '\n' | sed '/^$/d' >>"$work/defines.txt"
printf '%s\n' -DSQLITE_THREADSAFE=1 -D_HAVE_SQLITE_CONFIG_H -DNDEBUG >>"$work/defines.txt"

sort -u "$work/defines.txt" | sed 's/^-D//' >"$work/defines.sorted"

# The same options as the system's library, as each reports them.
cat >"$work/options.c" <<'C'
#include <sqlite3.h>
#include <stdio.h>
int main(void) {
    for (int i = 0; sqlite3_compileoption_get(i); i++) puts(sqlite3_compileoption_get(i));
    return 0;
}
C
# shellcheck disable=SC2046
cc -O0 -fno-strict-aliasing -I"$work/build" $(sed 's/^/-D/' "$work/defines.sorted") "$work/options.c" \
  "$work/build/sqlite3.c" -o "$work/options-ours" -lpthread -ldl -lm >>"$work/build.log" 2>&1 &&
  cc "$work/options.c" -o "$work/options-system" -lsqlite3 >>"$work/build.log" 2>&1 ||
  fail "the options check did not build (all of it in $work/build.log)"
if ! diff <("$work/options-system" | grep -v '^COMPILER=') <("$work/options-ours" | grep -v '^COMPILER=') >"$work/options.diff"; then
  cat "$work/options.diff" >&2
  fail "the amalgamation's options differ from the system libsqlite3's (above: < system, > ours)"
fi

mkdir -p "$out"
cp "$work/build/sqlite3.c" "$work/build/sqlite3.h" "$work/build/sqlite_cfg.h" "$out/"
cp "$work/defines.sorted" "$out/defines.txt"
rm -rf "$work"
touch "$out/.complete"
echo "fuzz-sqlite: sqlite3 $version ready in $((SECONDS - t0)) s in $out" >&2
echo "$out"
