#!/usr/bin/env bash
# Installs the Debian packages listed in tools/packages/*.txt that are missing,
# then brings the generated resources up to date. Quick when all is in place.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# web.txt (emscripten, chromium) is installed by scripts/web.sh when it is used.
wanted=$(cat $(ls "$root"/tools/packages/*.txt | grep -v '/web\.txt$') | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
missing=()
for p in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  # Wait for another apt rather than fail on its lock.
  lock=(-o DPkg::Lock::Timeout=900)
  $sudo apt-get "${lock[@]}" update -qq
  $sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ -x "$root/tools/assets/generate" ]; then
  "$root/tools/assets/generate"
fi
