// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/stages/tremolo.h"

#include "bas/notices.h"
#include "dsp/sample_chunk.h"
#include "params/engine/param_set.h"
#include "params/records/instrument_data.h"
#include "params/records/interpolated_data.h"
#include "params/records/user_values.h"

#include <algorithm>
#include <cmath>

namespace qndl {

namespace {
// Scales every channel of a bus by its own LFO, all of them reading one running phase and set
// apart by per-channel offsets. Settings gathered from the parameters become glide targets, a wave
// shape and offsets in configure, and process steps those glides frame by frame. configure also
// sizes the LFO list, so it has to run again whenever the bus changes its channel count.
inline constexpr const char* kAssertSource = "tremolo_effect";
constexpr int kSyncIndexCount = 25;
constexpr float kLowestTempo = 1.0f;
constexpr float kHighestTempo = 1000.0f;
}  // namespace

TremoloSettings TremoloSettings::fromParams(const Param& set, const std::vector<float>& outputDelays) {
    TremoloSettings s;
    const UserValues& user = set.userValues();
    s.on = user.tremoloSwitch != 0;
    s.rate = user.tremoloRate;
    s.depthDb = user.tremoloDepth;
    s.mono = user.tremoloMonoSwitch != 0;
    s.sync = user.tremoloSync;
    s.outputMode = user.outputMode;
    // Without instrument data the shape stays 0 and the phase list empty, which configure replaces
    // with a default list.
    if (const InstrumentData* data = set.instrumentData()) {
        s.shape = data->instrumentExtras.tremoloShape;
        s.phases = data->tremoloPhases;
    }
    s.outputDelays = outputDelays;
    s.engineRate = set.engineSampleRate();
    s.channels = static_cast<int>(set.outputSources().size());
    return s;
}

// Each group of three indices doubles the speed of the one before. Index 14 gives k = 4 and r = 1,
// so 16/16 * 1 = 1 cycle per beat; outside 1..24 the result is 0.
float TremoloEffect::cyclesPerBeat(int i) noexcept {
    if (i < 1 || i >= kSyncIndexCount) return 0.0f;
    const int k = (i - 1) / 3;
    const int r = (i - 1) % 3;
    static constexpr float kTriplet[3] = {1.5f, 1.0f, 2.0f / 3.0f};
    return static_cast<float>(1 << k) / 16.0f * kTriplet[r];
}

void TremoloEffect::configure(const TremoloSettings& s) {
    // 1. Rate and sync.
    sampleTime_ = 1.0f / s.engineRate;
    sync_ = s.sync >= 0 && s.sync < kSyncIndexCount ? s.sync : 0;
    // Under tempo lock the rate target belongs to process, so it is left alone here.
    if (sync_ == 0) rate_.setTargetLinear(s.rate, 100);
    // 2. Shape, 3. depth.
    const float plateau = std::min(2.0f * s.shape, 0.5f);
    const float ramp = 0.5f - plateau;
    // 6 dB gives 1 - 10^-0.3, about 0.5. Switching off only sets the target to 0, so the effect
    // fades out.
    const float depth = s.on && s.depthDb > 0.01f ? 1.0f - std::pow(10.0f, -s.depthDb * 0.05f) : 0.0f;
    // 4. One LFO per output source; new ones start at depth 0.
    const size_t count = static_cast<size_t>(std::max(s.channels, 0));
    const size_t old = lfos_.size();
    lfos_.resize(count);
    for (size_t j = old; j < count; ++j) lfos_[j].depth.setValue(0.0f);
    // 5. Phase list and its curve.
    std::vector<float> list = s.phases;
    bool mono = s.mono;
    // An empty list passes this test too, so from here on n is at least 1 and list[0] exists.
    if (std::all_of(list.begin(), list.end(), [](float v) { return v == 0.0f; })) {
        if (mono)
            list = {0.0f};
        else
            list = {0.0f, 0.5f};
    }
    InterpolatedData curve;
    const size_t n = list.size();
    std::vector<float> keys, values;
    for (size_t i = 0; i < n; ++i) {
        keys.push_back(static_cast<float>(i) / static_cast<float>(n));
        values.push_back(list[i]);
    }
    // The closing point is the first phase one period later, so outputs past the last entry head
    // towards the start of the cycle; fractionalPart wraps the result.
    keys.push_back(1.0f);
    values.push_back(list[0] + 1.0f);
    curve.setFloatPoints(keys, values);
    // 6. Per output: offset, shape and depth.
    const bool delayed = s.outputMode == 3 || s.outputMode == 4;
    for (size_t j = 0; j < count; ++j) {
        float offset = 0.0f;
        if (!mono) offset = fractionalPart(curve.evaluate(static_cast<float>(j) / static_cast<float>(count)));
        // A delay of 0.05 s at 5 Hz shifts the phase by 0.25 period.
        if (delayed && j < s.outputDelays.size()) offset += fractionalPart(s.rate * s.outputDelays[j]);
        Lfo& lfo = lfos_[j];
        lfo.setShape(plateau, ramp);
        lfo.setPhaseOffset(offset);
        lfo.depth.setTargetExponential(depth, 512);
    }
}

// A depth still gliding counts as active, otherwise a fade-out would be cut short.
bool TremoloEffect::isActive() const noexcept {
    for (const Lfo& lfo : lfos_)
        if (!lfo.depth.isSteady() || lfo.depth.current() != 0.0f) return true;
    return false;
}

void TremoloEffect::process(SampleChunk& bus, float hostTempo) noexcept {
    // 1. Nothing while every depth rests at 0.
    if (!isActive()) return;
    QNDL_SPEC_ASSERT(kAssertSource, 36, static_cast<size_t>(bus.channels()) == lfos_.size());
    // 2. Tempo lock.
    if (sync_ >= 1) {
        // clamp would let a NaN through, hence the separate test. 120 beats per minute at index 14
        // give 2 Hz.
        const float tempo = std::isfinite(hostTempo) ? std::clamp(hostTempo, kLowestTempo, kHighestTempo) : kLowestTempo;
        const float target = cyclesPerBeat(sync_) * tempo / 60.0f;
        // Setting an unchanged target every block would keep restarting the glide.
        if (target != rate_.target()) rate_.setTargetLinear(target, 1000);
    }
    // 3. Per frame, per channel.
    const int channels = bus.channels();
    for (int f = 0; f < bus.frames(); ++f) {
        for (int c = 0; c < channels; ++c) {
            Lfo& lfo = lfos_[static_cast<size_t>(c)];
            const float s = lfo.depth.nextExponential();
            if (s != 0.0f) bus.at(c, f) *= 1.0f - lfo.shapeAt(phase_) * s * 0.5f;
        }
        // Stepped after the channel loop, so all channels of a frame read the same phase.
        phase_ += sampleTime_ * rate_.nextLinear();
    }
    // 4. Phase kept within one period between blocks.
    phase_ = fractionalPart(phase_);
}

}  // namespace qndl
