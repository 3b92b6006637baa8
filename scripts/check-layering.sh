#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every include follows the layering, bottom up:
#   bas, dsp, params, model + synth (one level), midi, formats, presets, gui,
#   editor, plugin.
# A file under folder F may include F and the folders below it. tests/X may
# include what X may, tests/X and the helpers of tests/support whose own
# includes X may use. tests/support and tools/ may include anything below
# plugin; bench/ anything (it measures the plug-in and the renderer too).
# No JUCE header in bas/ to formats/ (nor in their tests); no JUCE GUI
# module in presets/.
# Inside synth/ (and tests/synth/), a sub-folder includes its own files, the
# sub-folders below it (synth/README.md) and, of the root, only the shared
# headers; the root (the engine's frame) includes every sub-folder.
#
#   scripts/check-layering.sh [root]     check a tree (default: the project)
#   scripts/check-layering.sh --self-test
# Prints one line per broken include and exits 1 when there is any.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

check() {
  python3 - "$1" <<'PY'
import os, re, sys

root = sys.argv[1]
order = ["bas", "dsp", "params", "model", "synth", "midi", "formats", "presets", "gui", "editor", "plugin"]
level = {f: i for i, f in enumerate(order)}
level["synth"] = level["model"]  # one target: they call each other
for f in ["midi", "formats", "presets", "gui", "editor", "plugin"]:
    level[f] -= 1
no_juce_up_to = level["formats"]
gui_modules = re.compile(r"juce_(gui_\w+|graphics|audio_processors|audio_utils|audio_plugin_client|opengl|video)\b")
# Instrument identities are read and written by the records of formats/;
# these headers hold no JUCE and build below lumo_formats.
allowed = {("formats", "presets/instrument_identity.h"), ("formats", "presets/instrument_class.h"),
           ("formats", "presets/legacy_instrument_names.h")}
include = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
# The sub-folders of synth/ and those each may include (synth/README.md).
synth_below = {"samples": set(), "voice": {"samples"}, "stages": {"voice", "samples"}, "room": set()}
# The headers of synth/'s root that its sub-folders may include.
synth_shared = {"synth/engine_limits.h", "synth/render_profile.h", "synth/vector_math.h",
                "synth/voice_allocator.h"}

def synth_part(rel):
    """The synth/ sub-folder a file lies in, "" for the root, None outside synth/."""
    parts = rel.split("/")
    if parts[0] == "tests":
        parts = parts[1:]
    if parts[0] != "synth":
        return None
    return parts[1] if len(parts) > 2 else ""

def synth_refusal(rel, target):
    """Why a file of a synth/ sub-folder may not include target, or None."""
    own = synth_part(rel)
    if not own or not target.startswith("synth/"):
        return None
    if own not in synth_below:
        return f"synth/{own}/ is not a known sub-folder of synth/"
    other = synth_part(target)
    if other == "":
        return None if target in synth_shared else f"synth/{own}/ includes of the root only its shared headers"
    if other != own and other not in synth_below[own]:
        return f"synth/{other}/ is not below synth/{own}/"
    return None

def rules(rel):
    """(level of the file, folder the allowances are named by, kind) or None when unchecked."""
    parts = rel.split("/")
    if parts[0] in level:
        return level[parts[0]], parts[0], "source"
    if parts[0] == "tests" and len(parts) > 2:
        if parts[1] == "support":
            return level["plugin"] - 1, "support", "tool"
        if parts[1] in level:
            return level[parts[1]], parts[1], "test"
    if parts[0] == "bench":
        return level["plugin"], parts[0], "tool"
    if parts[0] == "tools":
        return level["plugin"] - 1, parts[0], "tool"
    return None

def includes_of(path):
    with open(path, encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            m = include.match(line)
            if m:
                yield number, m.group(1), m.group(2)

# The level a helper of tests/support needs: the highest folder it includes,
# directly or through other helpers.
support_levels = {}
def support_level(target, seen=()):
    if target in support_levels:
        return support_levels[target]
    path = os.path.join(root, target)
    need = level["bas"]
    if os.path.exists(path) and target not in seen:
        for _, bracket, inc in includes_of(path):
            top = inc.split("/")[0]
            if inc.startswith("tests/support/"):
                need = max(need, support_level(inc, seen + (target,)))
            elif bracket == '"' and top in level:
                need = max(need, level[top])
    support_levels[target] = need
    return need

failures = []
for dirpath, dirnames, filenames in os.walk(root):
    dirnames[:] = [d for d in dirnames if not d.startswith(".") and not d.startswith("build")]
    for name in filenames:
        if not name.endswith((".h", ".hpp", ".cpp", ".cc", ".inl")):
            continue
        path = os.path.join(dirpath, name)
        rel = os.path.relpath(path, root).replace(os.sep, "/")
        r = rules(rel)
        if r is None:
            continue
        own, folder, kind = r
        for number, bracket, target in includes_of(path):
                top = target.split("/")[0]
                where = f"{rel}:{number}: includes {target}"
                if target.startswith("juce_") or top.startswith("juce_"):
                    if own <= no_juce_up_to and kind != "tool":
                        failures.append(f"{where}: no JUCE below presets/")
                    elif own == level["presets"] and kind != "tool" and gui_modules.match(target):
                        failures.append(f"{where}: no JUCE GUI module in presets/")
                    continue
                if top == "tests":
                    helper = target.split("/")[1] if "/" in target else ""
                    if helper == "support" and kind == "test" and support_level(target) > own:
                        failures.append(f"{where}: the helper needs folders after {folder}/")
                        continue
                    if kind == "tool" or helper == "support" or (kind == "test" and helper == folder):
                        continue
                    failures.append(f"{where}: a test includes only its own helpers and tests/support")
                    continue
                if top not in level or bracket == "<":
                    continue
                refusal = synth_refusal(rel, target)
                if refusal and kind != "tool":
                    failures.append(f"{where}: {refusal}")
                    continue
                if level[top] > own and (folder, target) not in allowed:
                    failures.append(f"{where}: {top}/ comes after {folder}/ in the layering")
for f in sorted(failures):
    print(f)
sys.exit(1 if failures else 0)
PY
}

self_test() {
  local tree
  tree="$(mktemp -d)"
  trap 'rm -rf "$tree"' RETURN
  mkdir -p "$tree"/{bas,dsp,params,synth,model,midi,formats,presets,gui,plugin,tools,bench,tests/dsp,tests/support}
  printf '#include "bas/a.h"\n#include <vector>\n' > "$tree/dsp/good.cpp"
  printf '#include "synth/voice/voice.h"\n' > "$tree/model/same_level.cpp"
  printf '#include "presets/instrument_identity.h"\n' > "$tree/formats/allowed.cpp"
  printf '#include <juce_core/juce_core.h>\n' > "$tree/presets/core_is_fine.cpp"
  printf '#include <juce_gui_basics/juce_gui_basics.h>\n#include "plugin/p.h"\n' > "$tree/plugin/gui_is_fine.cpp"
  printf '#include "formats/f.h"\n#include <juce_gui_basics/juce_gui_basics.h>\n' > "$tree/tools/tool.cpp"
  printf '#include "plugin/p.h"\n' > "$tree/bench/plugin_bench.cpp"
  printf '#include "dsp/x.h"\n#include "tests/dsp/measure.h"\n#include "tests/support/s.h"\n' > "$tree/tests/dsp/ok_test.cpp"
  mkdir -p "$tree"/synth/{voice,stages,room} "$tree"/tests/synth/{stages,room}
  printf '#include "synth/voice/v.h"\n#include "synth/engine_limits.h"\n#include "synth/stages/s.h"\n' > "$tree/synth/stages/below.cpp"
  printf '#include "synth/room/r.h"\n#include "synth/stages/s.h"\n' > "$tree/synth/frame.cpp"
  printf '#include "synth/voice/v.h"\n#include "synth/render_profile.h"\n' > "$tree/tests/synth/stages/below_test.cpp"
  if ! check "$tree" > "$tree/out.txt"; then
    echo "self-test: a clean tree was refused:"; cat "$tree/out.txt"; return 1
  fi
  printf '#include "dsp/x.h"\n' > "$tree/bas/up.h"
  printf '#include "midi/m.h"\n' > "$tree/synth/up.cpp"
  printf '#include "juce_core/juce_core.h"\n' > "$tree/formats/juce.cpp"
  printf '#include <juce_graphics/juce_graphics.h>\n' > "$tree/presets/gui.cpp"
  printf '#include "formats/f.h"\n#include "tests/params/p.h"\n' > "$tree/tests/dsp/up_test.cpp"
  printf '#include "plugin/p.h"\n' > "$tree/tools/plugin.cpp"
  printf '#include "midi/m.h"\n' > "$tree/tests/support/up.h"
  printf '#include "tests/support/up.h"\n' > "$tree/tests/support/via.h"
  printf '#include "tests/support/via.h"\n' > "$tree/tests/dsp/helper_test.cpp"
  mkdir -p "$tree/tests/midi"
  printf '#include "synth/room/r.h"\n' > "$tree/synth/voice/across.cpp"
  printf '#include "synth/synth_manager.h"\n' > "$tree/synth/room/frame.h"
  printf '#include "synth/voice/v.h"\n' > "$tree/tests/synth/room/up_test.cpp"
  printf '#include "tests/support/via.h"\n' > "$tree/tests/midi/helper_test.cpp"
  local expected=(
    "bas/up.h:1: includes dsp/x.h"
    "formats/juce.cpp:1: includes juce_core/juce_core.h"
    "presets/gui.cpp:1: includes juce_graphics/juce_graphics.h"
    "synth/room/frame.h:1: includes synth/synth_manager.h"
    "synth/up.cpp:1: includes midi/m.h"
    "synth/voice/across.cpp:1: includes synth/room/r.h"
    "tests/dsp/helper_test.cpp:1: includes tests/support/via.h"
    "tests/dsp/up_test.cpp:1: includes formats/f.h"
    "tests/dsp/up_test.cpp:2: includes tests/params/p.h"
    "tests/synth/room/up_test.cpp:1: includes synth/voice/v.h"
    "tools/plugin.cpp:1: includes plugin/p.h"
  )
  if check "$tree" > "$tree/out.txt"; then
    echo "self-test: a broken tree passed"; return 1
  fi
  local found
  found="$(cut -d: -f1-3 "$tree/out.txt")"
  if [ "$found" != "$(printf '%s\n' "${expected[@]}")" ]; then
    echo "self-test: unexpected findings:"; cat "$tree/out.txt"; return 1
  fi
  echo "self-test passed"
}

if [ "${1:-}" = "--self-test" ]; then
  self_test
else
  check "${1:-$here/..}"
fi
