#!/usr/bin/env bash
# Runs the built game: in a window where there is a display, otherwise a one-minute headless
# demo that walks the player through the city and writes its screenshot and summary under
# build/demo/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/capecity"
if [ $# -gt 0 ]; then exec "$bin" "$@"; fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" --scene Gameplay
fi
out="$root/build/demo"
mkdir -p "$out"
echo "No display: running a one-minute headless demo."
"$bin" --headless --scene Gameplay --frames 1200 --save-dir "$out/save" \
  --input "$root/assets/demo/walk.json" --dump "$out/summary.json" --screenshot "$out/screenshot.png"
echo "Demo summary: $out/summary.json"
echo "Demo screenshot: $out/screenshot.png"
