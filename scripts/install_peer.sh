#!/usr/bin/env bash
# Installs the peer engine that the city benchmark is compared against (Debian's godot3-server),
# when it is missing. Only scripts/city_bench.sh needs it; the game's own set-up does not.
set -euo pipefail
if command -v godot3-server >/dev/null 2>&1; then exit 0; fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "install_peer: installing godot3-server"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends godot3-server
