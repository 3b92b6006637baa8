// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/celesta/celesta_instrument.h"

#include "tools/instrument_builder/shared/bar_parts.h"
#include "tools/instrument_builder/shared/mode_levels.h"

namespace qndl::instruments::celesta {
namespace {

// Passed to makeBars as a function pointer; it writes only identity, rate, reference pitch and key
// range, leaving the sound to the design.
void setIdentityAndTuning(InstrumentData& d) {
    d.info.category = 10;  // the celesta class
    d.info.name = "Celesta";
    d.info.shortName = "Celesta";
    d.info.displayName = "Celesta";
    d.info.version = "1.0";
    d.info.description = "A celesta, C4 to C8, steel bars over wooden resonators under felt hammers, modelled from published bar acoustics.";
    d.info.picture = "instr_pic/celesta.png";  // drawn by tools/ui_art, carried by the data file
    d.modelMode = 0;
    d.sampleRate = kDesignRate;
    d.referenceFrequency = 440.0f;
    // The scale is built from the same two constants, but the design's curves spell out 60 and
    // 108, so a new range means editing both.
    d.noteRange = {kLowestKey, kHighestKey};
}

}  // namespace

InstrumentData makeCelestaInstrument() {
    // The design is a function-local static, built on the first call and reused afterwards.
    return makeBars(celestaDesign(), &setIdentityAndTuning, &setCelestaCabinetAndOutput);
}

}  // namespace qndl::instruments::celesta
