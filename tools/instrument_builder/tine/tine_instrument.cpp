// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/tine/tine_instrument.h"

#include "tools/instrument_builder/shared/mode_levels.h"

namespace qndl::instruments::tine {
namespace {

void setIdentityAndTuning(InstrumentData& d) {
    d.info.category = 3;  // the electric-piano class
    d.info.name = "Tine Piano";
    d.info.shortName = "Tine";
    d.info.displayName = "Tine Piano";
    d.info.version = "1.0";
    d.info.description =
        "A tine electric piano, E1 to E7: struck steel tines with their tone bars and pickups, modelled from "
        "published acoustics.";
    d.info.picture = "instr_pic/tine.png";  // drawn by tools/ui_art, carried by the data file
    d.sampleRate = kDesignRate;
    d.referenceFrequency = 440.0f;
    // The pickup's harmonics are exact multiples of the tine's frequency:
    // octaves tuned on the second partial are pure.
    d.tuningPartial = 2.0f;
    d.noteRange = {kLowestKey, kHighestKey};
}

}  // namespace

InstrumentData makeTineInstrument() {
    return makeElectricPiano(tineDesign(), &setIdentityAndTuning, &setTineAmplifierAndOutput);
}

}  // namespace qndl::instruments::tine
