// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/upright/upright_instrument.h"

#include "tools/instrument_builder/shared/mode_levels.h"
#include "tools/instrument_builder/shared/piano_parts.h"

namespace qndl::instruments::upright {
namespace {

void setIdentityAndTuning(InstrumentData& d) {
    d.info.category = 1;  // the upright class
    d.info.name = "Studio Upright";
    d.info.shortName = "Upright";
    d.info.displayName = "Studio Upright";
    d.info.version = "1.0";
    d.info.description = "A studio upright of about 1.25 m, modelled from published piano acoustics.";
    d.info.picture = "instr_pic/upright.png";  // drawn by tools/ui_art, carried by the data file
    d.modelMode = 0;
    d.sampleRate = kDesignRate;
    d.referenceFrequency = 440.0f;
    // Tuned in twelfths as the grand; the higher bass inharmonicity
    // stretches the low octaves wider.
    d.tuningPartial = 3.0f;
    d.noteRange = {kLowestKey, kHighestKey};
}

}  // namespace

InstrumentData makeUprightInstrument() { return makePiano(uprightDesign(), &setIdentityAndTuning, &setUprightBoardAndOutput); }

}  // namespace qndl::instruments::upright
