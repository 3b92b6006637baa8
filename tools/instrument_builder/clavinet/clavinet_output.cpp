// SPDX-License-Identifier: GPL-3.0-or-later
// The clavinet's outputs: the line output's stored paths (the pickups
// straight to the host, no listening position) and its amplifier as
// board 0, which "Room mic" hears in the room; and the levels.
#include "tools/instrument_builder/clavinet/clavinet_instrument.h"
#include "tools/instrument_builder/shared/instrument_curves.h"
#include "tools/instrument_builder/shared/piano_parts.h"

namespace qndl::instruments::clavinet {

void setClavinetOutput(InstrumentData& d) {
    // The amplifier as the one radiating board, vertical (orientation 1:
    // the engine reads a room position (x, y, z) as (x, z, -y) of the
    // board): a combo cabinet whose 0.5 m wide, 0.45 m high front stands
    // 0.3 m out from the wall, its speaker 0.25 m above the floor.
    InstrumentData::resetSubModels(d.subModels);
    InstrumentSubModel& b = d.subModels[0];
    b.integer1 = 1;
    b.scalar1 = 0.45f;
    b.scalar2 = 0.5f;
    b.scalar3 = 0.3f;
    b.scalar4 = 0.25f;
    b.scalar5 = 0.0f;  // no lid
    b.vector1 = {0.25f, 0.22f, 0.3f};
    b.integer2 = 1;
    b.vector7 = {1.0f};
    setBoardPathKinds(b);
    // The cabinet's front and the wall behind it; no lid path.
    b.curve5.setFloatPoints({0.0f, 0.5f, 1.0f}, {1.0f, 0.0f, 0.4f, 1.0f, 0.0f, 0.4f, 1.0f, 0.0f, 0.4f});
    d.lidCurve = constantCurve(0.0f);

    // Line out: no listening position, so the engine takes the stored
    // paths instead of placing a listener at the board. One path per
    // output, no delay, no echo, unit gain (the table turns the sign of
    // every other stored gain, the first included: stored -1 is +1); the
    // same key delays (none) for both outputs: the pickups are one signal.
    d.stereoPositions = {std::vector<float>{}, std::vector<float>{}};
    d.monoPosition.clear();
    b.vector3 = {0.0f};
    b.vector4 = {0.0f};
    b.vector5 = {0.0f};
    b.vector6 = {-1.0f};
    InstrumentExtras& e = d.instrumentExtras;
    e.micPathNotes = {static_cast<float>(kLowestKey), static_cast<float>(kHighestKey)};
    e.micPathFirst = {0.0f, 0.0f};
    e.micPathSecond = {0.0f, 0.0f};
    d.micDistanceShelf = {16000.0f, 1.0f};
    e.duplexInputGain = 0.0f;

    // Levels at keys 21-108 (the ends held over F1-E6): even along the
    // keyboard, the output 4 dB down so that a fortissimo chord through
    // the brightest pickup setting keeps its attacks under -1 dBFS (a held
    // chord about 5 dB over the grand's through the line output, as an
    // electric instrument's level sits over an acoustic one's).
    setPianoLevels(d, {-14.0f, -14.0f, -14.0f, -14.0f, -14.0f, -14.0f, -14.0f, -14.0f}, -4.0f);
}

}  // namespace qndl::instruments::clavinet
