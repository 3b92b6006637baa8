// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/grand/grand_instrument.h"

#include "tools/instrument_builder/shared/mode_levels.h"
#include "tools/instrument_builder/shared/piano_parts.h"

namespace qndl::instruments::grand {

void setIdentityAndTuning(InstrumentData& d) {
    d.info.category = 0;  // the grand-piano class
    d.info.name = "Concert Grand";
    d.info.shortName = "Grand";
    d.info.displayName = "Concert Grand";
    d.info.version = "1.0";
    d.info.description = "A concert grand of about 2.7 m, modelled from published piano acoustics.";
    d.info.picture = "instr_pic/grand.png";  // drawn by tools/ui_art, carried by the data file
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

InstrumentData makeGrandInstrument() { return makePiano(grandDesign(), &setIdentityAndTuning, &setBoardMicrophonesAndRoom); }

}  // namespace qndl::instruments::grand
