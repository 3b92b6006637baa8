// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/voice/attack_signal.h"

#include "dsp/sample_chunk.h"
#include "model/piano_model.h"
#include "synth/samples/sample_set.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

constexpr int kFrames = 64;
constexpr float kRate = 44100.0f;

SampleBuffer recording(int frames, float scale) {
    SampleBuffer b;
    b.sampleRate = kRate;
    b.channels = 1;
    b.frames = frames;
    b.samples = SimdVector(static_cast<unsigned>(frames) + SampleBuffer::kPaddingSamples);
    for (int i = 0; i < frames; ++i) b.samples[static_cast<unsigned>(i)] = scale * std::sin(0.05f * i);
    return b;
}

struct AttackFixture {
    SharedNoteParams shared;
    NoteModel model;
    SampleBuffer a = recording(300, 0.5f), b = recording(200, 0.25f);
    AttackSignal attack;

    AttackFixture() {
        model.sharedParams = &shared;
        (void)model.engineRate.set(kRate);
        (void)model.frequency.set(220.0f);
        (void)model.outputFilterCorners.set({1000.0f, 2000.0f, 5000.0f});
        model.attackSamples = {&a, nullptr};
        model.attackSampleWeights = {1.0f, 0.0f};
        model.attackSampleGain = 2.0f;
        shared.attackGainVelocityWeight = 0.5f;
        shared.softPedalAttackGain = 0.5f;
        shared.filterFactor = 100.0f;
        shared.lowPassFactor = 1000.0f;
        shared.secondShelfCorner = 8000.0f;
    }
};

TEST(AttackSignal, WithoutASecondRecordingItIsTheFirstTimesItsGain) {
    // No shelf: hammer slope and equaliser slope 0 give N = 0 dB.
    AttackFixture f;
    f.attack.setup(f.model, 0.0f, 0.75f, 0.0f);
    // G = ((2 x 0.75 - 1) x 0.5 + 1) x 2 x 1 = 2.5.
    EXPECT_FLOAT_EQ(f.attack.gainA(), 2.5f);
    EXPECT_EQ(f.attack.shelfGainDb(), 0.0f);
    SampleChunk out(1, kFrames);
    for (unsigned pos = 0; pos < 320; pos += kFrames) {
        f.attack.render(out, pos);
        for (int n = 0; n < kFrames; ++n) {
            const unsigned k = pos + static_cast<unsigned>(n);
            const float expected = k < 300 ? 2.5f * f.a.samples[k] : 0.0f;
            ASSERT_NEAR(out.at(0, n), expected, 1e-5f) << k;
        }
    }
}

TEST(AttackSignal, TwoRecordingsMixByTheirWeights) {
    AttackFixture f;
    f.model.attackSamples = {&f.a, &f.b};
    f.model.attackSampleWeights = {0.25f, 0.75f};
    f.attack.setup(f.model, 0.0f, 0.5f, 0.0f);
    SampleChunk out(1, kFrames);
    f.attack.render(out, 192);  // b ends at 200 (its last group reads its padding)
    for (int n = 0; n < kFrames; ++n) {
        const unsigned k = 192 + static_cast<unsigned>(n);
        const float expected = 2.0f * (0.25f * f.a.samples[k] + (k < 200 ? 0.75f * f.b.samples[k] : 0.0f));
        EXPECT_NEAR(out.at(0, n), expected, 1e-5f) << k;
    }
}

TEST(AttackSignal, PastTheFirstRecordingTheOutputIsCleared) {
    AttackFixture f;
    f.attack.setup(f.model, 0.0f, 0.5f, 0.0f);
    SampleChunk out(1, kFrames);
    for (int n = 0; n < kFrames; ++n) out.at(0, n) = 1.0f;
    f.attack.render(out, 320);
    for (int n = 0; n < kFrames; ++n) EXPECT_EQ(out.at(0, n), 0.0f);
    EXPECT_TRUE(f.attack.finishedAt(300));
    EXPECT_FALSE(f.attack.finishedAt(296));
}

TEST(AttackSignal, NoFirstRecordingIsSilence) {
    AttackFixture f;
    f.model.attackSamples = {nullptr, nullptr};
    f.attack.setup(f.model, 0.0f, 0.5f, 0.5f);
    SampleChunk out(1, kFrames);
    out.at(0, 0) = 1.0f;
    f.attack.render(out, 0);
    EXPECT_EQ(out.at(0, 0), 0.0f);
}

struct BlowCase {
    const char* name;
    float hammerSlope, softPedal, equalizerSlope;
    float corner, divisor;
    int filters;
};

class AttackBlowTest : public ::testing::TestWithParam<BlowCase> {};

TEST_P(AttackBlowTest, CornerDivisorAndFiltersFollowTheBlow) {
    const BlowCase& c = GetParam();
    AttackFixture f;
    f.model.equalizerSlope = c.equalizerSlope;
    f.attack.setup(f.model, c.softPedal, 0.5f, c.hammerSlope);
    EXPECT_NEAR(f.attack.corner(), c.corner, 1e-3f);
    EXPECT_NEAR(f.attack.divisor(), c.divisor, 1e-6f);
    EXPECT_EQ(f.attack.filterCount(), c.filters);
    // Bounded and finite over the whole recording.
    SampleChunk out(1, kFrames);
    for (unsigned pos = 0; pos < 320; pos += kFrames) {
        f.attack.render(out, pos);
        for (int n = 0; n < kFrames; ++n) ASSERT_TRUE(std::isfinite(out.at(0, n)) && std::fabs(out.at(0, n)) < 100.0f);
    }
}

// f0 = 220 Hz: d = 1 + 1 / (0.22^8 + 1) for a negative slope.
// S = 8.685889 x slope (+ f0 x eq); N = S x (22050 - c) / (d f0) capped at 32.
INSTANTIATE_TEST_SUITE_P(
    Blows, AttackBlowTest,
    ::testing::Values(
        // Hard blow: third corner, d = 2, N > 0 adds the second shelf.
        BlowCase{"hard", 0.01f, 0.0f, 0.0f, 5000.0f, 2.0f, 2},
        // Soft blow, half soft pedal: blend of the first two corners; a
        // shelf of about -4 dB alone.
        BlowCase{"softPedal", -0.001f, 0.5f, 0.0f, 1500.0f, 1.0f + 1.0f / (std::pow(0.22f, 8.0f) + 1.0f), 1},
        // Very soft: N below -100 dB adds the low pass.
        BlowCase{"verySoft", -0.5f, 0.0f, 0.0f, 1000.0f, 1.0f + 1.0f / (std::pow(0.22f, 8.0f) + 1.0f), 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qndl
