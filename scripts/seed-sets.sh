#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How far the grand's sound tests depend on the engine's random draws: runs
# the given tests of a release build over seed sets 0..N-1 (the test
# binaries read LUMO_TEST_SEED_SET, tests/support/test_support.cpp), four
# at a time, and prints each test's passes and the figures it printed.
#
#   xvfb-run -a scripts/seed-sets.sh [BUILD_DIR] [N] [BINARY:GTEST_FILTER ...]
# (the player rig starts JUCE, which wants a display of its own)
set -euo pipefail
build=${1:-build/release}
sets=${2:-16}
shift $(($# > 2 ? 2 : $#))
if [ $# -eq 0 ]; then
  set -- "test_instruments:GrandPedal.TheHaloBuildsUpOverTheFirstSecond" \
         "test_instruments:GrandPedal.LengthensTheMiddleAndLeavesTheTop" \
         "test_presets:BuiltInPresetsSoundTest.TheDefaultPresetsFortissimoChordLeavesHeadroomAndTheLimiterIdle"
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
jobs=()
for entry in "$@"; do
  binary=$(find "$build" -name "${entry%%:*}" -type f -perm -u+x | head -n 1)
  [ -n "$binary" ] || { echo "no ${entry%%:*} under $build" >&2; exit 1; }
  for ((s = 0; s < sets; ++s)); do jobs+=("$binary ${entry#*:} $s"); done
done
printf '%s\n' "${jobs[@]}" | xargs -P 4 -L 1 bash -c '
  name=$(basename "$0")-${1//[^A-Za-z]/}-$2
  if LUMO_TEST_SEED_SET=$2 "$0" --gtest_filter="$1" > "'"$out"'/$name.log" 2>&1; then r=pass; else r=FAIL; fi
  echo "$r" > "'"$out"'/$name.result"'
for entry in "$@"; do
  filter=${entry#*:}
  passes=0
  echo "== $filter"
  for ((s = 0; s < sets; ++s)); do
    name=${entry%%:*}-${filter//[^A-Za-z]/}-$s
    result=$(cat "$out/$name.result")
    [ "$result" = pass ] && passes=$((passes + 1))
    grep -E '^(halo|lengthening|fortissimo)' "$out/$name.log" | sed "s/^/set $s $result: /" || echo "set $s $result"
  done
  echo "passed $passes of $sets"
done
