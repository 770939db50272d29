#!/usr/bin/env bash
# Builds the game for another processor and runs its whole suite:
#
#   scripts/cross.sh aarch64      # 64-bit ARM, tests under qemu-aarch64
#   scripts/cross.sh armhf        # 32-bit ARM, tests under qemu-arm
#   scripts/cross.sh i686         # 32-bit x86 (SSE2), tests run natively
#   scripts/cross.sh i686-asan    # the same under AddressSanitizer + UndefinedBehaviorSanitizer
#   scripts/cross.sh records      # the save of each build present loaded on each other
#
# Extra arguments go to ctest (e.g. -R 'Record|Store'). The cross compilers,
# qemu-user and the target's libraries are installed here on first use (the
# target's architecture added to dpkg), not by setup.sh, so a native build does
# without them. After the suite the build's records are compared with the
# native build's (build/, when it is there).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${ODEN_JOBS:-$(nproc)}

usage() {
  echo "usage: scripts/cross.sh aarch64|armhf|i686|i686-asan|records [ctest arguments]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
target=$1
shift

# Every build present, for the records.
present_builds() {
  local name dir
  for pair in x86-64=build i686=build-i686 aarch64=build-aarch64 armhf=build-armhf; do
    name=${pair%%=*} dir=$root/${pair#*=}
    [ -x "$dir/oden-stall" ] && echo "$name=$dir"
  done
  return 0
}

if [ "$target" = records ]; then
  mapfile -t builds < <(present_builds)
  [ ${#builds[@]} -ge 1 ] || { echo "cross: no build with oden-stall yet" >&2; exit 1; }
  exec python3 "$root/tools/cross/records.py" "$@" "${builds[@]}"
fi

case $target in
  aarch64) dpkg_arch=arm64 tools=(g++-aarch64-linux-gnu qemu-user) ;;
  armhf) dpkg_arch=armhf tools=(g++-arm-linux-gnueabihf qemu-user) ;;
  i686 | i686-asan) dpkg_arch=i386 tools=(g++-i686-linux-gnu) ;;
  *) usage ;;
esac

# The target's libraries: what the native build needs, for the target.
libs=(libsdl2-dev libsdl2-image-dev libpng-dev libsdl2-ttf-dev libsdl2-mixer-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libjack-dev libjack0)
[ "$target" = i686-asan ] && libs+=(libasan8 libubsan1)
wanted=("${tools[@]}" "${libs[@]/%/:$dpkg_arch}")
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "cross: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  lock=(-o DPkg::Lock::Timeout=900)
  dpkg --print-foreign-architectures | grep -qx "$dpkg_arch" || $sudo dpkg --add-architecture "$dpkg_arch"
  $sudo apt-get "${lock[@]}" update -qq
  # --no-remove: stop rather than take a native package away.
  $sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends --no-remove "${missing[@]}" >/dev/null
fi

# The native packages and the resources (generated natively: they are the same
# for every processor).
"$root/scripts/setup.sh"

cd "$root"
start=$SECONDS
cmake --preset "$target" >/dev/null
cmake --build --preset "$target" -j "$jobs"
built=$SECONDS
ctest --preset "$target" -j "$jobs" "$@"
echo "cross: $target built in $((built - start)) s, its suite ran in $((SECONDS - built)) s"

if [ -x "$root/build/oden-stall" ]; then
  python3 "$root/tools/cross/records.py" "x86-64=$root/build" "${target%-asan}=$root/build-$target"
fi
