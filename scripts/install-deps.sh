#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs, with apt-get, every package the build and the tests need that is
# not installed yet. Runs as root, or through sudo when that is available.
#   install-deps.sh          the build and the tests
#   install-deps.sh --live   also the live check's JACK server, LV2 host and
#                            JACK library (scripts/live-check.sh)
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config ccache
          # The linker (CMakeLists.txt takes it where it is installed).
          lld
          libgtest-dev libgmock-dev libbenchmark-dev
          libgmm-dev libflac-dev juce-modules-source locales
          # Expat checks every outside XML document before JUCE reads it.
          libexpat1-dev
          # The fuzz harnesses of tests/fuzz: clang with libFuzzer.
          clang libclang-rt-dev
          # GUI toolkit: picture codecs and fonts it links, and a virtual
          # display with the typeface its tests and tools draw in.
          libpng-dev libjpeg-dev libfreetype-dev libx11-dev
          # The hosted editor tests type and click through the X server.
          libxtst-dev
          # The Standalone plug-in's audio devices.
          libasound2-dev
          xvfb xauth fonts-dejavu-core
          python3)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
if [ "${1:-}" = "--live" ]; then
  packages+=(jackd2 jalv libjack-jackd2-dev)
  # jackd2 asks whether to allow realtime scheduling for the audio group;
  # the live check runs its server as the current user, so it asks nothing.
  echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections 2>/dev/null || true
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A locale with a decimal comma, so the tests can check that value texts
# and files never follow the process locale.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "note: could not make the de_DE.UTF-8 locale"
fi
