#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window from build/data.
# Arguments are passed on to the game (for example: ./play.sh -T).
set -euo pipefail
cd "$(dirname "$0")"
./build.sh
cd build/data
exec ../bin/zanto "$@"
