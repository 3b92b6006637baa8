// SPDX-License-Identifier: GPL-3.0-or-later
// The reed piano's speaker as the radiating board ("Room mic"), its line
// out and its output levels.
#include "tools/instrument_builder/reed/reed_instrument.h"
#include "tools/instrument_builder/shared/instrument_curves.h"
#include "tools/instrument_builder/shared/line_out_paths.h"
#include "tools/instrument_builder/shared/piano_parts.h"

namespace qndl::instruments::reed {

void setReedSpeakerAndOutput(InstrumentData& d) {
    // The board is the front panel of the case with its speaker: a
    // vertical baffle (orientation 1) of 0.6 m along the keyboard and
    // 0.3 m high, 0.45 m above the floor under the keys, 0.6 m from the
    // wall; the speaker's centre 0.6 m above the floor.
    InstrumentData::resetSubModels(d.subModels);
    InstrumentSubModel& b = d.subModels[0];
    b.integer1 = 1;
    b.scalar1 = 0.3f;
    b.scalar2 = 0.6f;
    b.scalar3 = 0.6f;
    b.scalar4 = 0.6f;
    b.scalar5 = 10.0f;
    b.vector1 = {0.3f, 0.6f, 0.6f};
    b.integer2 = 2;
    b.vector7 = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    setBoardPathKinds(b);
    b.curve5.setFloatPoints({0.0f, 0.5f, 1.0f}, {1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f});
    // No lid.
    d.lidCurve = pointCurve({6.2f, 9.9f}, {0.0f, 0.0f});
    setLineOutPaths(d);
    // Levels along the keyboard: even; a held chord on the line out about
    // as loud as the tine piano's.
    setElectricLevels(d, {-6.0f, -6.0f, -6.0f, -6.0f, -6.0f, -6.0f, -6.0f, -6.0f}, -9.0f);
}

}  // namespace qndl::instruments::reed
