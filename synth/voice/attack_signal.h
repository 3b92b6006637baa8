// SPDX-License-Identifier: GPL-3.0-or-later
// Attack signal (`AttackSignal`): the recorded attack of a note (two
// recordings around its pitch, weighted), scaled by velocity and soft pedal
// and shaped by up to three filters whose low-shelf gain and corner follow
// the blow's hammer slope.
//
// Units: frequencies in Hz, gains in dB where named, positions in samples
// from the note's start.
//
// Threads: audio (no lock, no allocation)
// Failure: a note without a first recording renders silence; a second
// recording longer than the first is cut to the first's length; recording
// lengths that are not whole groups of four read the zero padding of their
// buffers. Broken invariants (weights not summing to 1, more than three
// filters) are assertions.
//
//   AttackSignal attack; attack.setup(note, softPedal, velocityGain, hammerSlope);
//   attack.render(second, samplesRendered);   // each block until the recording ends
#pragma once

#include "dsp/block_biquad.h"

namespace qndl {

class SampleChunk;
struct NoteModel;
struct SampleBuffer;

class AttackSignal {
public:
    void setup(const NoteModel& model, float softPedal, float velocityGain, float hammerSlope) noexcept;
    // Makes the filters' storage present and writable (see populatePages).
    void populate(PopulateMode mode) const noexcept {
        for (const BlockBiquad& f : filters_) f.populate(mode);
    }
    // Writes the attack for the frames starting at position into out (mono).
    void render(SampleChunk& out, unsigned position) noexcept;
    // True once position is at or past the first recording's end.
    bool finishedAt(unsigned position) const noexcept;

    float gainA() const noexcept { return gainA_; }
    float gainB() const noexcept { return gainB_; }
    int filterCount() const noexcept { return filterCount_; }
    float shelfGainDb() const noexcept { return shelfDb_; }
    float shelfCorner() const noexcept { return shelfCorner_; }  // Hz
    float corner() const noexcept { return corner_; }            // Hz, before the shelf rule
    float divisor() const noexcept { return divisor_; }

private:
    const SampleBuffer* a_ = nullptr;
    const SampleBuffer* b_ = nullptr;
    float gainA_ = 0.0f;
    float gainB_ = 0.0f;
    BlockBiquad filters_[3];
    int filterCount_ = 0;
    float shelfDb_ = 0.0f;
    float shelfCorner_ = 0.0f;
    float corner_ = 0.0f;
    float divisor_ = 1.0f;
};

}  // namespace qndl
