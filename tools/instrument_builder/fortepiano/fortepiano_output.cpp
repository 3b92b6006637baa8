// SPDX-License-Identifier: GPL-3.0-or-later
// The fortepiano's small horizontal soundboard as a radiator, its lid, the
// listening positions and the output levels.
#include "tools/instrument_builder/fortepiano/fortepiano_instrument.h"
#include "tools/instrument_builder/shared/instrument_curves.h"
#include "tools/instrument_builder/shared/piano_parts.h"

namespace qndl::instruments::fortepiano {

void setFortepianoBoardAndOutput(InstrumentData& d) {
    // One board. Axes as the grand's: x along the keyboard from the lowest
    // key, y from the keys to the tail, z above the floor. A Viennese
    // fortepiano of 2.2 m, its six-octave keyboard about 0.95 m wide: the
    // board spans 0.95 m along the keys and 1.35 m towards the tail, 0.78 m
    // above the floor; the hammers strike 0.08 m behind the key line.
    InstrumentData::resetSubModels(d.subModels);
    InstrumentSubModel& b = d.subModels[0];
    b.scalar1 = 1.35f;
    b.scalar2 = 0.95f;
    b.scalar3 = 0.78f;
    b.scalar4 = 0.08f;
    b.scalar5 = 40.0f;  // the lid on its stick
    b.vector1 = {0.48f, 0.65f, 0.78f};
    // A 2 x 3 grid; the narrow tail's treble cell lies outside the case.
    b.integer2 = 2;
    b.vector7 = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    setBoardPathKinds(b);
    // Direct, lid and floor paths over the Lid Position, as a grand's: a
    // smaller, thinner lid reflects a little less.
    b.curve5.setFloatPoints({0.0f, 0.8f, 1.0f}, {1.0f, 0.0f, 0.3f, 1.0f, 0.0f, 0.25f, 1.0f, 0.4f, 0.3f});
    // The closed lid dulls the treble, less than a modern grand's heavy one.
    d.lidCurve = pointCurve({6.2f, 7.6f, 8.99f, 9.9f}, {0.0f, -3.0f, -7.0f, -10.0f});
    // The player's ears 0.4 m in front of the keys, over middle C.
    setPlayersEars(d, 0.36f, 0.48f, 0.60f, -0.40f);
    // No duplex scale: the strings end at the bridge, the rest of the
    // strings behind it muted with cloth.
    d.instrumentExtras.duplexInputGain = 0.0f;
    // Levels at keys 21-108 (the ends held over F1-F7), set on the peaks of
    // rendered notes at velocity 80 against the grand: a lighter
    // instrument, quieter than a modern grand (about 6 dB), whose bass is
    // a little thin.
    setPianoLevels(d, {-16.0f, -16.0f, -17.0f, -15.5f, -13.0f, -11.0f, -13.0f, -13.0f}, -1.0f);
}

}  // namespace qndl::instruments::fortepiano
