#!/usr/bin/env bash
# The city benchmark beside the peer engine, in one sitting on this machine: N runs of each,
# taken in turns (peer, ours, peer, ours, ...) on one pinned core, then both medians of wall_s
# and their ratio. Installs the peer engine (godot3-server) when it is missing.
#   scripts/city_bench.sh [N=5] [build-dir=build]
# Environment: CITY_CPU (default 2) is the core both run on; PEER_DIR is the peer's folder
# (default ../shared/bench/peer beside the checkout).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-5}
build=${2:-$root/build}
cpu=${CITY_CPU:-2}
peer=${PEER_DIR:-$root/../shared/bench/peer}
[ -d "$peer" ] || peer=/work/shared/bench/peer
ours="$build/cape_city_bench"
[ -x "$ours" ] || { echo "city_bench: no $ours; build first (scripts/setup.sh $build)" >&2; exit 1; }
[ -f "$peer/city.gd" ] || { echo "city_bench: no peer benchmark in $peer (set PEER_DIR)" >&2; exit 1; }
"$root/scripts/install_peer.sh"

# The peer writes into its project folder: run a copy of it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$peer" "$work/peer"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p"; }

for i in $(seq "$n"); do
  line=$(taskset -c "$cpu" "$work/peer/bench.sh" 1 | grep '^run=')
  echo "peer $line"
  echo "$line" | field wall_s >>"$work/peer.wall"
  line=$(taskset -c "$cpu" "$ours")
  echo "ours $line"
  echo "$line" | field wall_s >>"$work/ours.wall"
  echo "$line" | field pos_hash >>"$work/ours.hash"
done

pm=$(median <"$work/peer.wall")
om=$(median <"$work/ours.wall")
hashes=$(sort -u "$work/ours.hash" | wc -l)
echo "median_wall_s peer=$pm ours=$om ratio=$(awk -v p="$pm" -v o="$om" 'BEGIN {printf "%.2f", p / o}') runs=$n cpu=$cpu"
if [ "$hashes" -ne 1 ]; then
  echo "city_bench: our final positions differ between runs ($hashes different pos_hash values)" >&2
  exit 1
fi
echo "pos_hash repeats in all $n runs: $(head -1 "$work/ours.hash")"
