#!/usr/bin/env bash
# Records what the game sounds like, headless, into docs/sounds/ (stereo WAV, 44100 Hz): a
# street, a fight and a chase, played on the SoundStage scene from the input files in
# assets/demo/sound_*.json.
#   scripts/recordings.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ -x "$build/capecity" ] || "$root/scripts/setup.sh" "$build"
out="$root/docs/sounds"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for take in street:400 fight:300 chase:401; do
  name=${take%%:*}
  frames=${take##*:}
  CAPE_AUDIO="record:$out/$name.wav" "$build/capecity" --headless --scene SoundStage --frames "$frames" \
    --save-dir "$tmp/save" --input "$root/assets/demo/sound_$name.json" >/dev/null
  echo "docs/sounds/$name.wav"
done
