#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any is missing, and those
# named as arguments (web.sh adds the web build's).
set -euo pipefail
packages=(build-essential cmake pkg-config libsdl2-dev libx11-dev libxext-dev libpng-dev
          libgtest-dev libgmock-dev libbenchmark-dev python3 xvfb xdotool xauth clang
          libclang-rt-14-dev dpkg-dev debhelper lintian desktop-file-utils appstream man-db
          groff-base "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
