// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/latest_midi_events.h"

#include "params/sync/all_user_params_record.h"

#include <algorithm>

namespace qndl {

// Keeps two bounded histories: a list trimmed at its front before each append, and a ring of load
// extremes gathered in a slot that closes when the engine clock advances.
void LatestMidiEvents::add(const std::vector<TimedMidiMsg>& batch) {
    const std::size_t held = events_.size();
    const std::size_t total = held + batch.size();
    if (total > kKept) {
        const std::size_t drop = total - kKept;
        // With 90 held and 30 arriving, 20 are dropped and 100 remain.
        if (drop >= held)
            events_.clear();
        else
            events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    events_.insert(events_.end(), batch.begin(), batch.end());
}

CpuLoadHistory::CpuLoadHistory() : minima_(kSlots, 0.0f), maxima_(kSlots, 0.0f) {}

void CpuLoadHistory::collect(Aup& editorAup) {
    int32_t count = 0;
    double time = 0.0;
    float minimum = 0.0f;
    float maximum = 0.0f;
    {
        // Reading and zeroing share one lock, so no measurement written under it falls between
        // them; folding needs no lock.
        AupLock lock(editorAup, aup_level::kStatus);
        EngineStatus& status = editorAup.engineStatus();
        count = status.loadSamples;
        time = status.engineClock;
        minimum = status.loadMin;
        maximum = status.loadMax;
        status.loadSamples = 0;
        status.loadMin = 0.0f;
        status.loadMax = 0.0f;
    }
    fold(count, time, minimum, maximum);
}

void CpuLoadHistory::fold(int32_t count, double time, float minimum, float maximum) {
    if (count != 0) {
        // The first figures replace the zeros, which would otherwise hold the minimum at 0.
        if (samplesInSlot_ == 0) {
            currentMin_ = minimum;
            currentMax_ = maximum;
        } else {
            currentMin_ = std::min(currentMin_, minimum);
            currentMax_ = std::max(currentMax_, maximum);
        }
    }
    samplesInSlot_ += count;
    // A slot closes even without measurements, storing zeros. A clock that steps back closes
    // nothing, but becomes the new reference.
    if (time > lastTime_) {
        const auto slot = static_cast<std::size_t>(writeIndex_);
        minima_[slot] = currentMin_;
        maxima_[slot] = currentMax_;
        writeIndex_ = (writeIndex_ + 1) % kSlots;
        samplesInSlot_ = 0;
        currentMin_ = 0.0f;
        currentMax_ = 0.0f;
    }
    lastTime_ = time;
}

}  // namespace qndl
