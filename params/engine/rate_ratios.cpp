// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/engine/rate_ratios.h"

#include "bas/notices.h"
#include "params/engine/engine_settings.h"

#include <cmath>

namespace qndl {
namespace {

// Reduces a pair of sample rates to the index of the closest supported ratio, and turns an index
// back into the two whole-number parts of that ratio. Both tables are read at the same index, so
// they must stay the same length as kCount.
constexpr const char* kAssertSource = "maraq.cc";

constexpr int kHostParts[] = {1, 3, 2, 3, 4, 5};
constexpr int kEngineParts[] = {1, 2, 1, 1, 1, 1};
constexpr int kCount = 6;

}  // namespace

int rateRatioCount() { return kCount; }

int rateRatioHostPart(int index) {
    // The unsigned cast turns a negative index into a huge one, so a single comparison covers both
    // ends.
    QNDL_SPEC_ASSERT(kAssertSource, 500, static_cast<unsigned>(index) < static_cast<unsigned>(kCount));
    return kHostParts[index];
}

int rateRatioEnginePart(int index) {
    QNDL_SPEC_ASSERT(kAssertSource, 504, static_cast<unsigned>(index) < static_cast<unsigned>(kCount));
    return kEngineParts[index];
}

int nearestRateRatio(float hostRate, float engineRate) {
    // 96000 / 44100 is about 2.18, which is nearest to 2:1 and gives index 2.
    const float wanted = hostRate / engineRate;
    int best = 0;
    float bestDistance = 10.0f;
    for (int i = 0; i < kCount; ++i) {
        const float ratio = static_cast<float>(kHostParts[i]) / static_cast<float>(kEngineParts[i]);
        const float distance = std::fabs(ratio - wanted);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

int rateRatioIndex(const EngineSettings& settings) {
    return nearestRateRatio(settings.hostSampleRate, static_cast<float>(settings.requestedEngineRate));
}

// The qndl:: prefix is needed: without it the name would find this member and recurse forever.
int EngineSettings::rateRatioIndex(const EngineSettings& settings) { return qndl::rateRatioIndex(settings); }

}  // namespace qndl
