// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/clavinet/clavinet_instrument.h"

#include "tools/instrument_builder/shared/mode_levels.h"
#include "tools/instrument_builder/shared/piano_parts.h"

namespace qndl::instruments::clavinet {
namespace {

void setIdentityAndTuning(InstrumentData& d) {
    d.info.category = 8;  // the clavinet class
    d.info.name = "Clavinet";
    d.info.shortName = "Clavinet";
    d.info.displayName = "Clavinet";
    d.info.version = "1.0";
    d.info.description =
        "An electric clavichord, F1 to E6: tangents, one string a key, two pickups, modelled from published acoustics.";
    d.info.picture = "instr_pic/clavinet.png";  // drawn by tools/ui_art, carried by the data file
    // The tangent instrument's own voice handling: the sustain pedal on or
    // off, the tangent's glide and the release partial at key-up.
    d.modelMode = 3;
    d.sampleRate = kDesignRate;
    d.referenceFrequency = 440.0f;
    // Thin single strings, nearly harmonic: octaves tuned pure on the
    // second partial.
    d.tuningPartial = 2.0f;
    d.noteRange = {kLowestKey, kHighestKey};
}

// No soundboard and no open strings to answer: no sympathetic or duplex
// resonance, no pedal mechanism to hear (the sample set still carries the
// pedal noises, silent at level 0).
void setNoResonanceNoPedal(InstrumentData& d) {
    InstrumentExtras& e = d.instrumentExtras;
    e.resonancePartials.clear();
    e.resonanceGainNorm = 0.0f;
    e.duplexInputGain = 0.0f;
    e.pedalNoiseLevels = {0.0f, 0.0f};
    d.micRendererSettings.values[0] = 0.0f;  // no open strings' body
}

}  // namespace

InstrumentData makeClavinetInstrument() {
    InstrumentData d = makePiano(clavinetDesign(), &setIdentityAndTuning, &setClavinetOutput);
    setClavinetTangentAndPickups(d);
    setNoResonanceNoPedal(d);
    return d;
}

}  // namespace qndl::instruments::clavinet
