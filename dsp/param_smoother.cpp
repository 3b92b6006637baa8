// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/param_smoother.h"

#include <cmath>

namespace qndl {

namespace {
// Moves a value to its target by a constant increment or a constant ratio. The setters work out
// the step and the number of steps once; stepping then only applies them, and the last step copies
// the target so that rounding error does not remain. geometric_ remembers the kind of glide last
// set, which the combined stepping calls follow.
constexpr float kSmallest = 1e-6f;
}  // namespace

void ParamSmoother::setValue(float value) noexcept {
    current_ = target_ = value;
    step_ = 0.0f;
    stepsLeft_ = 0;
}

void ParamSmoother::setTargetLinear(float target, uint32_t n) noexcept {
    geometric_ = false;
    if (n == 0) {
        setValue(target);
        return;
    }
    target_ = target;
    // Starts from the current value, so a new target set in mid-glide causes no jump.
    step_ = static_cast<float>((static_cast<double>(target) - current_) / n);
    stepsLeft_ = n;
}

void ParamSmoother::setTargetExponential(float target, uint32_t n) noexcept {
    geometric_ = true;
    // Zero counts as positive: a fade to or from 0 is a geometric glide.
    const bool signsDiffer = std::signbit(current_) != std::signbit(target) &&
                             current_ != 0.0f && target != 0.0f;
    // The negated comparison also sends a NaN difference to the immediate jump.
    if (n == 0 || signsDiffer || !(std::fabs(target - current_) >= kSmallest)) {
        setValue(target);
        return;
    }
    // Both ends on the side of the non-zero one, at least 1e-6 from zero.
    const bool negative = current_ != 0.0f ? current_ < 0.0f : target < 0.0f;
    const float sign = negative ? -1.0f : 1.0f;
    // A ratio cannot leave zero, so the start is lifted to 1e-6 in size. target_ keeps its exact
    // value: from 1 to 0 in two steps the ratio is 0.001, giving 1, 0.001, then 0.
    current_ = sign * std::fmax(std::fabs(current_), kSmallest);
    target_ = target;
    const double from = current_;
    const double to = sign * std::fmax(std::fabs(target), kSmallest);
    step_ = static_cast<float>(std::pow(to / from, 1.0 / n));
    stepsLeft_ = n;
}

float ParamSmoother::nextLinear() noexcept {
    const float value = current_;
    if (stepsLeft_ != 0) {
        --stepsLeft_;
        current_ = stepsLeft_ == 0 ? target_ : current_ + step_;
    }
    return value;
}

void ParamSmoother::advanceExponential() noexcept {
    if (stepsLeft_ != 0) {
        --stepsLeft_;
        current_ = stepsLeft_ == 0 ? target_ : current_ * step_;
    }
}

float ParamSmoother::nextExponential() noexcept {
    const float value = current_;
    advanceExponential();
    return value;
}

void ParamSmoother::advance(uint32_t n) noexcept {
    // Reaching or passing the end lands exactly on the target; below that, one power or product
    // replaces n single steps.
    if (n >= stepsLeft_) {
        if (stepsLeft_ != 0) setValue(target_);
        return;
    }
    if (geometric_) {
        current_ = static_cast<float>(current_ * std::pow(static_cast<double>(step_), n));
    } else {
        current_ += step_ * static_cast<float>(n);
    }
    stepsLeft_ -= n;
}

}  // namespace qndl
