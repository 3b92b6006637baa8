// SPDX-License-Identifier: GPL-3.0-or-later
// A value that glides to a target over a number of steps, linearly or
// geometrically. A smoother with no steps left is steady.
//
// Threads: audio (no lock, no allocation).
#pragma once

#include <cstdint>

namespace qndl {

class ParamSmoother {
public:
    ParamSmoother() noexcept = default;
    explicit ParamSmoother(float value) noexcept : current_(value), target_(value) {}

    // Glides linearly to target over n steps; n == 0 jumps at once.
    void setTargetLinear(float target, uint32_t n) noexcept;
    // Glides geometrically to target over n steps, with both ends taken at
    // a magnitude of at least 1e-6. Jumps at once when n is 0, when the
    // signs of the current value and the target differ, or when they lie
    // less than 1e-6 apart.
    void setTargetExponential(float target, uint32_t n) noexcept;
    // Makes value the current value and the target, steady.
    void setValue(float value) noexcept;
    void jumpToTarget() noexcept { setValue(target_); }

    // Return the current value, then take one step (the last step lands on
    // the target exactly).
    float nextLinear() noexcept;
    float nextExponential() noexcept;
    void advanceExponential() noexcept;
    // Takes the step of the glide last set (linear or geometric).
    float next() noexcept { return geometric_ ? nextExponential() : nextLinear(); }
    // Takes n steps of the glide last set at once.
    void advance(uint32_t n) noexcept;

    float current() const noexcept { return current_; }
    float target() const noexcept { return target_; }
    float step() const noexcept { return step_; }
    uint32_t stepsLeft() const noexcept { return stepsLeft_; }
    bool isSteady() const noexcept { return stepsLeft_ == 0; }

private:
    float current_ = 0.0f;
    float target_ = 0.0f;
    float step_ = 0.0f;       // increment (linear) or ratio (geometric)
    uint32_t stepsLeft_ = 0;
    bool geometric_ = false;
};

}  // namespace qndl
