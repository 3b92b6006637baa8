#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The main job: sets up, builds and runs the program.
#
# The command-line renderer (MIDI file in, audio file out) does not exist
# yet. Until it does, this builds every library that exists and runs their
# self-tests, and says plainly that no audio was rendered.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release
# The GUI toolkit's checks draw on a virtual display, as in the test command.
display=()
if command -v xvfb-run > /dev/null; then display=(xvfb-run -a -s "-screen 0 1280x1024x24"); fi
(cd build/release && "${display[@]}" ctest --parallel "$(nproc)" --timeout 300 | tail -3)
echo
echo "Sonavire LUMO: the command-line renderer is not built yet, so no audio was rendered."
echo "What exists today is listed in README.md."
