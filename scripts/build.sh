#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds one build folder: scripts/build.sh <folder> [cmake options...]
# LUMO_BUILD_TARGETS (space-separated) builds only those targets and what they need.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
mkdir -p "$dir"
# Precompiled headers: ccache caches the sources that use them only with
# these two sloppinesses; the compiler itself refuses a precompiled header
# built with other settings.
export CCACHE_SLOPPINESS=pch_defines,time_macros
export CCACHE_DIR="${CCACHE_DIR:-$root/.ccache}"
cmake -S "$root" -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
targets=()
for target in ${LUMO_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
