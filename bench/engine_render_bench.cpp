// SPDX-License-Identifier: GPL-3.0-or-later
// Real-time factor of VPiano::render offline at 44.1 kHz, 64-frame internal
// blocks and 256-frame host blocks. Reported per host block: mean, 99th
// percentile and worst time, and the real-time factor (mean time / block
// duration).
//
// BM_EngineRender: sustained notes of the test voice (a sine per voice),
// with the stages after the voices on: the resonance bank over an 88-note
// resonator set with the sustain pedal down, wah, tremolo and limiter.
// Arguments: notes held, stages (0: limiter only, 1: every stage).
//
// BM_RealVoices: the program's own note generators (makeEngineFront) on
// the synthetic instrument widened to 88 keys of up to three strings and
// twelve partials, notes held for the timed 2 s. Arguments: notes held,
// output (0: stereo, 1: five microphones with the room reverb), multicore.
//
// BM_PedalChord: all 88 keys struck with the sustain pedal down, sympathetic
// resonance, five microphones and the room reverb. Argument: multicore.
//
// BM_DensePiece: the worst block. The same engine (resonance, five
// microphones, room reverb) at 48 kHz plays a dense piece of the tests'
// data (0: the pedalled song, 1: the four-voice fugue) in host blocks of
// 64 or 128 frames, worker off or on: the 50th, 99th and 99.9th percentile
// and the worst block time, and the stages of every block over a quarter
// of its deadline on standard error. Blocks are paced at the music's
// speed, as live.
//
// BM_LivePedalledPiece: the speed pieces' pedalled texture (tests/data,
// speed_pedalled.mid) played live through the plug-in's processor on the
// shipped concert grand ("Concert"), 48 kHz, 64-frame host blocks, real
// time (the processor's defaults, the synthesis worker with them): the
// 50th and 99th percentile and the worst block time, in microseconds and
// as a share of the block's duration (1333 us). Argument: restrike folding
// (0: the plain form, both voices of a key struck again kept; 1: folded,
// the program's way).
#include "bas/thread_role.h"
#include "bench/block_times.h"
#include "bench/shipped_grand.h"
#include "plugin/engine_owner.h"
#include "plugin/processor.h"
#include "model/engine_front.h"
#include "model/piano_model.h"
#include "params/engine/engine_settings.h"
#include "params/records/user_values.h"
#include "synth/engine_stages.h"
#include "synth/samples/sample_manager.h"
#include "tests/support/engine_rig.h"
#include "tests/support/synthetic_instrument.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

using namespace qndl;
using namespace qndl::test;

namespace {

constexpr int kHostFrames = 256;
constexpr int kPartialsPerNote = 8;

// Resonators for the 88 keys: the first partials of each note below 10 kHz.
void addResonators(PianoModel& model) {
    ResonanceData& d = model.resonanceData;
    d.noteResonators.assign(model.notes.size(), {});
    for (size_t n = 0; n < model.notes.size(); ++n) {
        const float f0 = model.notes[n].frequency.value();
        for (int k = 1; k <= kPartialsPerNote && f0 * k < 10000.0f; ++k) {
            d.noteResonators[n].push_back(static_cast<unsigned>(d.resonatorFrequencies.size()));
            d.resonatorFrequencies.push_back(f0 * k);
            d.resonatorInputGains.push_back(0.01f / k);
            d.resonatorDampedDecays.push_back(20.0f);
            d.resonatorFreeDecays.push_back(0.5f);
            d.resonatorNoteCounts.push_back(1);
        }
    }
    d.firstAlwaysFreeResonator = static_cast<unsigned>(d.resonatorFrequencies.size());
}

// Mean, 99th percentile and worst of the host-block times, and the
// real-time factor.
void reportBlockTimes(benchmark::State& state, std::vector<double>& times) {
    std::sort(times.begin(), times.end());
    double mean = 0.0;
    for (double t : times) mean += t;
    mean /= static_cast<double>(std::max<size_t>(times.size(), 1));
    const double block = kHostFrames / 44100.0;
    state.counters["rtf"] = mean / block;
    state.counters["mean_us"] = mean * 1e6;
    state.counters["p99_us"] = times.empty() ? 0.0 : times[times.size() * 99 / 100] * 1e6;
    state.counters["worst_us"] = times.empty() ? 0.0 : times.back() * 1e6;
}

void BM_EngineRender(benchmark::State& state) {
    const int notes = static_cast<int>(state.range(0));
    const bool allStages = state.range(1) != 0;
    EngineRig::Options options;
    options.polyphony = 320;
    options.limiter = true;
    EngineRig rig(options);
    UserValues& user = rig.params.userValues();
    user.sympatheticResonance = allStages ? 1.0f : 0.0f;
    user.wahSwitch = allStages ? 1 : 0;
    user.wahDepth = 0.3f;
    user.wahRate = 1.0f;
    user.tremoloSwitch = allStages ? 1 : 0;
    user.tremoloDepth = 6.0f;
    rig.params.buildOutputList();
    rig.params.updateCaches();
    fillTestModel(rig.piano.spareModel(), options.rate);
    if (allStages) addResonators(rig.piano.spareModel());
    rig.piano.swapInSpareModel(rig.params, rig.samples);
    if (allStages) rig.post(kEngineEventSustain, 1.0f);
    for (int i = 0; i < notes; ++i) rig.note(kRigFirstNote + i % kRigNotes, 0.5f, 0, i / kRigNotes);
    rig.info.realTime = false;  // no automatic polyphony
    rig.renderSeconds(0.2, kHostFrames);
    std::vector<double> times;
    times.reserve(1 << 16);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        SampleChunk& out = rig.render(kHostFrames);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(out.data());
        if (times.size() < times.capacity()) times.push_back(std::chrono::duration<double>(t1 - t0).count());
    }
    reportBlockTimes(state, times);
    state.counters["voices"] = static_cast<double>(rig.voicesInUse());
    state.counters["resonators"] = static_cast<double>(rig.manager().stages().harpBank.resonatorCount());
}

// An engine front over the program's note generators and the synthetic
// instrument, its parameter set applied.
struct RealEngine {
    RealEngine(bool microphones, bool multicore, bool resonance, float rate = kRate, int hostFrames = kHostFrames)
        : host(2, static_cast<unsigned>(hostFrames)) {
        test::SyntheticInstrument& p = piano;
        p.data.noteRange = {kFirstKey, kFirstKey + kKeys - 1};
        p.data.partialSpectra.assign(108, std::vector<float>(12));
        for (std::vector<float>& spectrum : p.data.partialSpectra)
            for (size_t k = 0; k < spectrum.size(); ++k) spectrum[k] = 1.0f / static_cast<float>(k + 1);
        // A bridge a thousand times the string's impedance: the notes ring
        // for seconds.
        p.data.impedanceSections = {1000.0f, 1000.0f, 1000.0f};
        p.addRoom();
        UserValues& user = p.param.userValues();
        user.sympatheticResonance = resonance ? 1.0f : 0.0f;
        user.reverbSwitch = microphones ? 1 : 0;
        user.reverbDuration = 2.0f;
        user.roomDimensions = 21.0f;
        if (microphones) {
            user.outputMode = 3;
            for (MicSettings& mic : user.mics) mic.enabled = 1;
        }
        EngineSettings& settings = p.param.engineSettings();
        settings.hostOutputChannels = 2;
        settings.hostSampleRate = rate;
        settings.requestedEngineRate = static_cast<int>(rate);
        settings.blockSize = 64;
        settings.polyphony = 256;
        settings.multicore = multicore ? 1 : 0;
        p.refresh();
        front = makeEngineFront(&samples, aup.engineStatusLink());
        front->submitParams(p.param, p.samples);
        front->applyPendingParamsNow();
        info.realTime = false;  // no automatic polyphony
    }
    ~RealEngine() { front->shutdown(); }

    void post(std::int32_t type, int note, float value, int channel = 0) {
        EngineEvent e;
        e.type = type;
        e.note = note;
        e.value = value;
        e.channel = channel;
        if (!front->postEvent(e)) std::abort();
    }
    // Notes 0..n-1 on the keys in turn, further rounds on further channels.
    void strike(int notes) {
        for (int i = 0; i < notes; ++i) post(kEngineEventNoteOn, kFirstKey + i % kKeys, 0.6f, i / kKeys);
    }
    double renderBlock() {
        ScopedThreadRole audio(ThreadRole::kAudio);
        const auto t0 = std::chrono::steady_clock::now();
        front->render(host, info, 0);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(host.data());
        return std::chrono::duration<double>(t1 - t0).count();
    }

    static constexpr int kFirstKey = 21;
    static constexpr int kKeys = 88;
    static constexpr float kRate = 44100.0f;
    test::SyntheticInstrument piano;
    SampleManager samples;
    Aup aup{AupCopy::kRealTime};
    std::unique_ptr<VPiano> front;
    RenderInfo info;
    SampleChunk host;
};

// The timed part: 2 s of host blocks, after 0.1 s for the attacks to settle.
constexpr int kTimedBlocks = static_cast<int>(2.0 * 44100 / kHostFrames);

void timeBlocks(benchmark::State& state, RealEngine& engine) {
    for (int b = 0; b < static_cast<int>(0.1 * 44100 / kHostFrames); ++b) engine.renderBlock();
    std::vector<double> times;
    times.reserve(kTimedBlocks);
    for (auto _ : state) times.push_back(engine.renderBlock());
    reportBlockTimes(state, times);
    const SynthManager& manager = engine.front->manager();
    state.counters["voices"] = static_cast<double>(manager.pool().inUseCount());
    state.counters["workers"] = static_cast<double>(manager.workerThreads());
    state.counters["resonators"] = static_cast<double>(manager.stages().harpBank.resonatorCount());
}

void BM_RealVoices(benchmark::State& state) {
    RealEngine engine(state.range(1) != 0, state.range(2) != 0, false);
    engine.strike(static_cast<int>(state.range(0)));
    timeBlocks(state, engine);
}

void BM_PedalChord(benchmark::State& state) {
    RealEngine engine(true, state.range(0) != 0, true);
    engine.post(kEngineEventSustain, 0, 1.0f);
    engine.strike(RealEngine::kKeys);
    timeBlocks(state, engine);
}

void BM_LivePedalledPiece(benchmark::State& state) {
    const bench::ShippedGrand world;
    constexpr double kLiveRate = 48000.0;
    constexpr int kLiveFrames = 64;
    juce::FileInputStream in(juce::File(juce::String::fromUTF8(bench::pieceFile(1).c_str())));
    juce::MidiFile file;
    if (!in.openedOk() || !file.readFrom(in)) {
        state.SkipWithError("cannot read speed_pedalled.mid");
        return;
    }
    file.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence events;
    for (int t = 0; t < file.getNumTracks(); ++t) events.addSequence(*file.getTrack(t), 0.0);
    events.sort();
    std::unique_ptr<juce::AudioProcessor> processor = createLumoProcessor();
    processor->setNonRealtime(false);
    processor->prepareToPlay(kLiveRate, kLiveFrames);
    if (VPiano* engine = static_cast<SonavireJucePlugin&>(*processor).engineOwner().engine())
        engine->setRestrikeFolding(state.range(0) != 0);
    state.SetLabel(state.range(0) != 0 ? "folded" : "plain");
    juce::AudioBuffer<float> buffer(2, kLiveFrames);
    juce::MidiBuffer midi;
    const int blocks = static_cast<int>((file.getLastTimestamp() + 2.0) * kLiveRate / kLiveFrames);
    std::vector<double> times;
    times.reserve(static_cast<size_t>(blocks));
    for (auto _ : state) {
        int next = 0;
        for (int b = 0; b < blocks; ++b) {
            midi.clear();
            const double end = static_cast<double>(b + 1) * kLiveFrames / kLiveRate;
            for (; next < events.getNumEvents() && events.getEventTime(next) < end; ++next) {
                const juce::MidiMessage& m = events.getEventPointer(next)->message;
                if (m.isMetaEvent()) continue;
                const int at = static_cast<int>(m.getTimeStamp() * kLiveRate) - b * kLiveFrames;
                midi.addEvent(m, std::clamp(at, 0, kLiveFrames - 1));
            }
            const auto t0 = std::chrono::steady_clock::now();
            processor->processBlock(buffer, midi);
            const auto t1 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(buffer.getReadPointer(0));
            times.push_back(std::chrono::duration<double>(t1 - t0).count());
        }
    }
    processor->releaseResources();
    std::sort(times.begin(), times.end());
    const double block = kLiveFrames / kLiveRate;
    const auto at = [&times](double share) { return times[static_cast<size_t>(share * (times.size() - 1))]; };
    state.counters["p50_us"] = at(0.5) * 1e6;
    state.counters["p99_us"] = at(0.99) * 1e6;
    state.counters["worst_us"] = times.back() * 1e6;
    state.counters["p50_share"] = at(0.5) / block;
    state.counters["p99_share"] = at(0.99) / block;
    state.counters["worst_share"] = times.back() / block;
}

}  // namespace

// The piece's MIDI as engine events: notes and the sustain pedal.
void postMidi(RealEngine& engine, const ScheduledMidi& e, std::int32_t offset) {
    const int status = e.bytes[0] & 0xF0;
    EngineEvent event;
    event.offset = offset;
    event.channel = e.bytes[0] & 0x0F;
    if (status == 0x90 && e.bytes[2] > 0) {
        event.type = kEngineEventNoteOn;
        event.note = e.bytes[1];
        event.value = e.bytes[2] / 127.0f;
    } else if (status == 0x80 || status == 0x90) {
        event.type = kEngineEventNoteOff;
        event.note = e.bytes[1];
        event.value = 0.5f;
    } else if (status == 0xB0 && e.bytes[1] == 64) {
        event.type = kEngineEventSustain;
        event.value = e.bytes[2] / 127.0f;
    } else {
        return;
    }
    if (!engine.front->postEvent(event)) std::abort();
}

void BM_DensePiece(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(1));
    const bool multicore = state.range(2) != 0;
    constexpr float kPieceRate = 48000.0f;
    MidiSchedule schedule;
    std::string piece;
    if (!bench::loadPiece(state, static_cast<int>(state.range(0)), kPieceRate, schedule, piece)) return;
    RealEngine engine(true, multicore, true, kPieceRate, frames);
    engine.info.realTime = true;
    bench::playPaced(
        state, schedule, frames, kPieceRate, true,
        piece + ", " + std::to_string(frames) + " frames, worker " + (multicore ? "on" : "off"),
        [&](const ScheduledMidi& e, int offset) { postMidi(engine, e, offset); }, [&] { engine.renderBlock(); },
        [](size_t) {});
    state.counters["workers"] = static_cast<double>(engine.front->manager().workerThreads());
}

BENCHMARK(BM_LivePedalledPiece)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineRender)
    ->ArgsProduct({{8, 32, 64, 128, 256}, {0, 1}})
    ->Args({88, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RealVoices)
    ->ArgsProduct({{8, 32, 64, 128, 256}, {0, 1}, {0, 1}})
    ->Iterations(kTimedBlocks)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PedalChord)->Arg(0)->Arg(1)->Iterations(kTimedBlocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DensePiece)
    ->ArgsProduct({{0, 1}, {64, 128}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
