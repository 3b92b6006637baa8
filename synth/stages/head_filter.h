// SPDX-License-Identifier: GPL-3.0-or-later
// The binaural head filter (`HeadFilter`): in the binaural output mode each
// ear gets a level change and a first-order low shelf whose amounts follow
// the angle between the ears' axis and the direction of the instrument.
//
// Units: angles in radians (the instrument's reference angle in degrees),
// levels in dB, the shelf corner in Hz.
//
// Threads: message, model-update (configure); audio (no lock, no allocation)
//
// Failure: a binaural set without exactly two output sources is a broken
// invariant ("hfltr" 11); so is an instrument without a sub-model ("marap"
// 1091) or a set that is not prepared ("marap" 1072).
//
//     HeadFilter head;  head.configure(HeadFilterConfig::fromParams(set));
//     head.process(bus);                               // both ears, in place
//     head.isActive();                                 // binaural mode only
#pragma once

namespace qndl {

class Param;
class SampleChunk;

struct HeadFilterConfig {
    bool active = false;              // "Output Mode" 4
    float headAngle = 0.0f;           // theta0, radians
    float referenceAngleDeg = 40.0f;  // instrument values
    float levelFactorDb = 1.0f;
    float shelfFactorDb = 6.0f;
    float shelfFrequency = 2400.0f;
    float angleWarp = 0.45f;
    float engineRate = 48000.0f;

    static HeadFilterConfig fromParams(const Param& set);
};

class HeadFilter {
public:
    // The angle between the ears' axis and the direction from their
    // midpoint to the centre of the first board; 0 at the board centre.
    static float headAngle(const Param& set);

    // Keeps the states of a section whose coefficients stay the same.
    void configure(const HeadFilterConfig& config);
    void process(SampleChunk& bus) noexcept;
    // Silence in both sections' states (the coefficients stay).
    void reset() noexcept;

    bool isActive() const noexcept { return active_; }
    struct Section {
        float b1 = 0.0f, b0 = 1.0f, a1 = 0.0f;
        float y1 = 0.0f, x1 = 0.0f;
    };
    const Section& section(int i) const noexcept { return sections_[i & 1]; }

private:
    bool active_ = false;
    Section sections_[2];
};

}  // namespace qndl
