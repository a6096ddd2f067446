#!/usr/bin/env bash
# Sets up, builds and runs the game. Arguments are passed to the runner (see README).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh" "$root/build"
exec "$root/scripts/play.sh" "$@"
