#!/usr/bin/env bash
# Installs every Debian package the build needs that is missing, then configures and builds.
#   scripts/setup.sh [build-dir] [extra cmake args...]
#   scripts/setup.sh --packages-only      installs, builds nothing
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true

packages=(
  build-essential cmake ninja-build pkg-config git
  nlohmann-json3-dev libglm-dev libsqlite3-dev
  libbullet-dev libopenal-dev
  libsdl2-dev libepoxy-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libgbm1 libstb-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev ccache
  clang libclang-rt-14-dev
  # The window tests on a virtual X server where there is no display; xdotool plays a window
  # for scripts/record_window.sh.
  xvfb libglx-mesa0 xdotool
  # The window tests' real pointer and keys (the X server's test extension).
  libxtst-dev
  # The web build (Bullet from its Debian source package) and its browser test.
  emscripten dpkg-dev python3 chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "$build" = "--packages-only" ]; then exit 0; fi

# Compiles go through ccache, keyed on paths relative to the checkout, so a fresh clone in another
# folder (CI) reuses the objects of earlier builds on the same machine.
export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
export CCACHE_NOHASHDIR=1

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
cmake --build "$build" -j "$jobs"
