#!/usr/bin/env bash
# Builds the web build's libraries from Debian's source packages with Emscripten, once, into a
# cache outside the checkout (CAPE_WEB_CACHE, default ~/.cache/capecity-web), and lays out the
# header-only libraries (nlohmann-json, GLM, stb) where the cross compiler can see them.
#   scripts/web/deps.sh            prints the prefix (the folder with include/ and lib/)
# The cache is keyed on the Emscripten and source package versions, so an upgrade of either
# rebuilds it.
set -euo pipefail
cache=${CAPE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/capecity-web}
jobs=${CAPE_JOBS:-$(nproc 2>/dev/null || echo 2)}

emver=$(dpkg-query -W -f='${Version}' emscripten)
bulletver=$(apt-cache policy libbullet-dev | awk '/Candidate:/ {print $2}')
[ -n "$bulletver" ] && [ "$bulletver" != "(none)" ] || { echo "web-deps: no libbullet-dev candidate" >&2; exit 1; }
key=$(echo "em${emver}-bullet${bulletver}" | tr '~+:' '___')
prefix="$cache/$key"

if [ ! -f "$prefix/.done" ]; then
  echo "web-deps: building Bullet $bulletver with Emscripten $emver into $prefix" >&2
  # apt-get source needs a deb-src entry for Debian 12's main archive; it lives in a file of its own.
  if ! apt-cache showsrc bullet 2>/dev/null | grep -q '^Package: bullet'; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    list=/etc/apt/sources.list.d/capecity-deb-src.sources
    echo "web-deps: adding Debian 12 source packages in $list" >&2
    printf '%s\n' "# Debian 12 source packages, for Cape City's web build (scripts/web/deps.sh)" \
      "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: bookworm" "Components: main" \
      "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" | $sudo tee "$list" >/dev/null
    $sudo apt-get update -qq
  fi
  work="$cache/work-$key"
  rm -rf "$work" "$prefix"
  mkdir -p "$work"
  (cd "$work" && apt-get source -qq "bullet=$bulletver" >/dev/null 2>&1 || apt-get source "bullet=$bulletver")
  src=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'bullet*' | head -1)
  [ -n "$src" ] || { echo "web-deps: apt-get source bullet unpacked nothing in $work" >&2; exit 1; }
  # Only the three libraries the engine links: no demos, extras, Bullet 3 or networking.
  emcmake cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_BULLET3=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF \
    -DBUILD_CLSOCKET=OFF -DBUILD_EGL=OFF -DINSTALL_LIBS=ON -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; exit 1; }
  cmake --build "$work/build" -j "$jobs" --target LinearMath BulletCollision BulletDynamics >"$work/build.log" 2>&1 ||
    { tail -40 "$work/build.log" >&2; exit 1; }
  mkdir -p "$prefix/lib" "$prefix/include/bullet"
  for lib in LinearMath BulletCollision BulletDynamics; do
    find "$work/build" -name "lib$lib.a" -exec cp {} "$prefix/lib/" \;
    [ -f "$prefix/lib/lib$lib.a" ] || { echo "web-deps: lib$lib.a was not built" >&2; exit 1; }
  done
  (cd "$src/src" && find . -name '*.h' -exec install -D -m 644 {} "$prefix/include/bullet/{}" \;)
  rm -rf "$work"
  touch "$prefix/.done"
fi

# Header-only libraries straight from Debian's -dev packages.
mkdir -p "$prefix/include"
for d in nlohmann glm stb; do
  [ -e "/usr/include/$d" ] || { echo "web-deps: /usr/include/$d is missing" >&2; exit 1; }
  ln -sfn "/usr/include/$d" "$prefix/include/$d"
done
echo "$prefix"
