// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/mic_settings.h"

namespace qndl {

namespace {

// Builds the default microphones and fits stored lists to the fixed slot count. Each default
// starts from a shared routing step that sizes the vectors, after which the slot's position is
// copied from this table. Lists are fitted by keeping what they hold and filling only the added
// slots.
const float kDefaultMicPositions[kMicCount][3] = {
    {0.44f, -0.9f, 1.4f}, {0.62f, -0.9f, 1.4f}, {1.92f, -0.84f, 0.92f}, {-0.7f, 0.38f, 0.88f},
    {1.54f, 0.84f, 1.76f},
};

// Off, levels and delays of the slot's default routing, at (0, 0, 0).
void setRouting(MicSettings& mic, unsigned slot) {
    mic.enabled = 0;
    mic.position.assign(3, 0.0f);
    mic.levels.assign(kMicOutputCount, kMicLevelOff);
    mic.delays.assign(kMicOutputCount, 0.0f);
    // Slots 0 and 1 each feed the output of their own number at level 0; later slots feed outputs
    // 0 and 1 at -12. Other outputs stay off.
    for (unsigned j = 0; j < static_cast<unsigned>(kMicOutputCount); ++j) {
        if (slot < 2 && j == slot)
            mic.levels[j] = 0.0f;
        else if (slot >= 2 && j < 2)
            mic.levels[j] = -12.0f;
    }
}

}  // namespace

bool MicSettings::operator==(const MicSettings& other) const {
    return enabled == other.enabled && position == other.position && levels == other.levels &&
           delays == other.delays;
}

void MicSettings::setDefault(unsigned slot) {
    // Must come first: it gives position the three elements that defaultMicPosition() writes
    // through the raw pointer.
    setRouting(*this, slot);
    defaultMicPosition(slot, position.data());
}

void MicSettings::setLegacyDefault(MicSettings& mic, unsigned slot) {
    // Leaves the position at the origin, unlike setDefault().
    setRouting(mic, slot);
}

void MicSettings::fitOutputs(size_t n) {
    // Existing outputs keep their values, added ones start off without delay, and surplus ones are
    // dropped.
    levels.resize(n, kMicLevelOff);
    delays.resize(n, 0.0f);
}

void defaultMicPosition(unsigned slot, float out[3]) {
    // A slot outside the table falls back to the position of slot 0.
    const unsigned s = slot < static_cast<unsigned>(kMicCount) ? slot : 0;
    for (int c = 0; c < 3; ++c)
        out[c] = kDefaultMicPositions[s][c];
}

std::vector<MicSettings> defaultMicList() {
    std::vector<MicSettings> mics(kMicCount);
    for (unsigned i = 0; i < mics.size(); ++i)
        mics[i].setDefault(i);
    return mics;
}

void fitMicList(std::vector<MicSettings>& mics) {
    const size_t had = mics.size();
    mics.resize(kMicCount);
    // Starts at the old size, so stored entries stay untouched; a longer list is cut and the loop
    // does nothing.
    for (size_t i = had; i < mics.size(); ++i)
        mics[i].setDefault(static_cast<unsigned>(i));
}

}  // namespace qndl
