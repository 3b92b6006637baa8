// SPDX-License-Identifier: GPL-3.0-or-later
// The UI manager's short records of what the engine has been doing, for the
// windows that show recent history: the latest received MIDI events
// (`LatestMidiEvents`: the last 100, oldest first) and the ring of
// per-period CPU-load extremes (`CpuLoadHistory`: 256 slots). Both are fed
// by the processor's 10 ms timer through the UI manager.
//
// A batch of 100 events or more replaces the list by that batch alone, so
// the list may then hold more than 100 until the next batch.
//
// One ring slot is completed for each collection whose engine clock is
// newer than the previous one's; collections between only fold their
// measurements into the slot under way. Loads are fractions of real time.
//
// Threads: message (or, during an offline render, the audio thread under
// JUCE's message-manager lock); collect takes level 3 of the editor-side Aup
//
//     CpuLoadHistory history;
//     history.collect(editorAup);   // after each parameter sync
//     float peak = history.maxima()[history.writeIndex() - 1];
#pragma once

#include "editor/param_hub.h"

#include <cstdint>
#include <vector>

namespace qndl {

class Aup;

class LatestMidiEvents {
public:
    static constexpr std::size_t kKept = 100;

    // Drops the oldest events so that the batch fits in 100, then appends it.
    void add(const std::vector<TimedMidiMsg>& batch);
    const std::vector<TimedMidiMsg>& events() const { return events_; }

private:
    std::vector<TimedMidiMsg> events_;
};

class CpuLoadHistory {
public:
    static constexpr int32_t kSlots = 256;

    CpuLoadHistory();

    // Reads and clears the load figures of the Aup's engine status (level 3
    // locked here) and folds them in.
    void collect(Aup& editorAup);
    // The same with figures already read: count measurements stamped with
    // the engine clock time, their minimum and maximum.
    void fold(int32_t count, double time, float minimum, float maximum);

    const std::vector<float>& minima() const { return minima_; }
    const std::vector<float>& maxima() const { return maxima_; }
    // The slot written next, so also the oldest.
    int32_t writeIndex() const { return writeIndex_; }
    int32_t samplesInSlot() const { return samplesInSlot_; }

private:
    std::vector<float> minima_;
    std::vector<float> maxima_;
    int32_t writeIndex_ = 0;
    int32_t samplesInSlot_ = 0;
    float currentMin_ = 0.0f;
    float currentMax_ = 0.0f;
    double lastTime_ = 0.0;
};

}  // namespace qndl
