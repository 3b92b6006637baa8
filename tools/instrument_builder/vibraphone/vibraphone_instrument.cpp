// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/vibraphone/vibraphone_instrument.h"

#include "tools/instrument_builder/shared/bar_parts.h"
#include "tools/instrument_builder/shared/mode_levels.h"

namespace qndl::instruments::vibraphone {
namespace {

void setIdentityAndTuning(InstrumentData& d) {
    d.info.category = 4;  // the vibraphone class
    d.info.name = "Vibraphone";
    d.info.shortName = "Vibraphone";
    d.info.displayName = "Vibraphone";
    d.info.version = "1.0";
    d.info.description = "A vibraphone, F3 to F6, aluminium bars over tuned tubes with a motor, modelled from published bar acoustics.";
    d.info.picture = "instr_pic/vibraphone.png";  // drawn by tools/ui_art, carried by the data file
    d.modelMode = 0;
    d.sampleRate = kDesignRate;
    // Bars are tuned at A = 440 Hz (442 in some orchestras: the user's
    // Diapason).
    d.referenceFrequency = 440.0f;
    d.noteRange = {kLowestKey, kHighestKey};
}

}  // namespace

InstrumentData makeVibraphoneInstrument() {
    return makeBars(vibraphoneDesign(), &setIdentityAndTuning, &setVibraphoneFrameAndOutput);
}

}  // namespace qndl::instruments::vibraphone
