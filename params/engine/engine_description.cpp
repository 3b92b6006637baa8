// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/engine/engine_description.h"

#include "bas/notices.h"
#include "params/records/instrument_data.h"
#include "params/engine/rate_ratios.h"

#include <cmath>

namespace qndl {
namespace {

constexpr const char* kAssertSource = "maraq";

constexpr float kLowestRate = 11000.0f;
constexpr int32_t kHighestRequestedRate = 192000;
constexpr float kPi = 3.14159265358979f;

}  // namespace

float Param::engineSampleRate() const {
    const EngineSettings& s = engineSettings();
    const int ratio = rateRatioIndex(s);
    // With a host part of 2 and an engine part of 1, a 96000 Hz host gives a 48000 Hz engine.
    return s.hostSampleRate * static_cast<float>(rateRatioEnginePart(ratio)) /
           static_cast<float>(rateRatioHostPart(ratio));
}

void Param::clampEngineSettings(Param& set) {
    EngineSettings& s = set.engineSettings();
    // The host rate is settled first because the engine rate tested last is derived from it.
    if (!(s.hostSampleRate >= kLowestRate)) s.hostSampleRate = kLowestRate;  // NaN too
    if (s.requestedEngineRate > kHighestRequestedRate) s.requestedEngineRate = kHighestRequestedRate;
    if (set.engineSampleRate() < kLowestRate) s.requestedEngineRate = static_cast<int32_t>(kLowestRate);
}

std::vector<float> Param::outputSourcePosition(unsigned output) const {
    const std::vector<unsigned>& sources = outputSources();
    QNDL_SPEC_ASSERT(kAssertSource, 540, output < sources.size());
    const unsigned source = sources[output];
    const UserValues& v = userValues();
    std::vector<float> position;
    // Modes 2 and 4 do not use the source index; the default covers stereo and any unknown mode.
    switch (v.outputMode) {
    case 2:
        position = data().monoPosition;
        break;
    case 3:
        QNDL_SPEC_ASSERT(kAssertSource, 548, source < v.mics.size());
        // The source is a microphone index, not the output number: with microphones 0 and 2
        // enabled, output 1 reads microphone 2.
        position = v.mics[source].position;
        break;
    case 4: {
        QNDL_SPEC_ASSERT(kAssertSource, 552, v.head.size() == 3);
        // Centimetres to metres, then half: a diameter of 18 gives 0.09.
        const float radius = v.headDiameter * 0.01f / 2.0f;
        const float angle = v.headAngle * kPi / 180.0f;
        // Output 0 sits on the negative side. At angle 0 the two points lie along x, at 90 degrees
        // along y, always at the head's own height.
        const float side = output == 0 ? -1.0f : 1.0f;
        position = {v.head[0] + side * radius * std::cos(angle),
                    v.head[1] + side * radius * std::sin(angle), v.head[2]};
        break;
    }
    default:
        position = data().stereoPositions[source < 2 ? source : 1];
        break;
    }
    QNDL_SPEC_ASSERT(kAssertSource, 563, position.size() == 3);
    return position;
}

}  // namespace qndl
