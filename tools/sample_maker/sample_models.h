// SPDX-License-Identifier: GPL-3.0-or-later
// Signal models of the mechanical sounds a keyboard instrument's
// recordings hold, made without any recording. A piano action's hammer
// (exciter "hammer"): the hammer's knock and felt thump with the key
// bottoming on the keybed (attack recordings, by key), the key's return
// click with the damper felt landing (the shared recording), the pedal
// trapwork with the dampers lifting (pedal down) and landing (pedal up).
// A mallet on a bar ("mallet", attack recordings); a felt damper bar under
// every bar ("damper-bar": touching a bar as a key is let go, leaving the
// bars as the pedal goes down, springing back onto them as it comes up).
// Every sound passes through a small modal model of the soundboard, case
// or frame (the entry's body), so that it carries the instrument's body.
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
// shallow case without a soundboard), "tine" (a tine piano's key frame
// and harp rail), "reed" (a reed piano's reed bar), "vibraphone" (an
// aluminium frame and its resonator tubes) "celesta" (a small wooden
// cabinet with the bars' resonator boxes) and "harpsichord" (a long, thin,
// nearly flat board in a light case).
bool isKnownBody(const std::string& name);

// Whether the models know an exciter of the attack recordings of that
// name: "hammer" (a piano's felt hammer and key bottom, its dampers and
// trapwork), "tangent" (a clavinet's rubber-tipped tangent against its
// anvil, the key on its rail), "mallet" (a mallet on a bar), "damper-bar"
// (a pedal-lifted felt bar under every bar), "tine" (a neoprene tip on a
// steel tine), "reed" (a felt hammer on a steel reed), "plectrum" (a
// harpsichord's jack: the quill plucking and passing back, the jack rail,
// the felt flag).
bool isKnownExciter(const std::string& name);

}  // namespace qndl
