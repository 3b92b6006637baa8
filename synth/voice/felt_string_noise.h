// SPDX-License-Identifier: GPL-3.0-or-later
// Felt and string noise (`FeltStringNoise`): the noise of a damper felt
// touching a vibrating string. The voice's own output is rectified through
// a knee, scaled by how far the felt is from its lifted position, shaped by
// a low shelf and added back.
//
// Units: contact 1 = felt away from the string, 0 = resting on it; knee k
// in output units; shelf gain in dB, its corner in Hz.
//
// Threads: audio (no lock, no allocation)
// Failure: a block that is not mono is an assertion (felt_string_noise 11).
//
//   FeltStringNoise felt; felt.setup(note);   // at note start
//   felt.process(mainBlock, contact);         // each block, after the bank
#pragma once

#include "dsp/block_biquad.h"

namespace qndl {

class SampleChunk;
struct NoteModel;

class FeltStringNoise {
public:
    void setup(const NoteModel& model) noexcept;
    // Makes the shelf's storage present and writable (see populatePages).
    void populate(PopulateMode mode) const noexcept { shelf_.populate(mode); }
    // Adds the noise of this block to out (mono, frames a multiple of 4);
    // the contact ramps linearly from the previous block's value.
    void process(SampleChunk& out, float contact) noexcept {
        if (!restsAt(contact)) addNoise(out, contact);
    }
    // Whether a block at this contact adds nothing: no felt noise, or the
    // felt away from the string in this block and the one before.
    bool restsAt(float contact) const noexcept { return level_ == 0.0f || (contact == 1.0f && lastContact_ == 1.0f); }

    float level() const noexcept { return level_; }
    float lastContact() const noexcept { return lastContact_; }

    // The knee: (2/k - 1) u up to u = k/2, then (1 - k) + u.
    static float knee(float u, float k) noexcept { return u <= 0.5f * k ? (2.0f / k - 1.0f) * u : (1.0f - k) + u; }

private:
    void addNoise(SampleChunk& out, float contact) noexcept;

    float level_ = 0.0f;
    float knee_ = 1.0f;
    float lastContact_ = 1.0f;
    BlockBiquad shelf_;
};

}  // namespace qndl
