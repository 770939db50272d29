#!/usr/bin/env bash
# The game as a web page: WebAssembly from the same engine and game code.
#
#   scripts/web.sh          build the page into build-web/ (the libraries first, once)
#   scripts/web.sh serve    ... and serve it on http://localhost:${ODEN_WEB_PORT:-8640}/
#   scripts/web.sh test     ... and run the browser tests (headless Chromium)
#   scripts/web.sh deps     only the libraries
#
# The libraries (SDL2, SDL2_image, SDL2_ttf with FreeType, SDL2_mixer, SQLite)
# are built from Debian's source packages with emscripten into a cache outside
# the tree, one folder per set of versions, and reused by later builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmd=${1:-build}
jobs=${ODEN_JOBS:-4}
out="$root/build-web"
cache_root=${ODEN_WEB_CACHE:-$HOME/.cache/oden-web}

log() { echo "web: $*"; }
# shellcheck source=scripts/apt-source.sh
. "$root/scripts/apt-source.sh"

# ---- packages -------------------------------------------------------------
# Kept out of setup.sh: emscripten and chromium are large, and only this needs them.
install_packages() {
  local wanted missing=() p
  wanted=$(sed 's/#.*//' "$root/tools/packages/web.txt" | tr -s ' \t' '\n' | sed '/^$/d')
  for p in $wanted; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  log "installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null
}

install_npm() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq npm >/dev/null
}

# em++ -O1 and above runs a JavaScript optimiser that needs acorn, which
# Debian's node-acorn keeps outside the installed Node's own search path.
setup_node_path() {
  local d
  d=$(dpkg -L node-acorn | grep -E '/acorn/package.json$' | head -n1)
  export NODE_PATH="$(dirname "$(dirname "$d")")${NODE_PATH:+:$NODE_PATH}"
}

# ---- library sources ------------------------------------------------------
# Source package name and the version the native build links (so both builds
# run the same library code).
sources=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype sqlite3)
source_version() {
  local dev
  case $1 in
    libsdl2) dev=libsdl2-dev ;;
    libsdl2-image) dev=libsdl2-image-dev ;;
    libsdl2-ttf) dev=libsdl2-ttf-dev ;;
    libsdl2-mixer) dev=libsdl2-mixer-dev ;;
    freetype) dev=libfreetype-dev ;;
    sqlite3) dev=libsqlite3-dev ;;
  esac
  apt_source_version "$dev"
}

deps_key() {
  local s k="emscripten-$(dpkg-query -W -f='${Version}\n' emscripten | head -n1)"
  for s in "${sources[@]}"; do k="$k+$s-$(source_version "$s")"; done
  # Options of the library build below count too.
  k="$k+$(sed -n '/^build_deps()/,/^}/p' "$0" | sha256sum | cut -c1-12)"
  echo "$k" | sha256sum | cut -c1-16
}

fetch_sources() {
  local s pkgs=()
  for s in "${sources[@]}"; do pkgs+=("$s=$(source_version "$s")"); done
  apt_source "$cache_root/apt" "$1" "${pkgs[@]}"
}

build_deps() {
  local key src prefix b
  key=$(deps_key)
  prefix="$cache_root/$key"
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    return
  fi
  local t0=$SECONDS
  rm -rf "$prefix" "$cache_root/src-$key"
  src="$cache_root/src-$key"
  log "fetching library sources" >&2
  fetch_sources "$src" >&2
  b="$src/build"
  mkdir -p "$b" "$prefix"
  local ec=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS=-O2)
  one() { # name, source folder glob, cmake options...
    local name=$1 dir
    dir=$(ls -d "$src"/$2 | head -n1)
    shift 2
    log "building $name" >&2
    emcmake cmake -S "$dir" -B "$b/$name" "${ec[@]}" "$@" >"$b/$name.log" 2>&1 &&
      cmake --build "$b/$name" -j "$jobs" >>"$b/$name.log" 2>&1 &&
      cmake --install "$b/$name" >>"$b/$name.log" 2>&1 ||
      { tail -n 30 "$b/$name.log" >&2; return 1; }
  }
  # SDL2 for the browser: its emscripten video, audio and events; no threads.
  one sdl2 'libsdl2-2*' -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
  # FreeType for SDL2_ttf, which carries none; CFF (the CJK font) is built in.
  one freetype 'freetype-2*' -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  # PNG through the stb_image SDL2_image carries.
  one sdl2-image 'libsdl2-image-2*' -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
    -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
    -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
  one sdl2-ttf 'libsdl2-ttf-2*' -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
  # Ogg Vorbis through the stb_vorbis SDL2_mixer carries; WAVE is its own.
  one sdl2-mixer 'libsdl2-mixer-2*' -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_CMD=OFF
  # SQLite: the amalgamation made by its own build (natively: it runs tools of
  # its own), then compiled for the browser without threads or mmap.
  log "building sqlite" >&2
  local sq
  sq=$(ls -d "$src"/sqlite3-3* | head -n1)
  mkdir -p "$b/sqlite-native"
  (cd "$b/sqlite-native" && "$sq/configure" >"$b/sqlite.log" 2>&1 && make -j "$jobs" sqlite3.c >>"$b/sqlite.log" 2>&1) ||
    { tail -n 30 "$b/sqlite.log" >&2; return 1; }
  mkdir -p "$prefix/include" "$prefix/lib"
  emcc -O2 -c "$b/sqlite-native/sqlite3.c" -o "$b/sqlite3.o" -DSQLITE_THREADSAFE=0 \
    -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_MAX_MMAP_SIZE=0 -DSQLITE_DEFAULT_MEMSTATUS=0
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite-native/sqlite3.h" "$prefix/include/"
  rm -rf "$src"
  touch "$prefix/.complete"
  log "libraries built in $((SECONDS - t0)) s into $prefix" >&2
  echo "$prefix"
}

# ---- the page -------------------------------------------------------------
# Files the splash's first frame needs; everything else follows while it shows.
first_files=(drawable/hdpi/system/logobg.png sound/MorvaCI.ogg)

build_page() {
  local prefix=$1 t0=$SECONDS
  "$root/tools/assets/generate" >/dev/null
  emcmake cmake -S "$root/web" -B "$out/cmake" -DODEN_WEB_DEPS="$prefix" -DCMAKE_BUILD_TYPE=Release >"$out/cmake.log" 2>&1 ||
    { tail -n 30 "$out/cmake.log" >&2; return 1; }
  if ! cmake --build "$out/cmake" -j "$jobs" >"$out/build.log" 2>&1; then
    grep -E 'error|Error' "$out/build.log" | head -n 20 >&2
    log "the build failed (all of it in $out/build.log)" >&2
    return 1
  fi
  grep -E 'warning:' "$out/build.log" | sort -u >&2 || true
  local site="$out/site" stage="$out/stage"
  rm -rf "$site" "$stage"
  mkdir -p "$site" "$stage/first" "$stage/rest"
  (cd "$root/Resources" && find . -type f ! -name '.*' | sed 's#^\./##' | sort) >"$stage/all.txt"
  local f
  for f in $(cat "$stage/all.txt"); do
    local part=rest
    for g in "${first_files[@]}"; do [ "$f" = "$g" ] && part=first; done
    [ "$f" = custom-fonts/NotoSansCJKsc-Medium.otf ] && continue
    mkdir -p "$stage/$part/$(dirname "$f")"
    cp "$root/Resources/$f" "$stage/$part/$f"
  done
  # The CJK font cut to the characters the game's texts use.
  mkdir -p "$stage/rest/custom-fonts"
  /usr/bin/python3 "$root/web/tools/subset_font.py" "$root" "$root/Resources/custom-fonts/NotoSansCJKsc-Medium.otf" \
    "$stage/rest/custom-fonts/NotoSansCJKsc-Medium.otf"
  local fp=/usr/share/emscripten/tools/file_packager
  # Relative names: the package's name is part of the loader.
  (cd "$site" && $fp first.data --preload "$stage/first@/res" --js-output=first.js --no-node >/dev/null 2>&1 &&
    $fp rest.data --preload "$stage/rest@/res" --js-output=rest.js --no-node >/dev/null 2>&1)
  cp "$out/cmake/oden-stall.js" "$out/cmake/oden-stall.wasm" "$site/"
  cp "$root/web/page/"* "$site/"
  /usr/bin/python3 "$root/web/tools/icons.py" "$site"
  # The scripts the page can play (?script=NAME).
  mkdir -p "$site/scripts"
  cp "$root/tests/scripts/"*.txt "$site/scripts/"
  # One version for the whole build: the service worker swaps every file at once.
  local version
  version=$(cd "$site" && find . -type f ! -name sw.js | sort | xargs sha256sum | sha256sum | cut -c1-16)
  sed -i "s/@VERSION@/$version/" "$site/sw.js"
  (cd "$site" && find . -type f ! -name sw.js | sed 's#^\./##' | sort | /usr/bin/python3 -c '
import json, sys
print(json.dumps([l.strip() for l in sys.stdin if l.strip()]))' >"$site/files.json")
  log "page built in $((SECONDS - t0)) s into $site (version $version)" >&2
}

serve() {
  local port=${ODEN_WEB_PORT:-8640}
  log "serving $out/site on http://localhost:$port/"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$out/site" "$port"
}

case $cmd in
  deps)
    install_packages
    setup_node_path
    build_deps
    ;;
  build | serve | test)
    install_packages
    setup_node_path
    mkdir -p "$out"
    prefix=$(build_deps)
    build_page "$prefix"
    if [ "$cmd" = serve ]; then serve; fi
    if [ "$cmd" = test ]; then
      command -v npm >/dev/null || install_npm
      /usr/bin/python3 "$root/web/test/test_font_subset.py"
      native=${ODEN_NATIVE:-$root/build/oden-stall}
      [ -x "$native" ] || { log "the browser tests compare with the native runner: build $native first" >&2; exit 1; }
      # The browser's pictures land in build-web/shots.
      (cd "$root/web/test" && { [ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund >/dev/null; } &&
        ODEN_WEB_SITE="$out/site" ODEN_WEB_SHOTS="$out/shots" ODEN_NATIVE="$native" node --test --test-concurrency=1 same-game.test.mjs touch.test.mjs)
    fi
    ;;
  *)
    echo "usage: scripts/web.sh [build|serve|test|deps]" >&2
    exit 2
    ;;
esac
