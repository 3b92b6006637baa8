// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/harpsichord/harpsichord_instrument.h"

#include "tools/instrument_builder/shared/mode_levels.h"
#include "tools/instrument_builder/shared/piano_parts.h"

namespace qndl::instruments::harpsichord {
namespace {

void setIdentityAndTuning(InstrumentData& d) {
    d.info.category = 5;  // the harpsichord class
    d.info.name = "Harpsichord";
    d.info.shortName = "Harpsichord";
    d.info.displayName = "Harpsichord";
    d.info.version = "1.0";
    d.info.description =
        "A double-manual harpsichord after the Flemish school, F1 to F6, modelled from published harpsichord acoustics.";
    d.info.picture = "instr_pic/harpsichord.png";  // drawn by tools/ui_art, carried by the data file
    d.modelMode = 0;
    d.sampleRate = kDesignRate;
    // Tuned at the modern pitch; 415 Hz and the unequal temperaments are
    // the user's (a preset sets them).
    d.referenceFrequency = 440.0f;
    // Thin wire at low tension: nearly harmonic, octaves pure on partial 2.
    d.tuningPartial = 2.0f;
    d.noteRange = {kLowestKey, kHighestKey};
}

// What the pluck changes in the piano's dampers and noises: no pedal
// mechanism to hear, and the buff stop (the Mute) may press on every
// string.
void setPluckedActionNoises(InstrumentData& d) {
    InstrumentExtras& e = d.instrumentExtras;
    // No pedal: its recordings are kept (every set has all four kinds) but
    // never heard.
    e.pedalNoiseLevels = {0.0f, 0.0f};
    // The buff stop: the Mute holds the damper on the strings as far as
    // it is drawn (1 - muteFactor scales it; a piano's is 1, off).
    e.muteFactor = 0.0f;
    // The jack falling back: the quill's tongue brushes past the string
    // and the felt flag lands, the harpsichord's plainly heard release
    // thump, about 25 dB under the pluck it ends (at a piano's 0.03 it
    // stood a few dB over the pluck of this quieter instrument).
    d.keyReleaseNoiseLevel = 0.004f * kUnvoicedScale;
    // A felt flag barely touches the vibrating string before it stops it.
    d.damperNoiseCurve = constantCurve(0.01f);
    // The bridge's impedance varies little from string to string: a
    // piano's 5 % of random coupling made partial 1's T60 rise by 2 % from
    // one single string to the next.
    d.couplingRandomDepth = 0.01f;
}

}  // namespace

InstrumentData makeHarpsichord(Registration r) {
    const PianoDesign& p = harpsichordDesign(r);
    InstrumentData d = makePiano(p, &setIdentityAndTuning, &setHarpsichordBoardAndOutput);
    d.info.variant = registrationVariant(r);
    d.info.displayVariant = registrationVariant(r);
    setPluckedExcitation(d, p, harpsichordPluck(r));
    setPluckedActionNoises(d);
    return d;
}

InstrumentData makeHarpsichordEight() { return makeHarpsichord(Registration::kEight); }
InstrumentData makeHarpsichordTwoEights() { return makeHarpsichord(Registration::kTwoEights); }
InstrumentData makeHarpsichordEightFour() { return makeHarpsichord(Registration::kEightFour); }

}  // namespace qndl::instruments::harpsichord
