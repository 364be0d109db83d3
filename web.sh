#!/usr/bin/env bash
# The game, the editor, the prototype and keyscan as a web page: installs what is missing
# (Debian's emscripten and Chromium, playwright-core from npm for the tests), builds the
# data files natively and the programs with emscripten into build-web/site, and serves it.
#   ./web.sh [PORT]   build, then serve build-web/site on http://127.0.0.1:PORT/ (default 8000)
#   ./web.sh build    build only (test.sh)
set -euo pipefail
cd "$(dirname "$0")"
extra=(emscripten chromium)
# npm comes with nodejs where nodejs is not Debian's own.
command -v npm >/dev/null || extra+=(npm)
./deps.sh "${extra[@]}"

# The data files, from the native tree as build.sh configures it.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZANTO_WERROR="${ZANTO_WERROR:-OFF}" >/dev/null
cmake --build build -j"$(nproc)" --target zanto_data

# Debian's emscripten finds its node modules there.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
  -DZANTO_WERROR="${ZANTO_WERROR:-OFF}" >/dev/null
cmake --build build-web -j"$(nproc)"

# The browser tests' driver, at the version package-lock.json pins.
if ! cmp -s tests/web/package-lock.json tests/web/node_modules/.installed-lock.json; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error &&
    cp package-lock.json node_modules/.installed-lock.json)
fi

[ "${1:-}" = build ] && exit 0
port="${1:-8000}"
echo "zanto in the browser: http://127.0.0.1:${port}/ (Ctrl-C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
