#!/usr/bin/env bash
# Runs the built game: in a window where there is a display, otherwise a headless demo run that
# writes its summary (and, once rendering exists, its screenshot) under build/demo/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/capecity"
if [ $# -gt 0 ]; then exec "$bin" "$@"; fi
out="$root/build/demo"
mkdir -p "$out"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && "$bin" --help 2>/dev/null | grep -q -- '--window'; then
  exec "$bin"
fi
echo "No display (or no window support in this build): running a headless demo."
"$bin" --headless --frames 1200 --save-dir "$out/save" --dump "$out/summary.json"
echo "Demo summary: $out/summary.json"
