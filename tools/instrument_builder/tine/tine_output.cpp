// SPDX-License-Identifier: GPL-3.0-or-later
// The tine piano's amplifier as the radiating board ("Room mic"), its line
// out and its output levels.
#include "tools/instrument_builder/shared/instrument_curves.h"
#include "tools/instrument_builder/shared/line_out_paths.h"
#include "tools/instrument_builder/shared/piano_parts.h"
#include "tools/instrument_builder/tine/tine_instrument.h"

namespace qndl::instruments::tine {

void setTineAmplifierAndOutput(InstrumentData& d) {
    // The board is the front of the amplifier the piano stands on: a
    // vertical baffle (orientation 1, as an upright's board) of 0.9 m along
    // the keyboard and 0.55 m high, its lower edge on the floor, 0.3 m in
    // front of the wall; the speakers' centre 0.3 m above the floor.
    InstrumentData::resetSubModels(d.subModels);
    InstrumentSubModel& b = d.subModels[0];
    b.integer1 = 1;
    b.scalar1 = 0.55f;
    b.scalar2 = 0.9f;
    b.scalar3 = 0.3f;
    b.scalar4 = 0.3f;
    b.scalar5 = 10.0f;
    b.vector1 = {0.45f, 0.3f, 0.3f};
    b.integer2 = 2;
    b.vector7 = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    setBoardPathKinds(b);
    b.curve5.setFloatPoints({0.0f, 0.5f, 1.0f}, {1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f});
    // No lid.
    d.lidCurve = pointCurve({6.2f, 9.9f}, {0.0f, 0.0f});
    setLineOutPaths(d);
    // Levels along the keyboard: even (the harmonics' level falls toward
    // the top as the tines grow shorter, as on the instrument), the line
    // out's held chord some 6 dB over an upright heard from its bench.
    setElectricLevels(d, {-6.0f, -6.0f, -6.0f, -6.0f, -6.0f, -6.0f, -6.0f, -6.0f}, -12.0f);
}

}  // namespace qndl::instruments::tine
