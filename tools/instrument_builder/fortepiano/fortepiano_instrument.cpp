// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/fortepiano/fortepiano_instrument.h"

#include "tools/instrument_builder/shared/mode_levels.h"
#include "tools/instrument_builder/shared/piano_parts.h"

namespace qndl::instruments::fortepiano {
namespace {

void setIdentityAndTuning(InstrumentData& d) {
    d.info.category = 6;  // the historic-piano class
    d.info.name = "Fortepiano 1820";
    d.info.shortName = "Fortepiano";
    d.info.displayName = "Fortepiano 1820";
    d.info.version = "1.0";
    d.info.description = "A Viennese fortepiano of about 1820, F1 to F7, modelled from published piano acoustics.";
    d.info.picture = "instr_pic/fortepiano.png";  // drawn by tools/ui_art, carried by the data file
    d.modelMode = 0;
    d.sampleRate = kDesignRate;
    // Tuned at the modern pitch; the period pitch of about 430 Hz and the
    // unequal temperaments are the user's (a preset sets them).
    d.referenceFrequency = 440.0f;
    // Its thin, slack strings are nearly harmonic: octaves tuned pure on
    // the second partial.
    d.tuningPartial = 2.0f;
    d.noteRange = {kLowestKey, kHighestKey};
}

}  // namespace

InstrumentData makeFortepianoInstrument() {
    return makePiano(fortepianoDesign(), &setIdentityAndTuning, &setFortepianoBoardAndOutput);
}

}  // namespace qndl::instruments::fortepiano
