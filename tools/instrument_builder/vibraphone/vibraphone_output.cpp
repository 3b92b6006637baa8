// SPDX-License-Identifier: GPL-3.0-or-later
// The vibraphone's frame as a radiator, the listening positions and the
// output levels.
#include "tools/instrument_builder/shared/instrument_curves.h"
#include "tools/instrument_builder/shared/piano_parts.h"
#include "tools/instrument_builder/vibraphone/vibraphone_instrument.h"

namespace qndl::instruments::vibraphone {

void setVibraphoneFrameAndOutput(InstrumentData& d) {
    // One horizontal radiator, the bars and the open tube tops under them.
    // Axes as the grand's: x along the bars from F3, y from the player
    // into the instrument, z above the floor. Three octaves of bars span
    // about 1.3 m, the two rows 0.55 m deep, 0.9 m above the floor; the
    // mallets strike near the middle of the bars' width, 0.15 m in.
    InstrumentData::resetSubModels(d.subModels);
    InstrumentSubModel& b = d.subModels[0];
    b.scalar1 = 0.55f;
    b.scalar2 = 1.3f;
    b.scalar3 = 0.9f;
    b.scalar4 = 0.15f;
    b.scalar5 = 0.0f;  // no lid
    b.vector1 = {0.65f, 0.28f, 0.9f};
    b.integer2 = 2;
    b.vector7 = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    setBoardPathKinds(b);
    // No lid path whatever the Lid Position; the floor's reflection 1.8 m
    // below the player's ears, half as strong.
    b.curve5.setFloatPoints({0.0f, 0.5f, 1.0f}, {1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f});
    // Nothing covers the bars.
    d.lidCurve = pointCurve({6.2f, 9.9f}, {0.0f, 0.0f});
    // The player stands at the accidentals' side, ears over the middle.
    setPlayersEars(d, 0.53f, 0.65f, 0.77f, -0.35f);
    // Levels at keys 21-108 (F3-F6 between 48 and 96), set on the first
    // 100 ms of single notes at velocity 80 against the grand's: at a flat
    // curve they rose 11 dB from F3 to F6 (the short treble bars' modes
    // start as loud as the long ones' and the frame's paths favour them),
    // evened out to within about 3 dB, the top a little on.
    setPianoLevels(d, {-10.0f, -10.0f, -10.0f, -12.5f, -16.0f, -17.0f, -22.0f, -22.0f}, -1.0f);
}

}  // namespace qndl::instruments::vibraphone
