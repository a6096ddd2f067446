#!/usr/bin/env bash
# Builds the web version of the game into a build folder of its own (default build-web/):
# capecity.html, .js, .wasm and .data (the assets). Emscripten and the libraries come from
# Debian: scripts/setup.sh installs the packages, scripts/web/deps.sh builds Bullet once into
# its cache.
#   scripts/web/build.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-web}
jobs=${CAPE_JOBS:-$(nproc 2>/dev/null || echo 2)}
command -v emcmake >/dev/null || { echo "web: emcmake not found (Debian's emscripten package)" >&2; exit 1; }

# Emscripten keeps its compiled system libraries in a cache; use one of ours where Debian's
# is not writable.
if [ -z "${EM_CACHE:-}" ] && [ ! -w /usr/share/emscripten/cache ]; then
  export EM_CACHE="${CAPE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/capecity-web}/emcache"
fi

# Emscripten's JavaScript tools need Debian's node-acorn, which a node not from Debian (one from
# another apt source) does not look for.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs:/usr/lib/nodejs"

deps=$("$root/scripts/web/deps.sh")

export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
export CCACHE_NOHASHDIR=1
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCAPE_WEB_DEPS="$deps" "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
for f in capecity.html capecity.js capecity.wasm capecity.data; do
  [ -f "$build/$f" ] || { echo "web: $build/$f was not made" >&2; exit 1; }
done
