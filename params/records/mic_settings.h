// SPDX-License-Identifier: GPL-3.0-or-later
// One virtual microphone of the sound-recording output mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qndl {

constexpr int kMicCount = 5;        // microphones of a preset
constexpr int kMicOutputCount = 5;  // outputs each microphone feeds
constexpr float kMicLevelOff = -60.0f;

struct MicSettings {
    int32_t enabled = 0;          // Mic Switch
    std::vector<float> position;  // x, y, z in metres
    std::vector<float> levels;    // dB per output
    std::vector<float> delays;    // seconds per output

    bool operator==(const MicSettings& other) const;
    bool operator!=(const MicSettings& other) const { return !(*this == other); }

    // The microphone of slot 0..4 in a new preset: off, at the slot's
    // position, level 0 dB to its own output for slots 0 and 1, -12 dB to
    // outputs 0 and 1 for slots 2 to 4, -60 dB elsewhere, delays 0.
    void setDefault(unsigned slot);
    // As setDefault, at position (0, 0, 0): the microphones of the oldest
    // preset layout before their positions are assigned.
    static void setLegacyDefault(MicSettings& mic, unsigned slot);

    // Cuts or fills levels (with -60 dB) and delays (with 0) to n entries.
    void fitOutputs(size_t n);
};

// Position of default microphone slot 0..4 (x, y, z).
void defaultMicPosition(unsigned slot, float out[3]);

// The five microphones of a new preset.
std::vector<MicSettings> defaultMicList();

// Cuts the list to five microphones or fills it with setDefault for the
// missing slots.
void fitMicList(std::vector<MicSettings>& mics);

}  // namespace qndl
