// SPDX-License-Identifier: GPL-3.0-or-later
// The program's engine from parameters to sound: the synthetic instrument
// through the engine front's model update and build driver, played by the
// note generators and rendered offline, single core and with the worker,
// and through three microphones with the room reverb off and on.
#include "bas/cpu_info.h"
#include "bas/thread_role.h"
#include "model/engine_front.h"
#include "model/piano_model.h"
#include "params/engine/engine_settings.h"
#include "params/records/user_values.h"
#include "synth/room/mic_path_table.h"
#include "synth/samples/sample_manager.h"
#include "synth/synth_manager.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/curves.h"
#include "tests/support/measure.h"
#include "tests/support/synthetic_instrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace qndl {
namespace {

constexpr int kNote = 60;
constexpr int kBlock = 256;
constexpr double kRate = test::SyntheticInstrument::kSampleRate;
constexpr double kHeldSeconds = 2.0;

// How a take is played: the worker, the Output Mode (3: three microphones)
// and the room reverb's switch.
struct TakeSetup {
    bool multicore = false;
    int outputMode = 0;  // 0: the instrument's own
    bool reverb = false;
    double tailSeconds = 0.5;  // rendered after the key's damping time
    // When set, only these microphones, each heard alone on its own host
    // channel, without delay or level compensation.
    std::vector<std::vector<float>> micPositions;
    bool groupRendering = true;
    // The room's low shelf on distant outputs (the synthetic instrument's
    // takes a microphone 4 m away down by some 80 dB below 4 kHz).
    bool distanceShelf = true;
    // When set: the sustain pedal down from the start, and the key let go
    // and struck again as hard this long after the first strike, held on.
    double restrikeAt = 0.0;
    bool restrikeFolding = true;
    // More keys struck, held and let go with the note.
    std::vector<int> chord;
    bool bankBatching = true;
};

// One note held, released and rendered to its end, every host channel and
// what the front reports about it.
struct NoteTake {
    std::vector<float> left;
    std::vector<std::vector<float>> channels;
    size_t releaseAt = 0;        // frame of the note off
    double fundamental = 0.0;    // the key's loudest first-partial mode over the measured second (Hz)
    double releaseSeconds = 0.0; // the key's damping time
    int workerThreads = 0;
    bool allNormal = true;       // every sample finite and not denormal
    long allocations = 0;        // made by the rendering thread
    // s, per output: the earliest delay of the key in the path table (its
    // own delay and the board's paths; the resonance is off, and nothing
    // else travels at the reference delay: the pedal noises sound only
    // when the pedal moves)
    std::vector<float> firstArrivals;
};

NoteTake playNote(const TakeSetup& setup) {
    const bool multicore = setup.multicore;
    test::SyntheticInstrument piano;
    // A bridge a thousand times the string's impedance: the note rings for
    // seconds. No sympathetic resonance: the undamped treble strings would
    // ring on after the release, as they should.
    piano.data.impedanceSections = {1000.0f, 1000.0f, 1000.0f};
    piano.param.userValues().sympatheticResonance = 0.0f;
    if (!setup.distanceShelf) piano.data.micDistanceShelf.clear();
    // A key struck again is folded only where the output is not bent.
    if (setup.restrikeAt > 0.0) piano.data.quadraticEffectCurve = test::constantCurve(0.0f);
    UserValues& user = piano.param.userValues();
    piano.addRoom();
    user.reverbDuration = 2.0f;
    user.reverbWeight = 0.0f;
    user.roomDimensions = 21.0f;
    user.reverbSwitch = setup.reverb ? 1 : 0;
    if (setup.outputMode != 0) user.outputMode = setup.outputMode;
    for (int m = 0; m < 3; ++m) user.mics[static_cast<size_t>(m)].enabled = 1;
    if (!setup.micPositions.empty()) {
        user.micDelayCompensation = 0;
        user.micLevelCompensation = 0;
        for (size_t m = 0; m < user.mics.size(); ++m) {
            MicSettings& mic = user.mics[m];
            mic.enabled = m < setup.micPositions.size() ? 1 : 0;
            if (mic.enabled == 0) continue;
            mic.position = setup.micPositions[m];
            for (size_t out = 0; out < mic.levels.size(); ++out) mic.levels[out] = out == m ? 0.0f : -200.0f;
            std::fill(mic.delays.begin(), mic.delays.end(), 0.0f);
        }
    }
    EngineSettings& settings = piano.param.engineSettings();
    settings.hostOutputChannels = 2;
    settings.hostSampleRate = static_cast<float>(kRate);
    settings.requestedEngineRate = static_cast<int>(kRate);
    settings.multicore = multicore ? 1 : 0;
    settings.groupRendering = setup.groupRendering ? 1 : 0;
    piano.refresh();

    SampleManager samples;
    Aup aup{AupCopy::kRealTime};
    std::unique_ptr<VPiano> front = makeEngineFront(&samples, aup.engineStatusLink());
    front->submitParams(piano.param, piano.samples);
    front->applyPendingParamsNow();
    EXPECT_EQ(front->updateState().lastGrade.load(), 3);
    front->setRestrikeFolding(setup.restrikeFolding);
    front->setBankBatching(setup.bankBatching);

    NoteTake take;
    const SynthManager& manager = front->manager();
    take.workerThreads = manager.workerThreads();
    const int key = manager.noteToKey(kNote);
    EXPECT_GE(key, 0);
    const NoteModel& note = front->currentModel().notes[static_cast<size_t>(key)];
    // Each string of the unison gives the first partial a mode of its own,
    // detuned by a few cents and with its own decay: the spectrum's peak is
    // the one that is loudest in the middle of the measured second.
    const ModeMatrix& f = note.modes.frequencies;
    EXPECT_GT(f.columns, 0);
    double loudest = -1.0;
    for (int row = 0; row < f.rows; ++row) {
        const double level = std::fabs(note.modes.amplitudes.at(row, 0)) * std::exp(-note.modes.decays.at(row, 0) * 0.7);
        if (level > loudest) {
            loudest = level;
            take.fundamental = f.at(row, 0);
        }
    }
    take.releaseSeconds = note.dampingDuration;
    const MicPathTable& paths = front->currentModel().micPaths;
    take.firstArrivals.assign(static_cast<size_t>(paths.outputCount), 1.0f);
    for (const MicPathConfig& board : paths.configs)
        for (size_t j = 0; j < board.paths.size() && j < take.firstArrivals.size(); ++j) {
            const MicPath& p = board.paths[j];
            float& first = take.firstArrivals[j];
            first = std::min({first, p.keyDelays[kNote], p.earliestDelay});
            for (float d : p.pathDelays) first = std::min(first, d);
        }

    auto post = [&](std::int32_t type, float value) {
        EngineEvent e;
        e.type = type;
        e.value = value;
        e.note = kNote;
        EXPECT_TRUE(front->postEvent(e));
        if (type == kEngineEventSustain) return;
        for (int other : setup.chord) {
            e.note = other;
            EXPECT_TRUE(front->postEvent(e));
        }
    };
    RenderInfo info;
    info.realTime = false;
    SampleChunk host(2, kBlock);
    take.channels.resize(2);
    ScopedThreadRole audio(ThreadRole::kAudio);
    auto renderFor = [&](double seconds) {
        const int blocks = static_cast<int>(std::ceil(seconds * kRate / kBlock));
        for (int b = 0; b < blocks; ++b) {
            {
                test::AllocationCounter counter;
                front->render(host, info, 0);
                take.allocations += counter.allocations();
            }
            for (int c = 0; c < host.channels(); ++c)
                for (int n = 0; n < kBlock; ++n) {
                    const int kind = std::fpclassify(host.at(c, n));
                    take.allNormal = take.allNormal && (kind == FP_NORMAL || kind == FP_ZERO);
                }
            for (int c = 0; c < host.channels(); ++c)
                take.channels[static_cast<size_t>(c)].insert(take.channels[static_cast<size_t>(c)].end(),
                                                             host.channel(c), host.channel(c) + kBlock);
        }
    };
    if (setup.restrikeAt > 0.0) post(kEngineEventSustain, 1.0f);
    post(kEngineEventNoteOn, 0.8f);
    if (setup.restrikeAt > 0.0) {
        renderFor(setup.restrikeAt);
        post(kEngineEventNoteOff, 0.5f);
        post(kEngineEventNoteOn, 0.8f);
    }
    renderFor(kHeldSeconds - setup.restrikeAt);
    take.releaseAt = take.channels[0].size();
    post(kEngineEventNoteOff, 0.5f);
    renderFor(take.releaseSeconds + setup.tailSeconds);
    front->shutdown();
    take.left = take.channels[0];
    return take;
}

// The frequency of the strongest component of x[from, to) above 20 Hz:
// Hann window, zero-padded FFT, parabolic peak.
double strongestFrequency(const std::vector<float>& x, size_t from, size_t to) {
    const size_t n = to - from, size = size_t{1} << 20;
    std::vector<double> w(n);
    for (size_t i = 0; i < n; ++i) w[i] = x[from + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n - 1)));
    const std::vector<double> mag = test::magnitudeSpectrum(w, size);
    const size_t low = static_cast<size_t>(20.0 * size / kRate);
    const size_t peak = static_cast<size_t>(std::max_element(mag.begin() + low, mag.end() - 1) - mag.begin());
    const double a = std::log(mag[peak - 1]), b = std::log(mag[peak]), c = std::log(mag[peak + 1]);
    return (peak + 0.5 * (a - c) / (a - 2.0 * b + c)) * kRate / size;
}

double peakDb(const std::vector<float>& x, size_t from, size_t to) {
    float peak = 0.0f;
    for (size_t i = from; i < to && i < x.size(); ++i) peak = std::max(peak, std::fabs(x[i]));
    return test::toDb(peak);
}

TEST(EngineEndToEnd, AKeySoundsAtItsFundamentalDecaysAndFallsSilentAfterRelease) {
    const NoteTake take = playNote({});
    ASSERT_GT(take.fundamental, 0.0);
    ASSERT_GT(take.releaseSeconds, 0.0);
    EXPECT_TRUE(take.allNormal);

    // The strongest partial of the held note is the key's loudest first
    // mode, within the notes' random detune.
    const size_t s = static_cast<size_t>(kRate);
    const double found = strongestFrequency(take.left, s / 5, s / 5 + s);
    EXPECT_NEAR(1200.0 * std::log2(found / take.fundamental), 0.0, 1.0) << found << " Hz";

    // The held note decays: its last 0.2 s lie well below its first. (The
    // path table's level normalisation gives the reflections their share
    // of the note's energy, so the direct sound's peak lies near -41 dB.)
    const double early = peakDb(take.left, s / 10, 3 * s / 10);
    const double late = peakDb(take.left, take.releaseAt - s / 5, take.releaseAt);
    EXPECT_GT(early, -48.0);
    EXPECT_LT(late, early - 1.0);

    // Released, it falls below -90 dB within the key's damping time.
    const size_t end = take.releaseAt + static_cast<size_t>(take.releaseSeconds * kRate) + 2 * kBlock;
    EXPECT_LT(peakDb(take.left, end, take.left.size()), -90.0);
}

TEST(EngineEndToEnd, TheWorkerRendersTheHeldNoteBitForBit) {
    if (cpuCount() < 2) GTEST_SKIP() << "one processor: the engine starts no worker";
    TakeSetup worker;
    worker.multicore = true;
    const NoteTake single = playNote({});
    const NoteTake multi = playNote(worker);
    EXPECT_EQ(single.workerThreads, 0);
    EXPECT_EQ(multi.workerThreads, 1);
    EXPECT_TRUE(multi.allNormal);
    // Identical while the key is held; after the note off the worker's ring
    // may hold blocks computed before the damper fell, so the release is
    // measured, not compared.
    ASSERT_EQ(single.left.size(), multi.left.size());
    EXPECT_EQ(std::memcmp(single.left.data(), multi.left.data(), single.releaseAt * sizeof(float)), 0);
    const size_t end = multi.releaseAt + static_cast<size_t>(multi.releaseSeconds * kRate) + 2 * kBlock;
    EXPECT_LT(peakDb(multi.left, end, multi.left.size()), -90.0);
}

// Without the worker the voices' banks render together, their short passes
// shared, or each in its own voice's render: the same bytes on every host
// channel, struck, held, damped and to the end of the tails, for one note
// and for a chord over the instrument's keys (nine banks in shared passes).
TEST(EngineEndToEnd, BanksRenderedTogetherGiveThePlainBytes) {
    for (const std::vector<int>& chord : {std::vector<int>{}, std::vector<int>{48, 51, 55, 58, 63, 67, 70, 72}}) {
        SCOPED_TRACE(::testing::Message() << chord.size() << " more keys");
        TakeSetup batched;
        batched.chord = chord;
        TakeSetup plain = batched;
        plain.bankBatching = false;
        const NoteTake a = playNote(batched), b = playNote(plain);
        ASSERT_EQ(a.channels.size(), b.channels.size());
        for (size_t c = 0; c < a.channels.size(); ++c) {
            ASSERT_EQ(a.channels[c].size(), b.channels[c].size());
            EXPECT_EQ(std::memcmp(a.channels[c].data(), b.channels[c].data(), a.channels[c].size() * sizeof(float)), 0)
                << "channel " << c;
        }
        EXPECT_EQ(a.allocations, 0);
    }
}

// A key struck again under the pedal folds into one voice at the same
// sample with the worker as without it: the same bytes (the dampers never
// move, so nothing the worker renders ahead goes stale).
TEST(EngineEndToEnd, TheWorkerFoldsARestrikeAtTheSameSample) {
    if (cpuCount() < 2) GTEST_SKIP() << "one processor: the engine starts no worker";
    TakeSetup single;
    single.restrikeAt = 0.4;
    TakeSetup worker = single;
    worker.multicore = true;
    TakeSetup plain = single;
    plain.restrikeFolding = false;
    const NoteTake a = playNote(single);
    const NoteTake b = playNote(worker);
    const NoteTake c = playNote(plain);
    EXPECT_EQ(b.workerThreads, 1);
    ASSERT_EQ(a.left.size(), b.left.size());
    EXPECT_EQ(std::memcmp(a.left.data(), b.left.data(), a.left.size() * sizeof(float)), 0);
    // The fold took place (the plain form keeps every partial apart).
    ASSERT_EQ(a.left.size(), c.left.size());
    EXPECT_NE(std::memcmp(a.left.data(), c.left.data(), a.left.size() * sizeof(float)), 0);
}

// The last frame of x at or above `level` (0 when none is).
size_t lastFrameAbove(const std::vector<float>& x, float level) {
    for (size_t i = x.size(); i-- > 0;)
        if (std::fabs(x[i]) >= level) return i;
    return 0;
}

TEST(EngineEndToEnd, MicrophonesCarryTheNoteAndTheReverbLengthensItsTail) {
    TakeSetup dry;
    dry.outputMode = 3;
    dry.tailSeconds = 2.5;
    TakeSetup wet = dry;
    wet.reverb = true;
    const NoteTake off = playNote(dry);
    const NoteTake on = playNote(wet);
    for (const NoteTake* take : {&off, &on}) {
        EXPECT_TRUE(take->allNormal);
        EXPECT_EQ(take->allocations, 0);
        for (const std::vector<float>& channel : take->channels)
            EXPECT_GT(peakDb(channel, 0, take->releaseAt), -40.0);
    }
    // After the release the reverberation outlasts the dry note: the last
    // frame above -60 dB of the held peak comes at least 0.2 s later.
    const float floor = 0.001f * std::pow(10.0f, static_cast<float>(peakDb(off.left, 0, off.releaseAt)) / 20.0f);
    const size_t dryEnd = lastFrameAbove(off.left, floor), wetEnd = lastFrameAbove(on.left, floor);
    EXPECT_GT(dryEnd, off.releaseAt);
    EXPECT_GT(static_cast<double>(wetEnd) - static_cast<double>(dryEnd), 0.2 * kRate)
        << "dry " << (dryEnd - off.releaseAt) / kRate << " s, wet " << (wetEnd - on.releaseAt) / kRate << " s";
}

// The first frame at which x is heard (above -120 dB) over [0, to).
size_t firstSoundFrame(const std::vector<float>& x, size_t to) {
    for (size_t i = 0; i < to; ++i)
        if (std::fabs(x[i]) > 1e-6f) return i;
    return to;
}

double rmsDb(const std::vector<float>& x, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
    return 10.0 * std::log10(std::max(sum / static_cast<double>(to - from), 1e-30));
}

TEST(EngineEndToEnd, TwoMicrophonesHearTheKeyAtTheirOwnDelayAndLevel) {
    // One microphone over the middle of the board, one 3.5 m in front of
    // the keyboard: the key reaches the far one later, by the difference of
    // the earliest delays their path tables give it (the key's own delay
    // and the board's paths), and at another
    // level. Without group rendering the boards send nothing and the held
    // string sound is gone. (The pedal-up noise used to sound at the first
    // note, at the resonance's reference delay, and came first.)
    TakeSetup setup;
    setup.outputMode = 3;
    setup.micPositions = {{0.75f, 0.7f, 1.6f}, {0.75f, -3.5f, 1.6f}};
    setup.distanceShelf = false;
    const NoteTake take = playNote(setup);
    ASSERT_EQ(take.channels.size(), 2u);
    ASSERT_EQ(take.firstArrivals.size(), 2u);
    EXPECT_TRUE(take.allNormal);
    EXPECT_EQ(take.allocations, 0);

    const size_t s = static_cast<size_t>(kRate);
    const double expected = (take.firstArrivals[1] - take.firstArrivals[0]) * kRate;
    ASSERT_GT(expected, 0.005 * kRate) << "the far microphone hears the key at least 5 ms later";
    const double measured = static_cast<double>(firstSoundFrame(take.channels[1], s / 2)) -
                            static_cast<double>(firstSoundFrame(take.channels[0], s / 2));
    EXPECT_NEAR(measured, expected, 3.0) << "frames";

    // The string sound reaches both, held well above silence, at levels
    // that differ measurably.
    const double nearDb = rmsDb(take.channels[0], 3 * s / 10, take.releaseAt);
    const double farDb = rmsDb(take.channels[1], 3 * s / 10, take.releaseAt);
    EXPECT_GT(nearDb, -60.0);
    EXPECT_GT(farDb, -60.0);
    EXPECT_GT(std::fabs(nearDb - farDb), 1.0) << nearDb << " dB and " << farDb << " dB";
}

}  // namespace
}  // namespace qndl
