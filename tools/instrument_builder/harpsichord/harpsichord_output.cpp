// SPDX-License-Identifier: GPL-3.0-or-later
// The harpsichord's long, narrow soundboard as a radiator, its lid, the
// listening positions and the output levels.
#include "tools/instrument_builder/harpsichord/harpsichord_instrument.h"
#include "tools/instrument_builder/shared/instrument_curves.h"
#include "tools/instrument_builder/shared/piano_parts.h"

namespace qndl::instruments::harpsichord {

void setHarpsichordBoardAndOutput(InstrumentData& d) {
    // One board. Axes as the grand's: x along the keyboard from the lowest
    // key, y from the keys to the tail, z above the floor. A Flemish
    // double of 2.3 m, its five-octave keyboard about 0.8 m wide: the board
    // spans 0.85 m along the keys and 1.75 m towards the tail, 0.82 m
    // above the floor; the jacks pluck 0.12 m behind the key line.
    InstrumentData::resetSubModels(d.subModels);
    InstrumentSubModel& b = d.subModels[0];
    b.scalar1 = 1.75f;
    b.scalar2 = 0.85f;
    b.scalar3 = 0.82f;
    b.scalar4 = 0.12f;
    b.scalar5 = 45.0f;  // the lid on its stick
    b.vector1 = {0.42f, 0.8f, 0.82f};
    // A 2 x 3 grid; the narrow tail's treble cell lies outside the case.
    b.integer2 = 2;
    b.vector7 = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    setBoardPathKinds(b);
    // Direct, lid and floor paths over the Lid Position: the thin lid
    // reflects less than a piano's.
    b.curve5.setFloatPoints({0.0f, 0.8f, 1.0f}, {1.0f, 0.0f, 0.3f, 1.0f, 0.0f, 0.2f, 1.0f, 0.35f, 0.3f});
    // The closed lid dulls the treble a little.
    d.lidCurve = pointCurve({6.2f, 7.6f, 8.99f, 9.9f}, {0.0f, -2.0f, -5.0f, -8.0f});
    // The player's ears 0.4 m in front of the keys, over c'.
    setPlayersEars(d, 0.30f, 0.42f, 0.54f, -0.40f);
    // No duplex scale: the strings end at the hitch pins.
    d.instrumentExtras.duplexInputGain = 0.0f;
    // Levels at keys 21-108 (the ends held over F1-F6), set on the peaks of
    // rendered notes at velocity 80 against the grand: a quieter
    // instrument than a modern grand, even over the compass.
    setPianoLevels(d, {-16.0f, -16.0f, -16.0f, -16.0f, -16.0f, -16.0f, -16.0f, -16.0f}, -1.0f);
}

}  // namespace qndl::instruments::harpsichord
