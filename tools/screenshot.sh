#!/bin/sh
# Renders N frames of the runner with no display and writes the last one as PNG.
#   tools/screenshot.sh [out.png] [frames] [WxH]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-shot.png}
frames=${2:-60}
size=${3:-640x1136}
build=${ODEN_BUILD_DIR:-$here/build}
if [ ! -x "$build/oden-stall" ]; then
  cmake -S "$here" -B "$build" >/dev/null
  cmake --build "$build" --target oden-stall -j"$(nproc)" >/dev/null
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/oden-stall" --headless --frames "$frames" --size "$size" --screenshot "$out" --data-dir "$data"
