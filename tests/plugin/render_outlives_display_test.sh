#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# lumo-render keeps off the X server: a server that goes away in the middle
# of a render (here one of our own, stopped after 0.3 s) does not end it.
# Usage: render_outlives_display_test.sh LUMO-RENDER PIECE.mid
set -euo pipefail
renderer="$1"
piece="$2"
scratch="$(mktemp -d)"
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb -displayfd 3 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
server=$!
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.05
done
[ -s "$scratch/display" ] || { echo "Xvfb did not start"; exit 1; }

DISPLAY=":$(cat "$scratch/display")" "$renderer" --quiet "$piece" "$scratch/out.wav" &
render=$!
sleep 0.3
kill "$server"
wait "$server" 2>/dev/null || true
server=""
if ! wait "$render"; then
  echo "the render ended with the X server"
  exit 1
fi
[ -s "$scratch/out.wav" ] || { echo "no output file"; exit 1; }
echo "rendered past the X server's end"
