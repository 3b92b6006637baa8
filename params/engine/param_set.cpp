// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/engine/param_set.h"

#include "bas/notices.h"
#include "params/engine/engine_settings.h"
#include "params/records/instrument_data.h"
#include "params/records/user_values.h"

#include <algorithm>
#include <cmath>

namespace qndl {
namespace {

constexpr const char* kAssertSource = "marap";

constexpr int kOutputStereo = 1, kOutputMono = 2, kOutputMicrophones = 3;

// The response map of a curve over 0..1; an identity line when the curve
// cannot be evaluated.
void fillResponseMap(const InterpolatedData& curve, std::array<float, Param::kResponseMapSize>& map) {
    const bool usable = curve.isScalarCurve();
    for (int i = 0; i < Param::kResponseMapSize; ++i) {
        // The map has 129 entries, so the last one samples 128 / 127, just past 1; the clamp below
        // keeps its result in range.
        const float x = static_cast<float>(i) / 127.0f;
        const float y = usable ? curve.evaluate(x, kCurveHoldEnds) : std::min(x, 1.0f);
        // NaN is tested first because std::clamp would pass it through.
        map[static_cast<size_t>(i)] = std::isnan(y) ? 0.0f : std::clamp(y, 0.0f, 1.0f);
    }
}

// The Equalizer with its frequency keys as natural logarithms. Keys that
// have none (not above 0) are taken as 1 mHz, which keeps the keys in order.
InterpolatedData logKeyed(const InterpolatedData& eq) {
    // Works on a copy, so the user's curve keeps its own keys.
    InterpolatedData out = eq;
    if (!eq.logKeys)
        for (float& k : out.keys) k = std::log(std::max(k, 1e-3f));
    // The keys now hold the logarithms as plain numbers, so the flag must not mark them for a
    // logarithmic scale again.
    out.logKeys = false;
    return out;
}

}  // namespace

Param::Param() {
    // Gives the maps usable content before updateCaches has run.
    for (auto& map : responseMaps_) fillResponseMap(InterpolatedData(), map);
}

Param::~Param() = default;

const InstrumentData& Param::data() const {
    const InstrumentData* d = instrumentData();
    QNDL_ASSERT(d != nullptr);
    return *d;
}

const std::array<float, Param::kResponseMapSize>& Param::responseMap(int selector) const {
    QNDL_ASSERT(selector >= 0 && selector < 3);
    return responseMaps_[static_cast<size_t>(selector)];
}

const std::vector<unsigned>& Param::outputSources() const {
    // The flag decides, not the size: with every microphone off, a prepared list is legitimately
    // empty.
    QNDL_SPEC_ASSERT(kAssertSource, 1072, prepared_);
    return outputSources_;
}

// Has to run again after the output mode or a microphone switch changes, since nothing here tracks
// those.
void Param::buildOutputList() {
    const UserValues& v = userValues();
    outputSources_.clear();
    if (v.outputMode == kOutputMono) {
        outputSources_.push_back(0);
    } else if (v.outputMode == kOutputMicrophones) {
        // Keeps the original indices: microphones 0 and 2 enabled give {0, 2}.
        for (size_t m = 0; m < v.mics.size(); ++m)
            if (v.mics[m].enabled) outputSources_.push_back(static_cast<unsigned>(m));
    } else {
        // Stereo and head; an output mode that fails validation plays stereo.
        outputSources_ = {0, 1};
    }
    prepared_ = true;
}

void Param::updateCaches() {
    QNDL_ASSERT(prepared_);
    // Resets to the unrestricted range first, so limits from an earlier instrument do not survive.
    lowestNote_ = -1;
    highestNote_ = 127;
    if (const InstrumentData* d = instrumentData()) {
        // An explicit range wins over the string counts.
        if (d->noteRange.size() >= 2) {
            lowestNote_ = std::clamp(d->noteRange[0], -1, 127);
            highestNote_ = std::clamp(d->noteRange[1], -1, 127);
        } else {
            const auto& counts = d->noteStringCounts.stringCounts;
            auto first = std::find_if(counts.begin(), counts.end(), [](int32_t c) { return c > 0; });
            // With no positive count the unrestricted range stays.
            if (first != counts.end()) {
                auto last = std::find_if(counts.rbegin(), counts.rend(), [](int32_t c) { return c > 0; });
                lowestNote_ = std::min(127, static_cast<int>(first - counts.begin()));
                // Turns the reverse iterator into an index: if the last strung note is 108, rend -
                // last is 109, less 1 is 108.
                highestNote_ = std::min(127, static_cast<int>(counts.rend() - last) - 1);
            }
        }
    }
    const UserValues& v = userValues();
    fillResponseMap(v.velocity, responseMaps_[kVelocityMap]);
    fillResponseMap(v.noteOffVelocity, responseMaps_[kNoteOffVelocityMap]);
    fillResponseMap(v.sustainVelocity, responseMaps_[kSustainVelocityMap]);
    logEqualizer_ = logKeyed(v.equalizer);
}

void Param::check(const Param& set, const char* sourceName) {
    // The guard words are checked before UserValues::check, so damaged memory is caught before the
    // contents are judged. A set without instrument data skips that part.
    set.firstGuard_.check();
    set.lastGuard_.check();
    if (const InstrumentData* d = set.instrumentData()) {
        d->firstGuard.check();
        d->lastGuard.check();
    }
    const UserValues& v = set.userValues();
    v.firstGuard.check();
    v.lastGuard.check();
    UserValues::check(v, sourceName);
}

}  // namespace qndl
