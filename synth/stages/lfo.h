// SPDX-License-Identifier: GPL-3.0-or-later
// One channel of the modulation LFO (`Lfo`) shared by the wah and the
// tremolo: a low plateau, a half-sine rise, a high plateau and a half-sine
// fall over one period of phase 0..1.
//
// Units: phases in periods (0..1); the shape runs from 0 to 2. Plateau A
// and ramp Br satisfy A + Br = 0.5.
//
// Threads: audio (no lock, no allocation)
//
// Failure: a negative phase offset is a broken invariant ("lfo" 38).
//
//     Lfo lfo;  lfo.setShape(0.0f, 0.5f);               // 1 - cos(2 pi w)
//     lfo.depth.setTargetExponential(1.0f, 512);
//     float s = lfo.shapeAt(phase);
#pragma once

#include "dsp/param_smoother.h"

namespace qndl {

class Lfo {
public:
    // Plateau A and ramp Br of one period.
    void setShape(float plateau, float ramp) noexcept {
        plateau_ = plateau;
        ramp_ = ramp;
    }
    void setPhaseOffset(float offset) noexcept { phaseOffset_ = offset; }
    float phaseOffset() const noexcept { return phaseOffset_; }

    // The shape at w in [0, 1).
    float shape(float w) const noexcept;
    // The shape at frac(phase offset + phase).
    float shapeAt(float phase) const noexcept;

    ParamSmoother depth;

private:
    float plateau_ = 0.0f;
    float ramp_ = 0.5f;
    float phaseOffset_ = 0.0f;
};

// The fractional part x - floor(x), in [0, 1).
float fractionalPart(float x) noexcept;

}  // namespace qndl
