// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/reed/reed_instrument.h"

#include "tools/instrument_builder/shared/mode_levels.h"

namespace qndl::instruments::reed {
namespace {

void setIdentityAndTuning(InstrumentData& d) {
    d.info.category = 3;  // the electric-piano class
    d.info.name = "Reed Piano";
    d.info.shortName = "Reed";
    d.info.displayName = "Reed Piano";
    d.info.version = "1.0";
    d.info.description =
        "A reed electric piano, A1 to C7: struck steel reeds before a capacitive pickup, modelled from published "
        "acoustics.";
    d.info.picture = "instr_pic/reed.png";  // drawn by tools/ui_art, carried by the data file
    d.sampleRate = kDesignRate;
    d.referenceFrequency = 440.0f;
    // The pickup's harmonics are exact multiples of the reed's frequency:
    // octaves tuned on the second partial are pure.
    d.tuningPartial = 2.0f;
    d.noteRange = {kLowestKey, kHighestKey};
}

}  // namespace

InstrumentData makeReedInstrument() {
    return makeElectricPiano(reedDesign(), &setIdentityAndTuning, &setReedSpeakerAndOutput);
}

}  // namespace qndl::instruments::reed
