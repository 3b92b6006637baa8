// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the microphone stages: one 64-frame block of the microphone
// renderer with five microphones (a board of 48 radiating cells, about 140
// later paths per microphone) and of the room reverb over five outputs, and
// one run of the reverb optimiser over 5 outputs of 100 paths each.
#include "dsp/sample_chunk.h"
#include "model/piano_model.h"
#include "params/engine/engine_description.h"
#include "params/records/instrument_data.h"
#include "synth/room/mic_path_table.h"
#include "synth/room/mic_renderer.h"
#include "synth/room/reverb_optimiser.h"
#include "synth/room/room_reverb.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace qndl;

namespace {

// A grand-piano board of 8 x 6 cells, five microphones around it, a room.
struct Studio {
    // Sets up in dependency order: the instrument data is filled in before param receives it, the
    // user values are set before the output list and caches are made, and the microphone paths
    // come last because they are built from param.
    Studio() {
        data.info.name = "Bench";
        data.sampleRate = 48000.0f;
        InstrumentData::resetSubModels(data.subModels);
        InstrumentSubModel& b = data.subModels[0];
        b.integer2 = 8;
        // 48 equal weights over a width of 8 give the 6 rows of the board.
        b.vector7.assign(48, 1.0f);
        // These two curves carry the same three delays and three gains that BM_ReverbOptimiser
        // passes as its allpass values.
        b.curve6.setConstantVector({0.0013f, 0.0029f, 0.0041f});
        b.curve7.setConstantVector({0.6f, -0.5f, 0.4f});
        // Each frequency is 8 % above the one before, from 60 Hz to about 7.65 kHz at k = 63.
        for (int k = 0; k < 64; ++k)
            data.referenceFrequencies.push_back(60.0f * std::pow(1.08f, static_cast<float>(k)));
        InstrumentExtras& e = data.instrumentExtras;
        e.micPathNotes = {21.0f, 108.0f};
        e.reverbEarlyGain = 0.5f;
        e.reverbSpreadBase = 0.2f;
        e.reverbLevelConstant = 1;
        e.reverbTimeExponent = 1.0f;
        e.reverbEarlyReflectionsFirst = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 0.95f};
        e.reverbEarlyReflectionsSecond = {0.15f, 0.35f, 0.55f, 0.8f, 0.9f};
        // Eight delays per list, from 61 to 131 ms, with no value used twice across the two lists.
        e.reverbCombDelaysFirst = {0.061f, 0.073f, 0.079f, 0.089f, 0.097f, 0.107f, 0.113f, 0.127f};
        e.reverbCombDelaysSecond = {0.063f, 0.071f, 0.083f, 0.091f, 0.101f, 0.109f, 0.119f, 0.131f};
        data.micRendererSettings.tables[2] = {0.005f, 0.0017f};
        data.micRendererSettings.tables[3] = {0.6f, 0.5f};
        data.micDistanceShelf = {8000.0f, 0.5f};
        param.setInstrumentData(&data);
        param.engineSettings().hostSampleRate = 48000.0f;
        param.engineSettings().requestedEngineRate = 48000;
        UserValues& u = param.userValues();
        u.outputMode = 3;
        for (MicSettings& m : u.mics) m.enabled = 1;
        u.reverbSwitch = 1;
        u.reverbDuration = 2.0f;
        param.buildOutputList();
        param.updateCaches();
        model.micPaths.build(param, model);
    }

    // param is given the address of data. Members are destroyed in reverse order, so declaring
    // data first keeps it alive for as long as param and model exist.
    InstrumentData data;
    RParam param;
    PianoModel model;
};

// Fills every channel with repeatable noise from a linear congruential generator that wraps at the
// width of unsigned. The top 24 bits of a 32-bit seed, divided by 2^24, give 0 up to just below 1,
// hence samples from -0.5 to just under 0.5. The seed is updated in place, so the next call
// continues the sequence.
void fillNoise(SampleChunk& c, unsigned& seed) {
    for (int ch = 0; ch < c.channels(); ++ch)
        for (int n = 0; n < c.frames(); ++n) {
            seed = seed * 1664525u + 1013904223u;
            c.at(ch, n) = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        }
}

void BM_FiveMicrophoneRenderer(benchmark::State& state) {
    Studio s;
    MicRenderer mics;
    mics.configure(s.param, s.model.micPaths.configs[0]);
    SampleChunk source(1, 64), out(5, 64);
    unsigned seed = 1;
    fillNoise(source, seed);
    size_t taps = 0;
    // Summed before the loop and reported as `taps`, so a time can be read against the number of
    // paths rendered.
    for (size_t i = 0; i < mics.lineCount(); ++i) taps += mics.line(i).tapCount();
    for (auto _ : state) {
        mics.render(out, source, s.model.micPaths.levelGains);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["taps"] = static_cast<double>(taps);
}
BENCHMARK(BM_FiveMicrophoneRenderer)->Unit(benchmark::kMicrosecond);

void BM_RoomReverbFiveOutputs(benchmark::State& state) {
    Studio s;
    ReverbRenderer reverb;
    reverb.configure(s.param, s.model.micPaths.reverbFactors());
    SampleChunk bus(5, 64);
    unsigned seed = 2;
    for (auto _ : state) {
        // render() works in place on the bus, so new noise is written before each pass; otherwise
        // the reverb would be fed its own last output. Generating these 5 x 64 samples is part of
        // the measured time.
        fillNoise(bus, seed);
        reverb.render(bus);
        benchmark::DoNotOptimize(bus.data());
    }
}
BENCHMARK(BM_RoomReverbFiveOutputs)->Unit(benchmark::kMicrosecond);

void BM_ReverbOptimiser(benchmark::State& state) {
    ReverbOptimizerInput in;
    in.sampleRate = 48000.0f;
    unsigned seed = 3;
    for (int o = 0; o < 5; ++o) {
        ReverbOptimizerOutput out;
        float d = 0.002f;
        for (int p = 0; p < 100; ++p) {
            seed = seed * 1664525u + 1013904223u;
            // Each step adds 0.1 to 0.5 ms, so the delays rise strictly from 2 ms and the
            // hundredth lies between 12 and 52 ms.
            d += 0.0001f + static_cast<float>(seed >> 8) / 16777216.0f * 0.0004f;
            out.pathDelays.push_back(d);
            out.echoFactors.push_back(0.3f);
            out.gains.push_back(p % 2 == 0 ? -0.5f : 0.4f);
        }
        // Below every path delay, as the first one is at least 2.1 ms.
        out.earliestDelay = 0.001f;
        // Outputs 0 to 4 get groups 0, 0, 1, 2, 3.
        out.group = o < 2 ? 0 : o - 1;  // outputs 0 and 1 paired
        in.outputs.push_back(out);
    }
    in.allpassDelays = {0.0013f, 0.0029f, 0.0041f};
    in.allpassGains = {0.6f, -0.5f, 0.4f};
    in.candidateOffsets = {-5.0f, 5.0f};
    in.ceiling = 1000.0f;
    for (int k = 0; k < 64; ++k) in.frequencies.push_back(60.0f * std::pow(1.08f, static_cast<float>(k)));
    for (auto _ : state) {
        ReverbOptimizer opt;
        // run() takes the input it works on, so each pass gets its own copy and starts from the
        // same delays. The copying is timed as well.
        ReverbOptimizerInput copy = in;
        opt.run(copy);
        benchmark::DoNotOptimize(copy.outputs[0].pathDelays.data());
    }
    // 5 outputs of 100 paths.
    state.counters["paths"] = 500;
}
BENCHMARK(BM_ReverbOptimiser)->Unit(benchmark::kMillisecond);

}  // namespace
