// SPDX-License-Identifier: GPL-3.0-or-later
// The tine piano's amplifier as the radiating board ("Room mic"), its line
// out and its output levels.
#include "tools/instrument_builder/tine/tine_instrument.h"

namespace qndl::instruments::tine {

void setTineAmplifierAndOutput(InstrumentData& d) {
    // The board is the front of the amplifier the piano stands on: 0.9 m
    // along the keyboard and 0.55 m high, its lower edge on the floor,
    // 0.3 m in front of the wall, the speakers' centre 0.3 m up.
    setSpeakerAndLineOut(d, {0.9f, 0.55f, 0.3f, 0.3f});
    // Levels along the keyboard: even (the harmonics' level falls toward
    // the top as the tines grow shorter, as on the instrument), the line
    // out's held chord some 6 dB over an upright heard from its bench.
    setElectricLevels(d, {-6.0f, -6.0f, -6.0f, -6.0f, -6.0f, -6.0f, -6.0f, -6.0f}, -12.0f);
}

}  // namespace qndl::instruments::tine
