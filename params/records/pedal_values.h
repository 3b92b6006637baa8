// SPDX-License-Identifier: GPL-3.0-or-later
// The live pedal and pitch-bend values (level 2 of the parameter record).
#pragma once

#include <cstdint>

namespace qndl {

struct PedalValues {
    int32_t reserved = 0;  // kept for the record's layout; no meaning
    float sustainPedal = 0.0f;    // id 1
    float softPedal = 0.0f;       // id 2
    float sostenutoPedal = 0.0f;  // id 3
    float harmonicPedal = 0.0f;   // id 4
    float pitchBend = 0.0f;       // id 5

    bool operator==(const PedalValues& other) const = default;

    // The field of parameter id 1..5, null for any other id.
    float* slot(unsigned id);
    const float* slot(unsigned id) const;
};

inline float* PedalValues::slot(unsigned id) {
    switch (id) {
    case 1: return &sustainPedal;
    case 2: return &softPedal;
    case 3: return &sostenutoPedal;
    case 4: return &harmonicPedal;
    case 5: return &pitchBend;
    default: return nullptr;
    }
}

inline const float* PedalValues::slot(unsigned id) const {
    return const_cast<PedalValues*>(this)->slot(id);
}

}  // namespace qndl
