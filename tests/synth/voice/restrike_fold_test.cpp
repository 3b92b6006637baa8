// SPDX-License-Identifier: GPL-3.0-or-later
// A key struck again while it rings: the new voice keeps the string's
// tuning, and the older voice's partials fold into it where the two are a
// plain sum (the same partials, coefficients and a linear output).
#include "synth/voice/voice.h"

#include "tests/support/test_note_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qndl {
namespace {

constexpr int kBlock = 64;
// -110 dBFS.
constexpr double kBound = 3.1622776601683795e-06;

// Two voices of one test note: the first struck, the second struck again
// over it `gapBlocks` later (the first then fades as a restruck voice).
struct RestrikePair {
    test::TestNoteModel note;
    NoteGeneratorShared shared{kBlock};
    NoteGenerator first{0, shared}, second{1, shared};
    SampleChunk main{1, kBlock}, secondOut{1, kBlock}, mix{1, kBlock};
    // The key's note-start stream (the test note is A3), as the manager
    // keeps one per key.
    RandomStream keyRandom{noteStartSeed(57)};
    std::vector<float> out;

    RestrikePair(float decayVelocityFactor, float detune) : note(220.5f) {
        note.shared.decayVelocityFactor = decayVelocityFactor;
        note.shared.randomDetuneAmount = detune;
    }
    ~RestrikePair() {
        first.kill();
        second.kill();
    }

    void strike(NoteGenerator& voice, float velocity, const GeneratorBase* sounding) {
        NoteStart s;
        s.model = &note.model;
        s.velocity = velocity;
        s.strikePoint = 0.12f;
        s.sounding = sounding;
        s.keyRandom = &keyRandom;
        voice.start(s);
    }
    // Both voices' mixes summed, block by block, into out.
    void render(int blocks, bool withFirst = true) {
        for (int b = 0; b < blocks; ++b) {
            std::vector<float> sum(kBlock, 0.0f);
            for (NoteGenerator* v : {&first, &second}) {
                if (v->finished() || (v == &first && !withFirst) || (v == &second && out.size() < start2_)) continue;
                EXPECT_TRUE(v->render(main, secondOut, mix, false));
                for (int n = 0; n < kBlock; ++n) sum[static_cast<size_t>(n)] += mix.at(0, n);
            }
            out.insert(out.end(), sum.begin(), sum.end());
        }
    }
    // Plays the first strike, then the second over it; fold: whether the
    // second takes the first over once its fade and the first's re-strike
    // fade are done. Returns what absorb said.
    bool play(float v1, float v2, int gapBlocks, bool fold) {
        strike(first, v1, nullptr);
        start2_ = static_cast<size_t>(gapBlocks) * kBlock;
        render(gapBlocks);
        strike(second, v2, &first);
        first.beginRestrikeFade();
        render(60);
        const bool moved = fold && second.absorb(first);
        render(1200);
        return moved;
    }

private:
    size_t start2_ = ~size_t{0};
};

double largestDifference(const std::vector<float>& a, const std::vector<float>& b) {
    double d = 0.0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) d = std::max(d, std::fabs(double(a[i]) - b[i]));
    return d;
}

TEST(RestrikeFold, TheStringStruckAgainKeepsItsTuning) {
    RestrikePair pair(0.0f, 1.0f);
    pair.strike(pair.first, 0.7f, nullptr);
    pair.strike(pair.second, 0.5f, &pair.first);
    SynthGeneratorGovernor& a = pair.first.mainGovernor();
    SynthGeneratorGovernor& b = pair.second.mainGovernor();
    ASSERT_EQ(a.partialCount(), b.partialCount());
    ASSERT_GT(a.partialCount(), 6);
    for (int i = 0; i < a.partialCount(); ++i) EXPECT_EQ(a.frequency(i), b.frequency(i)) << i;
    // A fresh strike draws its own detune.
    RestrikePair fresh(0.0f, 1.0f);
    fresh.strike(fresh.first, 0.7f, nullptr);
    fresh.strike(fresh.second, 0.5f, nullptr);
    int differing = 0;
    for (int i = 0; i < a.partialCount(); ++i)
        differing += fresh.first.mainGovernor().frequency(i) != fresh.second.mainGovernor().frequency(i);
    EXPECT_GT(differing, a.partialCount() / 2);
}

// The folded form against both voices rendered apart. Right after the fold
// the two agree within -110 dBFS: the states add exactly but for one
// rounding. Later they part as far as two runs of the single-precision
// recurrence part whose roundings differ (a random walk of the phase, the
// same walk that separates either form from exact arithmetic): at most
// -70 dB under the note's peak over 1.2 s. Where no partial matches,
// nothing moves and the bytes stay.
TEST(RestrikeFold, TheFoldedVoiceSoundsAsBothVoices) {
    struct Case {
        float decayVelocityFactor, v1, v2;
        int gapBlocks;
        bool folds;
    };
    const Case cases[] = {
        {0.0f, 0.8f, 0.5f, 20, true},   // softer again: the decays do not depend on the blow
        {0.0f, 0.4f, 0.9f, 100, true},  // louder again, later
        {0.0f, 0.6f, 0.6f, 3, true},    // at once, alike
        {0.5f, 0.8f, 0.5f, 20, false},  // the blow scales the decays: no partial matches
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.decayVelocityFactor << " " << c.v1 << " " << c.v2 << " " << c.gapBlocks);
        RestrikePair plain(c.decayVelocityFactor, 1.0f), folded(c.decayVelocityFactor, 1.0f);
        EXPECT_FALSE(plain.play(c.v1, c.v2, c.gapBlocks, false));
        EXPECT_EQ(folded.play(c.v1, c.v2, c.gapBlocks, true), c.folds);
        ASSERT_EQ(plain.out.size(), folded.out.size());
        const double peak = largestDifference(plain.out, std::vector<float>(plain.out.size(), 0.0f));
        ASSERT_GT(peak, 0.01);
        const double d = largestDifference(plain.out, folded.out);
        if (c.folds) {
            const auto at = static_cast<size_t>(c.gapBlocks + 60) * kBlock;
            const std::vector<float> a(plain.out.begin() + at, plain.out.begin() + at + kBlock);
            const std::vector<float> b(folded.out.begin() + at, folded.out.begin() + at + kBlock);
            EXPECT_LE(largestDifference(a, b), kBound);
            EXPECT_LE(d, 3.1622776601683795e-4 * peak);
            // The older voice has no partial left; it ends with its attack.
            EXPECT_EQ(folded.first.mainPartialCount(), 0);
        } else {
            EXPECT_EQ(d, 0.0);
        }
    }
}

// No fold while either output still moves: the re-strike fade of the older
// voice, the fade-in of the new one.
TEST(RestrikeFold, NoFoldWhileAFadeRuns) {
    RestrikePair pair(0.0f, 1.0f);
    pair.strike(pair.first, 0.8f, nullptr);
    for (int b = 0; b < 10; ++b) ASSERT_TRUE(pair.first.render(pair.main, pair.secondOut, pair.mix, false));
    pair.strike(pair.second, 0.5f, &pair.first);
    pair.first.beginRestrikeFade();
    ASSERT_TRUE(pair.first.render(pair.main, pair.secondOut, pair.mix, false));
    ASSERT_TRUE(pair.second.render(pair.main, pair.secondOut, pair.mix, false));
    const int before = pair.first.mainPartialCount();
    EXPECT_FALSE(pair.second.absorb(pair.first));
    EXPECT_EQ(pair.first.mainPartialCount(), before);
    // Nor into itself, nor from a voice that was never struck again.
    EXPECT_FALSE(pair.second.absorb(pair.second));
    RestrikePair apart(0.0f, 1.0f);
    apart.strike(apart.first, 0.8f, nullptr);
    apart.strike(apart.second, 0.5f, &apart.first);
    for (int b = 0; b < 60; ++b)
        for (NoteGenerator* v : {&apart.first, &apart.second})
            ASSERT_TRUE(v->render(apart.main, apart.secondOut, apart.mix, false));
    EXPECT_FALSE(apart.second.absorb(apart.first));
}

}  // namespace
}  // namespace qndl
