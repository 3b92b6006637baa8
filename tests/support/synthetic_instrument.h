// SPDX-License-Identifier: GPL-3.0-or-later
// A small synthetic instrument made in code for the engine tests: notes 48
// to 72 with one to three strings, four partials per key, one loss curve,
// one radiating board with a 2x2 grid, and tiny FLAC recordings (two
// attacks, the shared release recording and two pedal noises) encoded by
// the test itself.
//
//   test::SyntheticInstrument piano;        // data, parameter set, samples
//   piano.param.userValues().diapason = 442; piano.refresh();
//   buildSomething(piano.param, piano.samples);
#pragma once

#include "params/engine/engine_description.h"
#include "params/records/instrument_data.h"
#include "synth/samples/sample_set.h"
#include "tests/support/sample_sources.h"

namespace qndl::test {

struct SyntheticInstrument {
    static constexpr int kLowestNote = 48;
    static constexpr int kHighestNote = 72;
    static constexpr int kPartials = 4;
    static constexpr int kSampleRate = 48000;
    // Keys of the two attack recordings (kind 0, addressed by key).
    static constexpr int kAttackKeys[2] = {48, 72};

    SyntheticInstrument();
    SyntheticInstrument(const SyntheticInstrument&) = delete;
    SyntheticInstrument& operator=(const SyntheticInstrument&) = delete;

    // Re-prepares the parameter set after its user values changed.
    void refresh();
    // Gives the instrument a room for the reverb: two reflection patterns
    // and two comb lists (the user's reverb values stay).
    void addRoom();

    InstrumentData data;
    RParam param;                     // points to data, prepared
    MemoryStreamProvider recordings;  // the FLAC data of every sample
    SampleSet samples;                // at 48 kHz, not acquired
};

}  // namespace qndl::test
