#!/bin/sh
# Repeats the whole save check on a store of its own: a twenty-minute game
# (27 rounds of the ending playthrough's play), then every one-byte flip, 3,000
# random values, a salvage killed after each sync, power cuts during a save;
# and, as root, on a 300 KB tmpfs: frequent saves, a full disk at start and a
# read-only folder at start.
#   tools/savecheck/run.sh [BUILD_DIR] [WORK_DIR]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
work=${2:-/tmp/savecheck.$$}
check=$build/oden-savecheck
mkdir -p "$work/store"

python3 "$root/tests/scripts/make_ending_playthrough.py" --stop-after 27 -o "$work/play.txt"
# Its pictures land in the working directory.
(cd "$work" && SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$build/oden-stall" --headless --seed 20240601 \
    --clock 1767225600 --script "$work/play.txt" --data-dir "$work/store" >"$work/play.log" 2>&1)

"$check" "$work/store" "$work/all" all 3000

if [ "$(id -u)" != 0 ]; then
    echo "not root: the small file system, the full disk and the read-only folder are left out"
    exit 0
fi
small=$work/small
mkdir -p "$small"
cleanup() { umount "$small" 2>/dev/null || true; }
trap cleanup EXIT

mount -t tmpfs -o size=300k tmpfs "$small"
"$check" "$work/store" "$small/w" frequent 202
umount "$small"

# A full disk at start: the store is there, not a byte is free.
mount -t tmpfs -o size=300k tmpfs "$small"
cp "$work/store"/store.sqlite* "$small/"
dd if=/dev/zero of="$small/filler" bs=4k 2>/dev/null || true
echo "full disk:"
"$check" - "$small" start
rm "$small/filler"
echo "space again:"
"$check" - "$small" start
umount "$small"

# A read-only folder at start.
mount -t tmpfs -o size=300k tmpfs "$small"
cp "$work/store"/store.sqlite* "$small/"
mount -o remount,ro "$small"
echo "read-only folder:"
"$check" - "$small" start
mount -o remount,rw "$small"
echo "writable again:"
"$check" - "$small" start
umount "$small"
