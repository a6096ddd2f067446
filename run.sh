#!/usr/bin/env bash
# Sets up, builds and runs the game. Arguments are passed to the runner (see README);
# ./run.sh --web builds the browser version and serves it.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = "--web" ]; then
  # The browser version: build it and serve it on a local port (CAPE_WEB_PORT, default 8020).
  "$root/scripts/setup.sh" --packages-only
  "$root/scripts/web/build.sh"
  exec "$root/scripts/web/serve.py"
fi
"$root/scripts/setup.sh" "$root/build"
exec "$root/scripts/play.sh" "$@"
