// SPDX-License-Identifier: GPL-3.0-or-later
// The upright's vertical soundboard as a radiator, its listening positions
// and its output levels.
#include "tools/instrument_builder/shared/instrument_curves.h"
#include "tools/instrument_builder/shared/piano_parts.h"
#include "tools/instrument_builder/upright/upright_instrument.h"

namespace qndl::instruments::upright {

void setUprightBoardAndOutput(InstrumentData& d) {
    // One vertical board (orientation 1: the engine reads a position
    // (x, y, z) of the room as (x, z, -y) of the board). Room axes: x
    // along the keyboard from A0, y from the wall behind the piano towards
    // the player (negative in front of it), z above the floor. The board
    // of a 1.25 m upright spans 1.42 m along the keyboard and 1.1 m from
    // the floor up, 0.2 m in front of the wall; the hammers strike the
    // strings about 1.0 m above the floor. The wall behind is the
    // reflecting plane (the grand's floor).
    InstrumentData::resetSubModels(d.subModels);
    InstrumentSubModel& b = d.subModels[0];
    b.integer1 = 1;
    b.scalar1 = 1.1f;    // board height (its width, along the room's z)
    b.scalar2 = 1.42f;   // along the keyboard
    b.scalar3 = 0.2f;    // its distance from the wall
    b.scalar4 = 1.0f;    // the strike line's height
    b.scalar5 = 10.0f;   // the top lid barely opens
    b.vector1 = {0.71f, 0.6f, 0.2f};
    // A 2 x 3 grid over the whole rectangular board.
    b.integer2 = 2;
    b.vector7 = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    setBoardPathKinds(b);
    // No lid path (the sound leaves through the case's open back and its
    // front panels); the wall's reflection arrives 1.6 ms late at the
    // player, about half as strong.
    b.curve5.setFloatPoints({0.0f, 0.5f, 1.0f}, {1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f});

    // The front panel and the closed top dull the treble a little; the
    // Lid Position opens the top.
    d.lidCurve = pointCurve({6.2f, 7.6f, 8.99f, 9.9f}, {0.0f, -1.5f, -4.0f, -6.0f});

    // Listening positions: the player's ears 0.85 m in front of the board
    // (the case, the keys and the bench between).
    setPlayersEars(d, 0.59f, 0.71f, 0.83f, -1.05f);

    // Levels along the keyboard, levelled on the peaks of rendered notes at
    // velocity 80 heard at the player's position: as loud as the grand
    // from the middle up, the bass 1-2 dB under it (the smaller board
    // radiates its low range less well, and the vertical board's paths
    // to the player reach it from further off than the grand's), with the
    // same lift as every piano (mode_levels.h). The engine holds the
    // volume curve at +20 dB or less: the output offset carries 5 dB more
    // than the grand's, the curve 5 dB less.
    setPianoLevels(d, {-7.8f, -11.0f, -12.1f, -14.0f, -11.4f, -14.2f, -15.3f, -20.0f}, 4.0f);
}

}  // namespace qndl::instruments::upright
