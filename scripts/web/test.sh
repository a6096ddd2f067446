#!/usr/bin/env bash
# The browser step of the test command: builds the web version into build-web/ (Bullet cached
# outside the checkout, compiles through ccache) and runs tests/web/browser_test.py in a
# headless Chromium. Skipped, with the reason, where the web toolchain or the browser is not
# installed; CAPE_WEB=0 skips it on purpose.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${CAPE_WEB_BUILD:-$root/build-web}
if [ "${CAPE_WEB:-1}" = 0 ]; then
  echo "web: skipped (CAPE_WEB=0)"
  exit 0
fi
if ! command -v emcmake >/dev/null; then
  echo "web: skipped: Debian's emscripten package is not installed (scripts/setup.sh installs it)"
  exit 0
fi
start=$(date +%s)
"$root/scripts/web/build.sh" "$build"
built=$(date +%s)
echo "web: built in $((built - start)) s"
status=0
python3 "$root/tests/web/browser_test.py" "$build" || status=$?
echo "web: browser test in $(($(date +%s) - built)) s"
exit $status
