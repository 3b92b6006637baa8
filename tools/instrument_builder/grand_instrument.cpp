// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/grand_instrument.h"

#include "tools/instrument_builder/grand_curves.h"
#include "tools/instrument_builder/grand_scale.h"

namespace qndl::grand {

std::vector<int> attackRecordingKeys() {
    // One knock recording every eight semitones: the hammer and key-bottom
    // noise changes slowly along the keyboard (heavier, longer hammers in
    // the bass), and the engine blends the two nearest recordings.
    std::vector<int> keys;
    for (int key = kLowestKey; key < kHighestKey; key += 8) keys.push_back(key);
    keys.push_back(kHighestKey);
    return keys;
}

void setIdentityAndTuning(InstrumentData& d) {
    d.info.category = 0;  // the grand-piano class
    d.info.name = "Concert Grand";
    d.info.shortName = "Grand";
    d.info.displayName = "Concert Grand";
    d.info.version = "1.0";
    d.info.description = "A concert grand of about 2.7 m, modelled from published piano acoustics.";
    d.modelMode = 0;  // the plain piano model (no pickups, no release rows)
    d.sampleRate = kDesignRate;
    d.referenceFrequency = 440.0f;
    // Tuned in twelfths: the third partial of each note matched to the
    // fundamental of the note 19 semitones above, as tuners check the bass
    // and treble (3:1). The model's own inharmonicity then stretches the
    // octaves: about -8 cents at A0 and +34 cents at C8 against equal
    // temperament, where plain octaves (2:1) give only -2 and +27.
    d.tuningPartial = 3.0f;
    d.noteRange = {kLowestKey, kHighestKey};
}

namespace {

// Curves the engine does not read are written as the constant 0.
void setUnreadCurves(InstrumentData& d) {
    d.member21 = constantCurve(0.0f);
    d.member53 = constantCurve(0.0f);
    for (InterpolatedData* c : {&d.noteStringCounts.curve1, &d.noteStringCounts.curve2, &d.noteStringCounts.curve3})
        *c = constantCurve(0.0f);
    for (InterpolatedData& c : d.instrumentCurveSet.curves1to4) c = constantCurve(0.0f);
    for (size_t i = 1; i < d.instrumentCurveSet.curves5to8.size(); ++i)
        d.instrumentCurveSet.curves5to8[i] = constantCurve(0.0f);
}

}  // namespace

InstrumentData makeGrandInstrument() {
    InstrumentData d;
    setUnreadCurves(d);
    setIdentityAndTuning(d);
    setStringsAndInharmonicity(d);
    setHammerAndSpectra(d);
    setBridgeAndDecay(d);
    setDampersAndNoises(d);
    setSympatheticResonance(d);
    setBoardMicrophonesAndRoom(d);
    return d;
}

}  // namespace qndl::grand
