// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/voice/voice.h"

#include "bas/notices.h"
#include "model/piano_model.h"
#include "synth/samples/sample_set.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/measure.h"
#include "tests/support/test_note_model.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace qndl {
namespace {

constexpr float kRate = 44100.0f;
constexpr int kBlock = 64;
// A period of exactly 200 samples, so that 4000-sample windows hold whole
// periods of every partial and the fits of one do not see the others.
constexpr float kF0 = 220.5f;

// The test note at 220.5 Hz (tests/support/test_note_model.h) and one voice.
struct VoiceFixture {
    test::TestNoteModel note;
    SharedNoteParams& shared = note.shared;
    NoteModel& model = note.model;
    NoteGeneratorShared pool{kBlock};
    std::unique_ptr<NoteGenerator> voice = std::make_unique<NoteGenerator>(0, pool);
    SampleChunk main{1, kBlock}, second{1, kBlock}, mix{1, kBlock};

    explicit VoiceFixture(float detune = 0.001f) : note(kF0, detune) {}
    ~VoiceFixture() { voice->kill(); }

    void start(float velocity = 1.0f) {
        NoteStart s;
        s.model = &model;
        s.velocity = velocity;
        s.strikePoint = 0.12f;
        voice->start(s);
    }

    // Renders blocks, appending the main output to out.
    void render(int blocks, std::vector<double>* out = nullptr) {
        for (int b = 0; b < blocks && !voice->finished(); ++b) {
            ASSERT_TRUE(voice->render(main, second, mix, false));
            if (out)
                for (int n = 0; n < kBlock; ++n) out->push_back(main.at(0, n));
        }
    }
};

double windowAmplitude(const std::vector<double>& x, double frequency, double t) {
    const size_t a = static_cast<size_t>(t * kRate);
    return test::fitSine(x, a, a + 4000, frequency / kRate).amplitude;
}

struct DecayCase {
    const char* name;
    float velocity;
};

class VoiceToneTest : public ::testing::TestWithParam<DecayCase> {};

// The tone's partials sit at the model's frequencies and decay at the
// model's rates times the blow's decay scale 1 / (1 + 0.5 (1 - 2 g)).
TEST_P(VoiceToneTest, PartialsFollowTheModelAndTheDecayScale) {
    // The strings in unison, so that their beating stays out of the decay.
    VoiceFixture f(0.0f);
    f.start(GetParam().velocity);
    ASSERT_GT(f.voice->mainPartialCount(), 0);
    std::vector<double> x;
    f.render(static_cast<int>(1.2f * kRate) / kBlock, &x);
    ASSERT_FALSE(f.voice->finished());
    EXPECT_EQ(x[0], 0.0);  // the quarter-sine fade-in starts from silence
    const double g = f.shared.velocityGain(GetParam().velocity);
    const double scale = 1.0 / (1.0 + 0.5 * (1.0 - 2.0 * g));
    for (int p : {0, 1, 3}) {
        const double fp = kF0 * (p + 1);
        const double measured = std::log(windowAmplitude(x, fp, 0.1) / windowAmplitude(x, fp, 0.9)) / 0.8;
        EXPECT_NEAR(measured, (1.0 + p) * scale, 0.03 * (1.0 + p) * scale) << "partial " << p + 1;
    }
    // The partials are where the model puts them: halfway between two of
    // them there is nothing.
    const double at = windowAmplitude(x, 2 * kF0, 0.2), between = windowAmplitude(x, 2.5 * kF0, 0.2);
    EXPECT_LT(between, 0.01 * at);
    for (double v : x) ASSERT_TRUE(std::isfinite(v));
}

INSTANTIATE_TEST_SUITE_P(Velocities, VoiceToneTest,
                         ::testing::Values(DecayCase{"hard", 1.0f}, DecayCase{"medium", 0.6f}, DecayCase{"soft", 0.3f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoteGenerator, ANoteWithoutAudiblePartialsFinishesAtOnce) {
    VoiceFixture f;
    for (float& fr : f.model.modes.frequencies.values) fr = 30000.0f;
    f.start();
    EXPECT_TRUE(f.voice->finished());
}

TEST(NoteGenerator, ReleaseFollowsTheDamperAndEndsInSilence) {
    VoiceFixture f;
    f.start();
    std::vector<double> x;
    f.render(100, &x);
    // Damper down on a released key: the tone falls by about 90 dB over the
    // damping time of 0.3 s.
    f.voice->setDamper(true, false, 0.0f);
    f.voice->noteOff(0.5f);
    f.voice->beginFinalDecay();
    std::vector<double> released;
    int blocks = 0;
    for (; blocks < 2000 && !f.voice->finished(); ++blocks) {
        ASSERT_TRUE(f.voice->render(f.main, f.second, f.mix, false));
        for (int n = 0; n < kBlock; ++n) {
            released.push_back(f.main.at(0, n));
            for (const SampleChunk* c : {&f.main, &f.second, &f.mix}) {
                const float v = c->at(0, n);
                ASSERT_TRUE(std::isfinite(v));
                ASSERT_TRUE(v == 0.0f || std::fabs(v) >= 1.17549435e-38f) << "denormal output";
            }
        }
    }
    EXPECT_TRUE(f.voice->finished());
    EXPECT_LT(blocks * kBlock / kRate, 0.6f);
    const double before = windowAmplitude(x, kF0, 0.0 + (x.size() - 4096.0) / kRate);
    const double after = windowAmplitude(released, kF0, 0.1);
    EXPECT_LT(20.0 * std::log10(after / before), -20.0);
}

TEST(NoteGenerator, ASilentHeldNoteLastsUntilItsEndIsGiven) {
    VoiceFixture f;
    for (float& d : f.model.modes.decays.values) d = 40.0f;  // silent after about 0.4 s
    f.start();
    f.render(static_cast<int>(1.0f * kRate) / kBlock);
    EXPECT_FALSE(f.voice->finished());
    EXPECT_EQ(f.voice->mainPartialCount(), 0);
    f.voice->beginFinalDecay();
    f.render(1);
    EXPECT_TRUE(f.voice->finished());
}

TEST(NoteGenerator, RunawayVoiceIsSilencedAndTheOthersSound) {
    VoiceFixture a, b;
    a.start();
    b.start();
    a.render(4);
    b.render(4);
    test::NoticeCapture capture;
    // A NaN in one partial's state of voice a's bank.
    SGenImpl_Base* bank = a.voice->mainGovernor().bank();
    bank->states[0] = std::nanf("");
    ASSERT_TRUE(a.voice->render(a.main, a.second, a.mix, false));
    ASSERT_TRUE(b.voice->render(b.main, b.second, b.mix, false));
    EXPECT_TRUE(a.voice->finished());
    EXPECT_EQ(a.voice->mainPartialCount(), 0);
    for (int n = 0; n < kBlock; ++n) {
        EXPECT_EQ(a.main.at(0, n), 0.0f);
        EXPECT_EQ(a.mix.at(0, n), 0.0f);
    }
    EXPECT_FALSE(b.voice->finished());
    EXPECT_GT(b.main.sumOfSquares(), 1e-6);
    EXPECT_TRUE(std::isfinite(b.mix.sumOfSquares()));
    // The warning shows the value that ran away, not the silenced output.
    ASSERT_EQ(capture.texts.size(), 1u);
    EXPECT_NE(capture.texts[0].find("out of control (nan"), std::string::npos) << capture.texts[0];
}

TEST(NoteGenerator, BlocksRenderedAheadEqualBlocksRenderedDirectly) {
    VoiceFixture direct, ahead;
    direct.start();
    ahead.start();
    for (int round = 0; round < 20; ++round) {
        // The worker fills the ring of one voice, up to its 8 blocks.
        int computed = 0;
        while (ahead.voice->renderAhead(kBlock, 0)) ++computed;
        EXPECT_EQ(computed, round == 0 ? 8 : 3);
        EXPECT_FALSE(ahead.voice->renderAhead(kBlock, 0));
        for (int b = 0; b < 3; ++b) {
            ASSERT_TRUE(direct.voice->render(direct.main, direct.second, direct.mix, false));
            ASSERT_TRUE(ahead.voice->render(ahead.main, ahead.second, ahead.mix, false));
            ASSERT_EQ(std::memcmp(direct.mix.channel(0), ahead.mix.channel(0), kBlock * sizeof(float)), 0)
                << "round " << round << " block " << b;
        }
    }
}

TEST(NoteGenerator, AKilledVoiceIsLeftAloneByTheWorker) {
    VoiceFixture f;
    f.start();
    f.voice->kill();
    EXPECT_FALSE(f.voice->renderAhead(kBlock, 0));
    EXPECT_EQ(f.voice->blocksReady(), 0u);
}

TEST(NoteGenerator, KeyReleaseRecordingStartsOnce) {
    VoiceFixture f;
    SampleBuffer recording;
    recording.channels = 1;
    recording.frames = 1000;
    recording.samples = SimdVector(1000 + SampleBuffer::kPaddingSamples);
    f.shared.sharedRecording = &recording;
    f.model.keyReleaseSampleGain = 0.5f;
    f.start();
    f.render(2);
    f.voice->noteOff(1.0f);
    f.render(2);
    EXPECT_EQ(f.voice->keyReleasePosition(), 2 * kBlock);
    f.voice->noteOff(1.0f);
    f.render(1);
    EXPECT_EQ(f.voice->keyReleasePosition(), 3 * kBlock);
    // Without a gain no recording starts.
    VoiceFixture g;
    g.shared.sharedRecording = &recording;
    g.start();
    g.voice->noteOff(1.0f);
    EXPECT_EQ(g.voice->keyReleasePosition(), -1);
}

// A voice calls its second output silent only when every sample is zero:
// the test note has no attack recording, so its blocks are silent but for
// those of the key-release recording.
TEST(NoteGenerator, TheSecondOutputIsCalledSilentOnlyWhenItIsZero) {
    SampleBuffer recording;
    recording.channels = 1;
    recording.frames = 1000;
    recording.samples = SimdVector(1000 + SampleBuffer::kPaddingSamples);
    for (unsigned i = 0; i < 1000; ++i) recording.samples[i] = 0.25f;
    for (const bool keyRelease : {false, true}) {
        SCOPED_TRACE(keyRelease);
        VoiceFixture f;
        if (keyRelease) {
            f.shared.sharedRecording = &recording;
            f.model.keyReleaseSampleGain = 0.5f;
        }
        f.start();
        int silent = 0, sounding = 0;
        for (int b = 0; b < 400 && !f.voice->finished(); ++b) {
            if (b == 200) f.voice->noteOff(1.0f);
            ASSERT_TRUE(f.voice->render(f.main, f.second, f.mix, false));
            bool zero = true;
            for (int n = 0; n < kBlock; ++n) zero = zero && f.second.at(0, n) == 0.0f;
            if (f.voice->secondSilent()) EXPECT_TRUE(zero) << "block " << b;
            (f.voice->secondSilent() ? silent : sounding) += 1;
            if (keyRelease && b == 201) EXPECT_FALSE(f.voice->secondSilent());
        }
        EXPECT_GT(silent, 100);
        EXPECT_EQ(sounding > 0, keyRelease);
    }
}

// What happens to a note in the quiet-block cases: at which block (-1:
// never) the key is released with the damper down and the final decay
// begun, the re-strike fade begun; a key-release recording of 1000 samples
// (it ends inside a block); felt noise on the string; a longest duration.
struct QuietCase {
    const char* name;
    int frames;
    int release, restrike;
    bool keyRelease, felt;
    float maxDuration;
};

const QuietCase kQuietCases[] = {
    {"held, 64", 64, -1, -1, false, false, 0.0f},
    {"held, 16", 16, -1, -1, false, false, 0.0f},
    {"released, 64", 64, 40, -1, false, false, 0.0f},
    {"released with felt noise, 256", 256, 10, -1, false, true, 0.0f},
    {"re-struck, 64", 64, -1, 20, false, false, 0.0f},
    {"key release recording, 16", 16, 50, -1, true, false, 0.0f},
    {"longest duration, 64", 64, -1, -1, false, false, 0.2f},
};

// The quiet blocks' short form gives the full form's bytes in all three
// outputs, block by block, and the same silent second and end of the voice.
TEST(NoteGenerator, QuietBlocksGiveTheFullFormsBytes) {
    SampleBuffer recording;
    recording.channels = 1;
    recording.frames = 1000;
    recording.samples = SimdVector(1000 + SampleBuffer::kPaddingSamples);
    for (unsigned i = 0; i < 1000; ++i) recording.samples[i] = 0.25f * std::sin(0.01f * static_cast<float>(i));
    for (const QuietCase& k : kQuietCases) {
        SCOPED_TRACE(k.name);
        test::TestNoteModel note(kF0, 0.001f, 57, kRate, k.frames);
        if (k.keyRelease) {
            note.shared.sharedRecording = &recording;
            note.model.keyReleaseSampleGain = 0.5f;
        }
        if (k.felt) note.model.damperNoiseGain = 0.3f;
        note.model.maxNoteDuration = k.maxDuration;
        NoteGeneratorShared pool{k.frames};
        NoteGenerator quiet(0, pool), full(1, pool);
        full.setQuietBlocks(false);
        std::vector<SampleChunk> out(6, SampleChunk(1, k.frames));
        for (NoteGenerator* v : {&quiet, &full}) {
            NoteStart s;
            s.model = &note.model;
            s.velocity = 0.7f;
            s.strikePoint = 0.12f;
            v->start(s);
        }
        const int blocks = 48000 / k.frames;
        int b = 0;
        for (; b < blocks && !full.finished(); ++b) {
            for (NoteGenerator* v : {&quiet, &full}) {
                if (b == k.release) {
                    v->setDamper(true, false, 0.0f);
                    v->noteOff(0.8f);
                    v->beginFinalDecay();
                }
                if (b == k.restrike) v->beginRestrikeFade();
            }
            ASSERT_TRUE(quiet.render(out[0], out[1], out[2], false));
            ASSERT_TRUE(full.render(out[3], out[4], out[5], false));
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(std::memcmp(out[c].channel(0), out[c + 3].channel(0), sizeof(float) * k.frames), 0)
                    << "output " << c << ", block " << b;
            ASSERT_EQ(quiet.secondSilent(), full.secondSilent()) << "block " << b;
            ASSERT_EQ(quiet.finished(), full.finished()) << "block " << b;
        }
        EXPECT_GT(b, 20);
        quiet.kill();
        full.kill();
    }
}

TEST(NoteGenerator, StartAndBlocksAllocateNothing) {
    VoiceFixture f;
    const long before = test::allocationCount();
    for (int note = 0; note < 3; ++note) {
        f.start(0.3f * (note + 1));
        f.render(30);
        (void)f.voice->renderAhead(kBlock, 0);
        f.voice->setDamper(true, false, 0.2f);
        f.render(30);
        f.voice->kill();
    }
    EXPECT_EQ(test::allocationCount(), before);
}

}  // namespace
}  // namespace qndl
