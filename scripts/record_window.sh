#!/bin/bash
# Records real play in a window: runs the game in a window (on $DISPLAY, else on a virtual X
# server of its own), plays it with xdotool and writes the recording (capecity --record) with the
# recorded run's dump beside it. The recordings in tests/scenarios/recorded_*.json were made so.
#
#   scripts/record_window.sh OUT.json SCENE FRAMES 'STEPS'
#
# STEPS is shell run once the window is up, with $wid (the window) and $pid (the game), e.g.
#   'xdotool keydown w; sleep 3; xdotool mousemove_relative -- 30 0; wait $pid; xdotool keyup w'
# The game starts on an empty save directory (replay the recording on an empty one too).
set -u
if [ $# -lt 4 ]; then sed -n 2,11p "$0" >&2; exit 2; fi
out=$1; scene=$2; frames=$3; steps=$4
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${CAPECITY:-$root/build/capecity}
xvfb=
if [ -z "${DISPLAY:-}" ]; then
  n=${CAPE_RECORD_DISPLAY:-97}
  Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=":$n"
  sleep 1
fi
save=$(mktemp -d)
"$bin" --scene "$scene" --frames "$frames" --record "$out" --dump "${out%.json}.dump.json" --save-dir "$save" >"${out%.json}.log" 2>&1 &
pid=$!
wid=$(timeout 60 xdotool search --sync --name "Cape City" 2>/dev/null | head -1)
if [ -z "$wid" ]; then
  echo "record_window: no window appeared" >&2
  kill "$pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb"
  exit 1
fi
sleep 0.5
xdotool windowmove "$wid" 0 0
xdotool windowfocus --sync "$wid" 2>/dev/null
sleep 1
eval "$steps"
wait "$pid"
status=$?
rm -rf "$save"
[ -n "$xvfb" ] && kill "$xvfb"
echo "record_window: $out (exit $status)"
exit $status
