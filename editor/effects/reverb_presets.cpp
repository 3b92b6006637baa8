// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/effects/reverb_presets.h"

#include <cmath>

namespace qndl {

// Holds the constant table of room presets and finds the entry matching given settings. The table
// stores weight as a factor while the parameter is in dB, so both applying and matching go through
// this conversion: 0.5 gives about -6.02 dB, 1.0 gives 0 dB. Menu answers index the table by
// position, so its order is the menu's order.
float ReverbPreset::weightDb() const { return static_cast<float>(20.0 * std::log10(static_cast<double>(weight))); }

const std::array<ReverbPreset, 12>& reverbPresets() {
    static const std::array<ReverbPreset, 12> presets = {{
        {0.3f, 0.9f, 15.0f, "chamber - player"},
        {0.5f, 0.9f, 15.0f, "chamber - orchestra"},
        {1.0f, 0.9f, 15.0f, "chamber - audience"},
        {0.3f, 1.2f, 18.0f, "auditorium - player"},
        {0.5f, 1.2f, 18.0f, "auditorium - orchestra"},
        {1.0f, 1.2f, 18.0f, "auditorium - audience"},
        {0.3f, 1.5f, 24.0f, "concert - player"},
        {0.5f, 1.5f, 24.0f, "concert - orchestra"},
        {1.0f, 1.5f, 24.0f, "concert - audience"},
        {0.3f, 1.8f, 30.0f, "hall - player"},
        {0.5f, 1.8f, 30.0f, "hall - orchestra"},
        {1.0f, 1.8f, 30.0f, "hall - audience"},
    }};
    return presets;
}

// No two presets share all three values, so at most one matches: 1.2, 18 and 0 dB give "auditorium
// - audience".
std::string reverbPresetLabel(float duration, float roomDimensions, float weightDb) {
    constexpr float kTolerance = 0.0001f;
    std::string label = "Presets";
    for (const ReverbPreset& preset : reverbPresets())
        if (std::fabs(preset.duration - duration) < kTolerance &&
            std::fabs(preset.roomDimensions - roomDimensions) < kTolerance &&
            std::fabs(preset.weightDb() - weightDb) < kTolerance)
            label = preset.name;
    return label;
}

}  // namespace qndl
