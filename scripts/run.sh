#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The main job: sets up, builds, and renders the demo performance (a minute
# of piano written for this project) with the default preset of the
# built-in concert grand, through the command-line renderer, to a WAV file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release

renderer=build/release/bundle/Contents/x86_64-linux/lumo-render
demo=build/release/demo/lumo-demo.mid
output="${LUMO_DEMO_OUTPUT:-$root/build/lumo-demo.wav}"
echo
echo "Rendering the demo with the default preset:"
"$renderer" "$demo" "$output"
echo
echo "The demo is in $output"
echo "Render your own: $renderer [options] INPUT.mid OUTPUT.wav (see README.md, or $renderer --help)"
