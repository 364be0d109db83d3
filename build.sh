#!/usr/bin/env bash
# Installs what is missing and builds everything into build/ (programs in build/bin, data in build/data).
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZANTO_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)"
