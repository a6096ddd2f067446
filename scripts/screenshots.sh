#!/usr/bin/env bash
# Draws the README's pictures: the Showcase scene from each of its eight fixed viewpoints and a
# police chase in the city, headless, into docs/pictures/ (960 x 540 PNG, high quality).
#   scripts/screenshots.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ -x "$build/capecity" ] || "$root/scripts/setup.sh" "$build"
out="$root/docs/pictures"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
names=(street rooftop hero crowd car dusk night explosion)
for i in "${!names[@]}"; do
  name=${names[$i]}
  cat >"$tmp/input.json" <<JSON
{"events": [{"frame": 0, "call": "/Camera", "component": "CameraViewpoints", "method": "Show", "args": [$i]}]}
JSON
  frames=24
  [ "$name" = explosion ] && frames=9
  "$build/capecity" --headless --scene Showcase --frames "$frames" --save-dir "$tmp/save" \
    --input "$tmp/input.json" --screenshot "$out/$name.png" >/dev/null
  echo "docs/pictures/$name.png"
done

# The police and the people of the city, from their fixture scenes: a police car arriving along
# the road, its officer getting out, and a crowd walking on a sidewalk.
shot() {  # name scene frames [input]
  local input=()
  [ -n "${4:-}" ] && input=(--input "$root/$4")
  "$build/capecity" --headless --scene "$2" --frames "$3" --save-dir "$tmp/save" "${input[@]}" \
    --screenshot "$out/$1.png" >/dev/null
  echo "docs/pictures/$1.png"
}
shot police_arriving Patrol 140
shot police_officer_out Patrol 300
shot sidewalk_crowd Sidewalk 34 assets/demo/sidewalk_crowd.json
# A police chase in the city: three kills light a star, officers and a police car close in while
# the hero looks back from a ledge.
shot police_chase Gameplay 150 assets/demo/police_chase.json
