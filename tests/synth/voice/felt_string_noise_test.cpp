// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/voice/felt_string_noise.h"

#include "dsp/sample_chunk.h"
#include "model/piano_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace qndl {
namespace {

constexpr int kFrames = 64;

struct FeltFixture {
    SharedNoteParams shared;
    NoteModel model;
    FeltStringNoise felt;

    explicit FeltFixture(float shelfDb = 0.0f) {
        model.sharedParams = &shared;
        (void)model.engineRate.set(44100.0f);
        model.damperNoiseGain = 0.5f;
        model.feltNoiseKnee = 0.4f;
        model.feltNoiseShelfGain = shelfDb;
        model.feltNoiseShelfCorner = 1000.0f;
        felt.setup(model);
    }
};

SampleChunk constantBlock(float v) {
    SampleChunk block(1, kFrames);
    for (int n = 0; n < kFrames; ++n) block.at(0, n) = v;
    return block;
}

TEST(FeltStringNoise, LiftedFeltAddsNothing) {
    FeltFixture f;
    SampleChunk block = constantBlock(0.3f);
    f.felt.process(block, 1.0f);
    f.felt.process(block, 1.0f);
    for (int n = 0; n < kFrames; ++n) EXPECT_EQ(block.at(0, n), 0.3f);
}

TEST(FeltStringNoise, ContactStepRampsTheNoiseInLinearly) {
    // 0 dB shelf: the noise is level x knee(|x|) x (1 - c_i), c_i = 1 - i / n.
    FeltFixture f;
    SampleChunk block = constantBlock(-0.5f);
    f.felt.process(block, 0.0f);
    const float noise = 0.5f * FeltStringNoise::knee(0.5f, 0.4f);
    for (int n = 0; n < kFrames; ++n) EXPECT_NEAR(block.at(0, n), -0.5f + noise * n / kFrames, 1e-6f) << n;
    EXPECT_EQ(f.felt.lastContact(), 0.0f);
    // Resting felt: the full noise in the next block.
    SampleChunk next = constantBlock(-0.5f);
    f.felt.process(next, 0.0f);
    for (int n = 0; n < kFrames; ++n) EXPECT_NEAR(next.at(0, n), -0.5f + noise, 1e-6f);
}

TEST(FeltStringNoise, KneePiecesMeetAtHalfTheKnee) {
    for (float k : {0.1f, 0.4f, 0.9f}) {
        const float u = 0.5f * k;
        EXPECT_NEAR((2.0f / k - 1.0f) * u, 1.0f - 0.5f * k, 1e-6f);
        EXPECT_NEAR(FeltStringNoise::knee(u, k), 1.0f - 0.5f * k, 1e-6f);
        EXPECT_NEAR(FeltStringNoise::knee(std::nextafter(u, 1.0f), k), 1.0f - 0.5f * k, 1e-6f);
    }
}

TEST(FeltStringNoise, ShelfShapesTheNoise) {
    // A +12 dB low shelf on a constant (DC) rectified signal: the noise
    // settles at four times the unshelved level.
    FeltFixture f(12.0f);
    SampleChunk block(1, kFrames);
    for (int b = 0; b < 200; ++b) {
        block = constantBlock(0.0f);
        for (int n = 0; n < kFrames; ++n) block.at(0, n) = 0.25f;
        f.felt.process(block, 0.0f);
    }
    const float noise = 0.5f * FeltStringNoise::knee(0.25f, 0.4f);
    EXPECT_NEAR(block.at(0, kFrames - 1) - 0.25f, noise * std::pow(10.0f, 12.0f / 20.0f), 1e-3f);
}

// The felt's noise as it reads, group by group (the contact of lane k of
// the group from sample i: (c0 + i step) + k step), with a shelf of its own.
void plainFelt(const FeltFixture& f, BlockBiquad& shelf, float& last, float* x, int n, float contact) {
    if (contact == 1.0f && last == 1.0f) return;
    const float knee = f.model.feltNoiseKnee, level = f.model.damperNoiseGain;
    const float step = std::fabs(contact - last) > 1e-5f ? (contact - last) / n : 0.0f;
    for (int from = 0; from < n; from += 64) {
        const int length = std::min(64, n - from);
        float run[64];
        for (int j = 0; j < length; ++j) {
            const int i = from + j - j % 4;
            const float u = std::fabs(x[from + j]);
            const float y = u <= 0.5f * knee ? (2.0f / knee - 1.0f) * u : (1.0f - knee) + u;
            const float c = (last + static_cast<float>(i) * step) + static_cast<float>(j % 4) * step;
            run[j] = y * (1.0f - c);
        }
        shelf.processFlushingEachGroup(run, static_cast<unsigned>(length));
        for (int j = 0; j < length; ++j) x[from + j] = x[from + j] + level * run[j];
    }
    last += n * step;
    if (last > 0.9999f) last = 1.0f;
}

// Blocks of a contact that moves, holds (also by less than the smallest
// step) and lifts again, of 16, 64 and 128 frames: the felt gives the bytes
// of its plain form.
TEST(FeltStringNoise, HeldAndMovingContactsGiveThePlainFormsBytes) {
    const std::vector<float> contacts = {0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.500004f, 0.500004f, 1.0f, 1.0f, 0.2f, 0.2f};
    for (int frames : {16, 64, 128}) {
        SCOPED_TRACE(frames);
        FeltFixture f(6.0f);
        BlockBiquad shelf;
        shelf.setLowShelf(6.0f, 1000.0 / 44100.0);
        float last = 1.0f;
        SampleChunk block(1, frames), want(1, frames);
        for (size_t b = 0; b < contacts.size(); ++b) {
            for (int n = 0; n < frames; ++n)
                block.at(0, n) = n % 9 == 4 ? -0.0f : 0.6f * std::sin(0.37f * static_cast<float>(n + frames * b));
            want = block;
            f.felt.process(block, contacts[b]);
            plainFelt(f, shelf, last, want.channel(0), frames, contacts[b]);
            ASSERT_EQ(std::memcmp(block.channel(0), want.channel(0), sizeof(float) * frames), 0) << "block " << b;
            ASSERT_EQ(f.felt.lastContact(), last) << "block " << b;
        }
    }
}

struct ModelTypeCase {
    bool typeOne, typeThree;
};

class FeltModelTypeTest : public ::testing::TestWithParam<ModelTypeCase> {};

TEST_P(FeltModelTypeTest, SomeInstrumentsHaveNoFeltNoise) {
    FeltFixture f;
    f.shared.isModelTypeOne = GetParam().typeOne;
    f.shared.isModelTypeThree = GetParam().typeThree;
    f.felt.setup(f.model);
    EXPECT_EQ(f.felt.level(), 0.0f);
    SampleChunk block = constantBlock(0.3f);
    f.felt.process(block, 0.0f);
    for (int n = 0; n < kFrames; ++n) EXPECT_EQ(block.at(0, n), 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Types, FeltModelTypeTest, ::testing::Values(ModelTypeCase{true, false}, ModelTypeCase{false, true}));

}  // namespace
}  // namespace qndl
