#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The test command: installs what is missing, checks the include layering,
# builds everything with all cores and runs every unit test; then the same
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# tests of the threaded libraries under ThreadSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh
bash scripts/check-layering.sh

# The tests run on a virtual display (xvfb-run), as the GUI toolkit's tests
# and the layout gallery expect; the other tests do not mind it.
display=(xvfb-run -a -s "-screen 0 1280x1024x24")
if ! command -v xvfb-run > /dev/null; then
  echo "note: xvfb-run is missing; the GUI tests run without a display"
  display=()
fi

status=0
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release
(cd build/release && "${display[@]}" ctest --output-on-failure --parallel "$(nproc)" --timeout 300) || status=1

if [ "${LUMO_SKIP_SANITIZE:-0}" != "1" ]; then
  # Line tables only (-g1): every sanitizer report still names the file and
  # line of each frame, and the tree compiles and links faster.
  bash scripts/build.sh build/sanitize -DCMAKE_BUILD_TYPE=Debug -DLUMO_SANITIZE=ON -DLUMO_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
  (cd build/sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
     "${display[@]}" ctest --output-on-failure --parallel "$(nproc)" --timeout 600) || status=1
fi

# ThreadSanitizer: the libraries whose tests run more than one thread (the
# audio, synthesis worker, model-update and message threads), and the
# hosted plug-ins the plug-in tests load. Only those tests are built.
if [ "${LUMO_SKIP_SANITIZE:-0}" != "1" ]; then
  tsan_folders=(model synth midi presets editor plugin)
  LUMO_BUILD_TARGETS="${tsan_folders[*]/#/test_}" bash scripts/build.sh build/tsan \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMO_SANITIZE_THREAD=ON -DLUMO_BUILD_BENCH=OFF
  tsan_tests="^($(IFS='|'; echo "${tsan_folders[*]}"))\\."
  # Ten seconds of oscillator banks on one thread: nothing for the tool to
  # see, and four times longer than any other test under it.
  tsan_left_out='^synth\.VectorBank\.MatchesScalarReferencesOverTenSeconds$'
  (cd build/tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan_suppressions.txt" \
     "${display[@]}" ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -R "$tsan_tests" -E "$tsan_left_out") \
    || status=1
  # A helper process the toolkit forks from a sanitised test can hang on
  # the sanitiser's own lock before it runs anything, and outlive its
  # passed test: none of the run's processes may stay behind.
  pkill -KILL -f "^$root/build/tsan/tests/" || true
fi

# A short fuzzing campaign over every reader of outside files, where clang
# is installed (scripts/fuzz.sh; set LUMO_SKIP_FUZZ=1 to skip it).
if [ "${LUMO_SKIP_FUZZ:-0}" != "1" ]; then
  bash scripts/fuzz.sh build/fuzz "${LUMO_FUZZ_RUNS:-5000}" || status=1
fi
exit $status
