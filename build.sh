#!/usr/bin/env bash
# Installs what is missing and builds everything into build/ (programs in build/bin, data in build/data).
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh
# ZANTO_WERROR=ON (as test.sh sets it) makes every warning an error; a player's build only
# shows them, so a newer compiler's new warnings never keep the game from building.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZANTO_WERROR="${ZANTO_WERROR:-OFF}" >/dev/null
cmake --build build -j"$(nproc)"
