#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz harnesses of tests/fuzz with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) and runs each for a bounded
# number of executions, from seeds its own writers make plus the inputs
# kept in tests/fuzz/regressions/<harness>/.
#
#   scripts/fuzz.sh [folder] [runs]     (build/fuzz, 20000 runs a harness)
#
# LUMO_FUZZ_JOBS sets the build's jobs (all cores), LUMO_FUZZ_ONLY one
# harness by name. Exits 1 when a harness finds a crash, a leak or a
# timeout (the input is left in the folder's crashes/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build/fuzz}"
runs="${2:-20000}"
if ! command -v clang++ > /dev/null; then
  echo "note: clang++ is missing; the fuzz harnesses are not run"
  exit 0
fi
mkdir -p "$dir"
export CCACHE_SLOPPINESS=time_macros
export CCACHE_DIR="${CCACHE_DIR:-$root/.ccache}"
# -O1 with line tables: quick to build, fast enough to fuzz, and every
# assertion of the project and of JUCE stays on.
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMO_FUZZ=ON \
  "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" \
  -DLUMO_BUILD_BENCH=OFF > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" --parallel "${LUMO_FUZZ_JOBS:-$(nproc)}" --target lumo_fuzzers

status=0
mkdir -p "$dir/crashes"
for harness in "$dir"/tests/fuzz/fuzz_*; do
  name="$(basename "$harness")"
  name="${name#fuzz_}"
  if [ -n "${LUMO_FUZZ_ONLY:-}" ] && [ "$name" != "$LUMO_FUZZ_ONLY" ]; then continue; fi
  corpus="$dir/corpus/$name"
  mkdir -p "$corpus"
  LUMO_FUZZ_WRITE_SEEDS="$corpus" "$harness" > /dev/null 2>&1
  inputs=("$corpus")
  [ -d "$root/tests/fuzz/regressions/$name" ] && inputs+=("$root/tests/fuzz/regressions/$name")
  start=$(date +%s)
  if ASAN_OPTIONS=detect_leaks=1 "$harness" -runs="$runs" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -artifact_prefix="$dir/crashes/$name-" -print_final_stats=1 "${inputs[@]}" > "$dir/$name.log" 2>&1; then
    echo "fuzz $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$dir/$name.log" | grep -o '[0-9]*$') runs, $(( $(date +%s) - start )) s"
  else
    echo "fuzz $name FAILED (log: $dir/$name.log)"
    tail -40 "$dir/$name.log"
    status=1
  fi
done
exit $status
