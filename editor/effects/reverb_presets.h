// SPDX-License-Identifier: GPL-3.0-or-later
// The twelve room presets of the reverb panel (`ReverbPreset`), in menu
// order: a weight as a linear amplitude factor, the Reverb Duration in
// seconds and the Room Dimensions in metres; the Reverb Weight a preset
// sets is 20 log10(weight) dB. reverbPresetLabel names the preset whose
// three values all lie within 0.0001 of the given ones, else "Presets".
//
// Threads: any (constant data)
//
//     const ReverbPreset& hall = reverbPresets()[11];   // "hall - audience"
//     std::string label = reverbPresetLabel(1.8f, 30.0f, 0.0f);
#pragma once

#include <array>
#include <string>

namespace qndl {

struct ReverbPreset {
    float weight;
    float duration;
    float roomDimensions;
    const char* name;

    // The Reverb Weight in dB, computed in double precision.
    float weightDb() const;
};

const std::array<ReverbPreset, 12>& reverbPresets();

// The presets button's text for Reverb Duration, Room Dimensions and
// Reverb Weight (dB).
std::string reverbPresetLabel(float duration, float roomDimensions, float weightDb);

}  // namespace qndl
