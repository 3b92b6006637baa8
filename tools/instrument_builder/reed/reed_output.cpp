// SPDX-License-Identifier: GPL-3.0-or-later
// The reed piano's speaker as the radiating board ("Room mic"), its line
// out and its output levels.
#include "tools/instrument_builder/reed/reed_instrument.h"

namespace qndl::instruments::reed {

void setReedSpeakerAndOutput(InstrumentData& d) {
    // The board is the front panel of the case with its speaker under the
    // keys: 0.6 m along the keyboard and 0.3 m high, 0.6 m from the wall,
    // the speaker's centre 0.6 m above the floor.
    setSpeakerAndLineOut(d, {0.6f, 0.3f, 0.6f, 0.6f});
    // Levels along the keyboard: even; a held chord on the line out about
    // as loud as the tine piano's.
    setElectricLevels(d, {-6.0f, -6.0f, -6.0f, -6.0f, -6.0f, -6.0f, -6.0f, -6.0f}, -9.0f);
}

}  // namespace qndl::instruments::reed
