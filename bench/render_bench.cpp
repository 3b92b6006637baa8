// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line renderer's real-time factor (seconds of audio per second
// of rendering) on one core: a 16-second MIDI file of the tests rendered
// into a 24-bit WAV file at three block sizes, once with the tests' small
// sine instrument (the host's own cost: MIDI placement, the block loop, the
// tail rule and the file writer) and once with the plug-in's processor
// playing the tests' synthetic instrument library; the WAV sample packer
// alone, per format, on 8192 stereo frames (one flush of the file output);
// the host's non-finite filter on one channel of a 256-frame block; and the
// MIDI file reader on the two shapes that cost a reader quadratic time (a
// key struck again and again without a note-off, 1 MB; a tempo change
// before each of 20,000 notes).
//
// BM_RenderPiece: lumo-render's own command over the shipped concert grand
// (preset "Concert", resonance and reverb on, 256-frame blocks, 44.1 kHz,
// 24-bit WAV): the speed pieces of tests/data and the demo, argument 0..3
// (counterpoint, pedalled, repeated, demo). `realtime` is the seconds of
// audio per second of the process's processor time (every thread; run it
// under taskset -c N for one core), start-up included.
// BM_RenderOneNote: the same command on one short note (its fixed cost).
// BM_ProcessorStartup: from nothing to the first rendered block: the
// processor made (store, signature checks, preset library), prepared (the
// model build) and one 256-frame block with a note, in processor seconds.
#include "bench/shipped_grand.h"
#include "plugin/processor.h"
#include "plugin/render_cli/midi_file_events.h"
#include "plugin/render_cli/non_finite_filter.h"
#include "plugin/render_cli/render_command.h"
#include "plugin/render_cli/wav_bytes.h"
#include "tests/plugin/processor_world.h"
#include "tests/plugin/render_fixture.h"
#include "tests/plugin/test_synth.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <sstream>

namespace qndl {
namespace {

// 16 s at 120 bpm: a chord of three notes on every beat, each held for
// three quarters of a beat, with the sustain pedal down every other bar.
void writeSixteenSeconds(const std::string& path) {
    using M = juce::MidiMessage;
    std::vector<test::TrackEvent> notes;
    const int beat = test::kTicksPerQuarter;
    for (int b = 0; b < 32; ++b) {
        const int root = 48 + (b * 5) % 24;
        for (int offset : {0, 4, 7}) {
            notes.push_back({b * beat, M::noteOn(1, root + offset, uint8_t(70 + b % 40))});
            notes.push_back({b * beat + beat * 3 / 4, M::noteOff(1, root + offset)});
        }
        if (b % 8 == 0) {
            notes.push_back({b * beat, M::controllerEvent(1, 64, 127)});
            notes.push_back({b * beat + beat * 4 - 1, M::controllerEvent(1, 64, 0)});
        }
    }
    test::writeMidiFile(path, 1, {{{0, M::tempoMetaEvent(500000)}}, notes});
}

void renderAndCount(benchmark::State& state, const ProcessorFactory& factory) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lumo-render-bench";
    std::filesystem::create_directories(folder);
    const std::string midi = (folder / "sixteen.mid").string();
    const std::string wav = (folder / "sixteen.wav").string();
    writeSixteenSeconds(midi);
    std::ostringstream out;
    std::ostringstream err;
    RenderConsole console{out, err, false};
    const std::vector<std::string> args = {"--quiet", "--block", std::to_string(state.range(0)), midi, wav};
    for (auto _ : state) {
        if (runRenderCommand(args, factory, console) != kRenderExitDone) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    const double audioSeconds = test::readAudioFile(wav).samples.getNumSamples() / 44100.0;
    state.counters["realtime_factor"] =
        benchmark::Counter(audioSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(folder);
}
void BM_RenderMidiFile(benchmark::State& state) {
    renderAndCount(state, [] { return std::make_unique<test::TestSynth>(2); });
}
BENCHMARK(BM_RenderMidiFile)->Arg(64)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderMidiFileLumo(benchmark::State& state) {
    const test::ProcessorWorld world;
    renderAndCount(state, [&world] { return std::unique_ptr<juce::AudioProcessor>(world.makeProcessor()); });
}
BENCHMARK(BM_RenderMidiFileLumo)->Arg(64)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

// lumo-render's command over the shipped grand once per iteration: the
// process's processor seconds in all (0 after a failed render, skipped).
double commandSeconds(benchmark::State& state, const std::vector<std::string>& args) {
    std::ostringstream text;
    RenderConsole console{text, text, false};
    const ProcessorFactory factory = [] { return createLumoProcessor(); };
    double spent = 0.0;
    for (auto _ : state) {
        const double start = bench::processSeconds();
        if (runRenderCommand(args, factory, console) != kRenderExitDone) {
            state.SkipWithError(text.str().c_str());
            return 0.0;
        }
        spent += bench::processSeconds() - start;
    }
    return spent;
}

void BM_RenderPiece(benchmark::State& state) {
    const bench::ShippedGrand world;
    const int piece = static_cast<int>(state.range(0));
    state.SetLabel(bench::kPieceNames[piece]);
    const test::ScratchDir out;
    const std::string wav = out.file("piece.wav");
    const double spent = commandSeconds(state, {"--quiet", bench::pieceFile(piece), wav});
    if (spent <= 0.0) return;
    const double audioSeconds = test::readAudioFile(wav).samples.getNumSamples() / 44100.0;
    state.counters["realtime"] = audioSeconds * static_cast<double>(state.iterations()) / spent;
    state.counters["audio_s"] = audioSeconds;
}
BENCHMARK(BM_RenderPiece)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProcessorStartup(benchmark::State& state) {
    const bench::ShippedGrand world;
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, uint8_t(90)), 0);
    double spent = 0.0;
    for (auto _ : state) {
        const double start = bench::processSeconds();
        std::unique_ptr<juce::AudioProcessor> processor = createLumoProcessor();
        processor->setNonRealtime(true);
        processor->prepareToPlay(44100.0, 256);
        processor->processBlock(buffer, midi);
        spent += bench::processSeconds() - start;
        processor->releaseResources();
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    state.counters["processor_s"] = spent / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProcessorStartup)->Unit(benchmark::kMillisecond)->Iterations(5);

// BM_RenderOneNote: lumo-render's own command on one short note (--tail
// 0.1): what every render pays besides its music (reading the file, the
// processor's start and model build, the first blocks, writing the WAV),
// in processor seconds a run; against BM_RenderPiece it is the command's
// share of a piece.
void BM_RenderOneNote(benchmark::State& state) {
    using M = juce::MidiMessage;
    const bench::ShippedGrand world;
    const test::ScratchDir out;
    const std::string midi = out.file("one.mid"), wav = out.file("one.wav");
    test::writeMidiFile(midi, 1, {{{0, M::tempoMetaEvent(500000)}}, {{0, M::noteOn(1, 60, uint8_t(90))},
                                                                      {480, M::noteOff(1, 60)}}});
    const double spent = commandSeconds(state, {"--quiet", "--tail", "0.1", midi, wav});
    if (spent <= 0.0) return;
    state.counters["processor_s"] = spent / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderOneNote)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PackWavSamples(benchmark::State& state) {
    const auto format = static_cast<SampleFormat>(state.range(0));
    constexpr int kFrames = 8192;
    std::vector<float> left(kFrames), right(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        left[static_cast<size_t>(i)] = 0.8f * static_cast<float>(std::sin(0.01 * i));
        right[static_cast<size_t>(i)] = 0.6f * static_cast<float>(std::cos(0.013 * i));
    }
    const float* channels[] = {left.data(), right.data()};
    std::vector<char> bytes(wavFrameBytes(format, 2) * kFrames + kWavPackSlack);
    for (auto _ : state) {
        packWavSamples(channels, 2, kFrames, format, bytes.data());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames * 2);
}
BENCHMARK(BM_PackWavSamples)
    ->Arg(static_cast<int>(SampleFormat::kInt16))
    ->Arg(static_cast<int>(SampleFormat::kInt24))
    ->Arg(static_cast<int>(SampleFormat::kFloat32));

void BM_SilenceNonFinite(benchmark::State& state) {
    std::vector<float> block(256);
    for (size_t i = 0; i < block.size(); ++i) block[i] = 0.5f * static_cast<float>(std::sin(0.02 * i));
    float peak = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(silenceNonFinite(block.data(), static_cast<int>(block.size()), peak));
        benchmark::DoNotOptimize(peak);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(block.size()));
}
BENCHMARK(BM_SilenceNonFinite);

// A type-0 file of one track at 480 ticks a quarter.
std::string oneTrackFile(const std::string& track) {
    auto big = [](uint32_t v, int n) {
        std::string out;
        for (int i = n - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    };
    return "MThd" + big(6, 4) + big(0, 2) + big(1, 2) + big(480, 2) + "MTrk" +
           big(static_cast<uint32_t>(track.size()), 4) + track;
}

void BM_ReadMidiFile(benchmark::State& state) {
    using namespace std::string_literals;
    std::string track;
    if (state.range(0) == 0) {
        while (track.size() < (1u << 20)) track += "\x01\x90\x3C\x40"s;  // struck again and again
    } else {
        for (int i = 0; i < 20000; ++i) track += "\x83\x60\xFF\x51\x03\x07\xA1\x20\x00\x90\x3C\x40\x10\x80\x3C\x00"s;
    }
    const std::string file = oneTrackFile(track);
    for (auto _ : state) {
        MidiFileEvents events;
        std::string reason;
        benchmark::DoNotOptimize(readMidiFileBytes(file, events, reason));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_ReadMidiFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qndl
