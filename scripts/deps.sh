#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when something is missing.
set -euo pipefail
# clang and its runtimes for the sanitizer and fuzz builds, dpkg-dev for the .deb package.
pkgs=(cmake g++ make pkg-config nlohmann-json3-dev libstb-dev libgtest-dev libgmock-dev
      libbenchmark-dev libsdl2-dev libpixman-1-dev clang libclang-rt-14-dev dpkg-dev)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
