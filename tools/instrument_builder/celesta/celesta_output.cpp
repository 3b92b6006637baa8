// SPDX-License-Identifier: GPL-3.0-or-later
// The celesta's cabinet as a radiator, its listening positions and its
// output levels.
#include "tools/instrument_builder/celesta/celesta_instrument.h"
#include "tools/instrument_builder/shared/instrument_curves.h"
#include "tools/instrument_builder/shared/piano_parts.h"

namespace qndl::instruments::celesta {

void setCelestaCabinetAndOutput(InstrumentData& d) {
    // One vertical radiator, the front of the cabinet over the resonators
    // (orientation 1, as an upright's board: the engine reads a position
    // (x, y, z) of the room as (x, z, -y) of it). Room axes: x along the
    // keyboard from C4, y from the wall behind towards the player, z above
    // the floor. Four octaves of keys span about 0.7 m; the cabinet's
    // front is 0.85 m wide and 0.55 m tall from 0.75 m up, 0.3 m in front
    // of the wall; the hammers strike the bars about 0.95 m above the floor.
    InstrumentData::resetSubModels(d.subModels);
    InstrumentSubModel& b = d.subModels[0];
    b.integer1 = 1;
    b.scalar1 = 0.55f;  // its height (its width along the room's z)
    b.scalar2 = 0.85f;  // along the keyboard
    b.scalar3 = 0.3f;   // its distance from the wall
    b.scalar4 = 0.95f;  // the strike line's height
    b.scalar5 = 10.0f;  // the top barely opens
    b.vector1 = {0.42f, 0.5f, 0.3f};
    b.integer2 = 2;
    b.vector7 = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    setBoardPathKinds(b);
    // No lid path; the wall's reflection about half as strong.
    b.curve5.setFloatPoints({0.0f, 0.5f, 1.0f}, {1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f});
    // The cloth-backed fret of the front dulls the top a little.
    d.lidCurve = pointCurve({6.2f, 7.6f, 8.99f, 9.9f}, {0.0f, -1.0f, -2.5f, -4.0f});
    // The player's ears 0.6 m in front of the cabinet, over the middle.
    setPlayersEars(d, 0.30f, 0.42f, 0.54f, -0.9f);
    // Levels at keys 21-108 (the bass held from C4), set on a held
    // mezzo-forte chord C4-C5 against the vibraphone's (the small front
    // reaches the player 15 dB under the vibraphone's open bars at the same
    // levels) and on the first 100 ms of single notes at velocity 80, which
    // rose 12 dB from C4 to C8 at a flat curve: evened out to within about
    // 2 dB. The engine holds the volume curve at +20 dB or less, so the
    // output offset carries the rest (mode_levels.h).
    setPianoLevels(d, {-8.0f, -8.0f, -8.0f, -8.0f, -8.0f, -14.0f, -18.0f, -19.0f}, 8.0f);
}

}  // namespace qndl::instruments::celesta
