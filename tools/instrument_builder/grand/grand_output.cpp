// SPDX-License-Identifier: GPL-3.0-or-later
// The soundboard as a radiator, the lid, the listening positions and the
// output levels (the body resonance and the room are every piano's).
#include "tools/instrument_builder/grand/grand_instrument.h"
#include "tools/instrument_builder/shared/instrument_curves.h"
#include "tools/instrument_builder/shared/piano_parts.h"

namespace qndl::instruments::grand {

void setBoardMicrophonesAndRoom(InstrumentData& d) {
    // One board. Axes: x along the keyboard from A0, y from the keys to
    // the tail, z above the floor. The board of a 2.7 m grand spans about
    // 1.45 m along the keyboard and 2.2 m towards the tail, 0.72 m above
    // the floor; the hammers strike 0.1 m behind the key line.
    InstrumentData::resetSubModels(d.subModels);
    InstrumentSubModel& b = d.subModels[0];
    b.scalar1 = 2.2f;
    b.scalar2 = 1.45f;
    b.scalar3 = 0.72f;
    b.scalar4 = 0.1f;
    b.scalar5 = 50.0f;  // lid on its long stick
    b.vector1 = {0.72f, 1.0f, 0.72f};
    // A 2 x 3 grid; the cell at the tail's treble side lies outside the
    // bent side of the case.
    b.integer2 = 2;
    b.vector7 = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    setBoardPathKinds(b);
    // Gains of the direct, lid and floor paths over the Lid Position. The
    // lid is a finite board reflecting part of what its mirror plane would:
    // at full strength its reflection, a quarter of a millisecond behind
    // the direct sound at the player's ears, cut a 10 dB notch near 2 kHz.
    // As the lid comes down, the points where it would reflect towards the
    // player move forward past its front edge, and at Lid Position 0.77
    // the left ear rises above its plane: the reflection fades out by 0.8
    // rather than vanishing there at once.
    b.curve5.setFloatPoints({0.0f, 0.8f, 1.0f}, {1.0f, 0.0f, 0.3f, 1.0f, 0.0f, 0.3f, 1.0f, 0.5f, 0.3f});

    // The lid closed dulls the treble: dB over ln(frequency), weighted by
    // how far the lid is from open.
    d.lidCurve = pointCurve({6.2f, 7.6f, 8.99f, 9.9f}, {0.0f, -4.0f, -10.0f, -14.0f});

    // Listening positions: the player's ears 0.45 m in front of the keys.
    setPlayersEars(d, 0.60f, 0.72f, 0.84f, -0.45f);

    // Levels: the engine normalises each note's modes, so the volume curve
    // carries the loudness along the keyboard: the bass a little above the
    // middle, the top octaves falling away as on real grands (levelled on
    // the peaks of rendered notes at velocity 80 heard at the player's
    // position, whose paths favour the middle of the board). It also
    // carries 28 dB of the 52 the modes are normalised down by, the output
    // offset the other 24 (mode_levels.h).
    // The output offset, -1 dB past that lift, sets the whole instrument
    // where a recorded concert grand sits, as loud as the output limiter's
    // soft knee allows: a pedalled fortissimo chord of ten keys peaks near
    // -7 dBFS with the limiter idle (its knee takes a quarter of a dB
    // there), mezzo-forte notes around -30 dBFS. It was -6.7 dB while the
    // pedal's body wash added 13-17 dB to every pedalled note.
    setPianoLevels(d, {-12.0f, -14.0f, -16.0f, -14.5f, -12.0f, -9.5f, -12.5f, -15.0f}, -1.0f);
}

}  // namespace qndl::instruments::grand
