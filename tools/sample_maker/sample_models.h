// SPDX-License-Identifier: GPL-3.0-or-later
// Signal models of the mechanical sounds a piano's recordings hold, made
// without any recording: the hammer's knock and felt thump with the key
// bottoming on the keybed (attack recordings, by key), the key's return
// click with the damper felt landing (the shared recording), the pedal
// trapwork with the dampers lifting (pedal down) and landing (pedal up).
// Every sound passes through a small modal model of the soundboard and
// case (the entry's body), so that it carries the instrument's body.
//
// Units: the entry's rate (Hz), channels and length; the result is 16-bit
// interleaved sound, peak normalised to a level per kind (about -6 to
// -10 dBFS), starting and ending at silence.
//
// Deterministic: every noise comes from a fixed seed made of the kind and
// the index, so a build makes the same bytes every time.
#pragma once

#include "tools/sample_maker/sample_list.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qndl {

std::vector<int16_t> makeSample(const SampleListEntry& entry);

// Whether the models know an instrument body of that name: "grand" (a
// 2.7 m grand's board and case), "upright" (a smaller vertical board),
// "fortepiano" (a small thin board in a light case), "clavinet" (a
// shallow case without a soundboard).
bool isKnownBody(const std::string& name);
// Whether the models know an exciter of the attack recordings of that
// name: "hammer" (a piano's felt hammer and key bottom), "tangent" (a
// clavinet's rubber-tipped tangent against its anvil, the key on its rail).
bool isKnownExciter(const std::string& name);

}  // namespace qndl
