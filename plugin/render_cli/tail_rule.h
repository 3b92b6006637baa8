// SPDX-License-Identifier: GPL-3.0-or-later
// Where an offline render ends: after the last MIDI event the render goes
// on until the output has stayed below -90 dBFS on every channel for 0.5 s,
// and at most a given number of seconds. The end is found to the sample,
// whatever the block size, so the length of a render does not depend on
// how it was cut into blocks. A sample that is not finite counts as loud.
//
// Units: sample positions from the start of the render; the limit in
// seconds (0 ends the render at the last event).
//
// Threads: message (the renderer runs, writes and reports on its main thread)
//
//   TailRule rule(lastEventSample, 44100.0, 8.0);
//   const int keep = rule.consume(channels, numChannels, blockStart, blockSize);
//   if (rule.finished()) { ... the render is rule.endSample() samples long }
#pragma once

#include <cstdint>

namespace qndl {

inline constexpr float kTailSilenceLevel = 3.1622777e-5f;  // -90 dBFS
inline constexpr double kTailSilenceSeconds = 0.5;

class TailRule {
public:
    TailRule(int64_t lastEventSample, double sampleRate, double maxTailSeconds) noexcept;

    // Looks at the block of `numSamples` samples that starts at sample
    // `start` (blocks follow each other without gaps) and returns how many
    // of them belong to the render: all of them until the end falls inside
    // the block, then the samples up to the end, then 0.
    int consume(const float* const* channels, int numChannels, int64_t start, int numSamples) noexcept;

    bool finished() const noexcept { return finished_; }
    // The length of the render in samples, once finished.
    int64_t endSample() const noexcept { return end_; }
    // The longest render the rule allows.
    int64_t limitSample() const noexcept { return limit_; }

private:
    int64_t lastEvent_;
    int64_t limit_;
    int64_t quietNeeded_;
    int64_t quietRun_ = 0;
    int64_t end_ = 0;
    bool finished_ = false;
};

}  // namespace qndl
