// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/stages/lfo.h"

#include "bas/notices.h"

#include <cmath>

namespace qndl {

namespace {
// Evaluates one LFO period piecewise from the phase; shapeAt wraps the offset phase before shape
// reads it.
inline constexpr const char* kAssertSource = "lfo";
constexpr float kPi = 3.14159265358979f;
}  // namespace

float fractionalPart(float x) noexcept {
    const float f = x - std::floor(x);
    // For a tiny negative x the difference rounds to 1.0, which has to become 0.
    return f < 1.0f ? f : 0.0f;
}

float Lfo::shape(float w) const noexcept {
    const float a = plateau_;
    const float br = ramp_;
    // With A 0.1 and Br 0.4 the rise ends at 0.5 and the fall starts at 0.6.
    if (w < a) return 0.0f;
    if (w < a + br) return 1.0f + std::sin(((w - a) / br - 0.5f) * kPi);
    if (w < 2.0f * a + br) return 2.0f;
    return 1.0f - std::sin(((w - 2.0f * a - br) / br - 0.5f) * kPi);
}

float Lfo::shapeAt(float phase) const noexcept {
    QNDL_SPEC_ASSERT(kAssertSource, 38, phaseOffset_ >= 0.0f);
    return shape(fractionalPart(phaseOffset_ + phase));
}

}  // namespace qndl
