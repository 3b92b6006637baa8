#!/usr/bin/env bash
# Installs, with apt-get, every package the build and the tests need that is
# not installed yet. Runs as root, or through sudo when that is available.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config ccache
          libgtest-dev libgmock-dev libbenchmark-dev
          libgmm-dev libflac-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
