// SPDX-License-Identifier: GPL-3.0-or-later
// The sound randomiser: moves a fixed list of sound-design parameters of
// the editor-side Aup to random values near their current ones. Values are
// on each parameter's 0..1 user scale; an amount of 0 changes nothing, 1
// allows anywhere in the range. The last two listed parameters depend on
// the theme (the pickups for "electric", the microphones for "clavinet",
// strike point and soft level otherwise); the eight spectrum-profile
// values close the list. Frozen groups keep their values.
//
// Threads: message
// The caller holds level 0 of the Aup (the UI manager's randomizeSound).
//
// Failures: a key that does not resolve in the Aup counts as 0 and its
// write is ignored.
//
//     AupLock lock(aup, 1);
//     randomizeSoundParams(aup, "default", 0.3f, &freezeFilter, frand);
#pragma once

#include "params/table/param_ref.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace qndl {

class Aup;
class FreezeFilter;

// The drawn value for a current value u, an amount a and a draw r in
// [0, 1): uniform in a window of width a around u, pushed inside [0, 1].
float randomizedUnitValue(float u, float amount, float r);

// The parameters in randomising order for a theme (24 keys).
std::vector<ParamRef> soundRandomiserKeys(const juce::String& themeName);

// One parameter: reads, draws with `draw` and writes back.
void randomizeParam(Aup& aup, const ParamRef& ref, float amount, float (*draw)());

// The whole list; above an amount of 0.5 the three hammer hardnesses are
// put back in order (piano <= mezzo <= forte); then the groups the freeze
// filter (may be null) selects are restored.
void randomizeSoundParams(Aup& aup, const juce::String& themeName, float amount, const FreezeFilter* freeze,
                          float (*draw)());

}  // namespace qndl
