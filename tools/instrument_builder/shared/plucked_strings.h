// SPDX-License-Identifier: GPL-3.0-or-later
// A plucked string's excitation, for instruments whose strings a plectrum
// lifts and lets go (harpsichords, virginals, spinets): the pluck's
// spectrum in place of a hammer's, a blow that is nearly deaf to touch
// (the plectrum, not the finger, decides where the string is released),
// and the plucking point the Strike Point moves. Applied over a piano's
// parts (piano_parts.h), whose strings, bridge, dampers and body it keeps.
//
// Threads: build tool (one thread).
//
// Units: MIDI keys; the plucking point as a fraction of the speaking
// length from the nut; Hz; dB.
#pragma once

#include "params/records/instrument_data.h"
#include "tools/instrument_builder/shared/piano_design.h"

#include <vector>

namespace qndl::instruments {

struct PluckDesign {
    // The plucking point's fraction of the speaking length by key (its
    // distance from the nut grows toward the bass, the fraction falls).
    std::vector<KeyAnchor> pluckPoint;
    // The board's radiation: weak below `radiationLowHz`, falling above
    // `radiationHighHz` (first order).
    double radiationLowHz = 90.0;
    double radiationHighHz = 3500.0;
    // Highest partial worth computing (Hz) in the bass (up to C4) and from
    // C5 up, log-interpolated between.
    double partialLimitBass = 9000.0;
    double partialLimitTreble = 16000.0;
    // The prune: partials this far under the strongest are left out (dB).
    double pruneDb = 44.0;
    // A choir an octave up (a 4' stop) heard with the 8': its level
    // against the 8' choir at the same plucking force (0: none), added to
    // the even partials it coincides with.
    double octaveChoirLevel = 0.0;
    // The level spread over the velocities (dB, peak at velocity 127 over
    // velocity 30 at the default dynamics): the engine's dynamics ratio
    // follows from it.
    double touchSpreadDb = 2.0;
};

// The pluck's fraction of the length at a key.
double pluckPointAt(const PluckDesign& q, double key);
// The radiated amplitudes of one key's partials (partial 1 first), pruned
// and weighted for the modal solver's energy normalisation.
std::vector<float> pluckedKeySpectrum(const PianoDesign& p, const PluckDesign& q, int key);

// Replaces the hammer's members of a piano's record (spectra, strike
// point, hardness, fade-in, dynamics) with the pluck's.
void setPluckedExcitation(InstrumentData& d, const PianoDesign& p, const PluckDesign& q);

}  // namespace qndl::instruments
