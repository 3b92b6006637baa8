// SPDX-License-Identifier: GPL-3.0-or-later
// The resonance bank measured: undamped strings ring at their frequencies
// and free decay, closed dampers at the damped decay, a released pedal
// raises the decay by the slew per block, the lane groups, the pedal
// damper value and the pedal smoother.
#include "synth/stages/resonance_bank.h"

#include "model/piano_model.h"
#include "model/resonance_data.h"
#include "tests/support/signal_measure.h"
#include "tests/support/synthetic_instrument.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <random>

namespace qndl {
namespace {

constexpr float kRate = 48000.0f;
constexpr int kBlock = 64;

// Two notes of two resonators each and one duplex resonator.
ResonanceData smallData() {
    ResonanceData d;
    d.resonatorFrequencies = {220.0f, 440.0f, 330.0f, 660.0f, 1500.0f};
    d.resonatorInputGains = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    d.resonatorDampedDecays = {40.0f, 40.0f, 40.0f, 40.0f, 40.0f};
    d.resonatorFreeDecays = {2.0f, 2.0f, 2.0f, 2.0f, 2.0f};
    d.noteResonators = {{0, 1}, {2, 3}};
    d.resonatorNoteCounts = {1, 1, 1, 1, 0};
    d.firstAlwaysFreeResonator = 4;
    return d;
}

HarpBankSettings settings(float slew = 1.0f) {
    HarpBankSettings s;
    s.engineRate = kRate;
    s.blockSize = kBlock;
    s.slewFactor = slew;
    return s;
}

// Excites the bank with a short burst, then lets it ring; returns the output.
std::vector<float> ring(HarpBank& bank, float pedal, int blocks) {
    SampleChunk in(1, kBlock), out(1, kBlock);
    std::vector<float> y;
    for (int b = 0; b < blocks; ++b) {
        in.clear();
        if (b == 0) in.at(0, 0) = 1.0f;
        out.clear();
        bank.process(out, in, pedal);
        y.insert(y.end(), out.channel(0), out.channel(0) + kBlock);
    }
    return y;
}

// Decay rate (1/s) of the magnitude at f between two windows of y.
double measuredDecay(const std::vector<float>& y, double f, double t0, double t1) {
    const size_t w = 4800;
    auto at = [&](double t) {
        const size_t from = static_cast<size_t>(t * kRate);
        return test::magnitudeAt({y.begin() + from, y.begin() + from + w}, f, kRate);
    };
    return std::log(at(t0) / at(t1)) / (t1 - t0);
}

TEST(HarpBank, WithThePedalDownTheStringsRingAtTheirFrequenciesAndFreeDecay) {
    HarpBank bank;
    bank.configure(settings(), smallData());
    const std::vector<float> y = ring(bank, 1.0f, 1500);  // 2 s
    for (int i = 0; i < 4; ++i) {
        const double f = bank.frequency(i);
        EXPECT_NEAR(measuredDecay(y, f, 0.2, 1.2), 2.0, 0.2) << f;
        // Energy at the string, little half a tone away.
        const std::vector<float> part(y.begin() + 9600, y.begin() + 19200);
        EXPECT_GT(test::magnitudeAt(part, f, kRate), 10.0 * test::magnitudeAt(part, f * 1.06, kRate)) << f;
    }
}

TEST(HarpBank, ClosedDampersDecayAtTheDampedRateAndDuplexStringsRingFree) {
    // The string resonators alone: the damped rate.
    ResonanceData strings = smallData();
    for (auto* v : {&strings.resonatorFrequencies, &strings.resonatorInputGains, &strings.resonatorDampedDecays,
                    &strings.resonatorFreeDecays})
        v->pop_back();
    HarpBank damped;
    damped.configure(settings(), strings);
    EXPECT_NEAR(measuredDecay(ring(damped, 0.0f, 400), 220.0, 0.02, 0.12), 40.0, 2.0);
    // With the duplex resonator: once the strings have died it rings on freely.
    HarpBank bank;
    bank.configure(settings(), smallData());
    EXPECT_FLOAT_EQ(bank.decayRate(4), 2.0f);
    EXPECT_NEAR(measuredDecay(ring(bank, 0.0f, 1000), 1500.0, 0.4, 1.0), 2.0, 0.2);
}

TEST(HarpBank, ALiftedKeyDamperFreesOnlyItsOwnNote) {
    HarpBank bank;
    bank.configure(settings(), smallData());
    bank.setNoteDamper(1, 1.0f);
    ring(bank, 0.0f, 1);
    EXPECT_FLOAT_EQ(bank.decayRate(2), 2.0f);
    EXPECT_FLOAT_EQ(bank.decayRate(3), 2.0f);
    EXPECT_FLOAT_EQ(bank.decayRate(0), 40.0f);
    // Past the note count: ignored.
    bank.setNoteDamper(7, 1.0f);
    EXPECT_FLOAT_EQ(bank.decayRate(1), 40.0f);
}

// Resonators shared by several notes follow the most lifted of them, as
// the notes' dampers move in any order (a note rising to the largest,
// one below it, the one that held it falling), with the pedal moving too;
// each block's decay rates are the definition's, worked out here from
// every note. Slews are instant, the lifts 0, 0.5 or 1.
TEST(HarpBank, SharedResonatorsFollowTheirMostLiftedNote) {
    ResonanceData d;
    d.noteResonators = {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {0, 4}, {5}};
    d.resonatorNoteCounts = {2, 2, 3, 2, 2, 1};
    for (int i = 0; i < 7; ++i) {
        d.resonatorFrequencies.push_back(200.0f + 150.0f * i);
        d.resonatorInputGains.push_back(1.0f);
        d.resonatorDampedDecays.push_back(40.0f + i);
        d.resonatorFreeDecays.push_back(2.0f + 0.5f * i);
    }
    d.resonatorNoteCounts.push_back(0);
    d.firstAlwaysFreeResonator = 6;
    HarpBank bank;
    bank.configure(settings(1e6f), d);
    std::vector<float> lifts(d.noteResonators.size(), 0.0f);
    std::mt19937 random(54);
    for (int block = 0; block < 400; ++block) {
        for (int moves = static_cast<int>(random() % 3); moves > 0; --moves) {
            const size_t note = random() % lifts.size();
            lifts[note] = 0.5f * static_cast<float>(random() % 3);
            bank.setNoteDamper(static_cast<int>(note), lifts[note]);
        }
        const float pedal = block % 50 < 10 ? 0.75f : 0.0f;
        ring(bank, pedal, 1);
        for (size_t r = 0; r < d.resonatorFrequencies.size(); ++r) {
            float most = r >= d.firstAlwaysFreeResonator ? 1.0f : 0.0f;
            for (size_t n = 0; n < lifts.size(); ++n)
                for (unsigned listed : d.noteResonators[n])
                    if (listed == r) most = std::max(most, damperFactor(lifts[n]));
            const float lift = std::max(most, pedal);
            const float expected =
                d.resonatorDampedDecays[r] + lift * (d.resonatorFreeDecays[r] - d.resonatorDampedDecays[r]);
            ASSERT_EQ(bank.decayRate(static_cast<int>(r)), expected) << "block " << block << ", resonator " << r;
        }
    }
}

// A resonator stands for the partials of every note listing it, and takes
// up the excitation in the share of those strings that are open: a held
// key alone opens a shared resonator by its own part, the pedal opens it
// all. Resonator 0 is shared by three notes, resonator 1 is note 0's alone;
// every case frees both (the same decay), so the answer follows the share.
TEST(HarpBank, ASharedResonatorAnswersInTheShareOfItsOpenStrings) {
    ResonanceData d;
    d.resonatorFrequencies = {300.0f, 500.0f};
    d.resonatorInputGains = {1.0f, 1.0f};
    d.resonatorDampedDecays = {40.0f, 40.0f};
    d.resonatorFreeDecays = {2.0f, 2.0f};
    d.noteResonators = {{0, 1}, {0}, {0}};
    d.resonatorNoteCounts = {3, 1};
    d.firstAlwaysFreeResonator = 2;
    struct Case {
        std::vector<int> held;
        float pedal, share;  // of resonator 0
    };
    const Case cases[] = {
        {{}, 1.0f, 1.0f},        {{0, 1, 2}, 0.0f, 1.0f}, {{0}, 0.0f, 1.0f / 3.0f},
        {{0, 2}, 0.0f, 2.0f / 3.0f}, {{0}, 0.5f, 0.5f},
    };
    const auto answer = [&](const Case& c) {
        HarpBank bank;
        bank.configure(settings(), d);
        for (int note : c.held) bank.setNoteDamper(note, 1.0f);
        const std::vector<float> y = ring(bank, c.pedal, 150);  // 0.2 s
        EXPECT_FLOAT_EQ(bank.decayRate(0), 2.0f);
        const std::vector<float> part(y.begin() + 2400, y.begin() + 7200);
        return std::pair{test::magnitudeAt(part, 300.0, kRate), test::magnitudeAt(part, 500.0, kRate)};
    };
    const auto open = answer(cases[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.held) + " pedal " + std::to_string(c.pedal));
        const auto [shared, own] = answer(c);
        EXPECT_NEAR(shared / open.first, c.share, 0.01);
        EXPECT_NEAR(own / open.second, 1.0, 0.01);
    }
    // Dampers moving in another order land on the same share: three lifted,
    // two of them falling again (instant slews), one third left.
    HarpBank bank;
    bank.configure(settings(1e6f), d);
    for (int note : {2, 0, 1}) bank.setNoteDamper(note, 1.0f);
    for (int note : {1, 2}) bank.setNoteDamper(note, 0.0f);
    const std::vector<float> y = ring(bank, 0.0f, 150);
    const std::vector<float> part(y.begin() + 2400, y.begin() + 7200);
    EXPECT_NEAR(test::magnitudeAt(part, 300.0, kRate) / open.first, 1.0f / 3.0f, 0.01);
}

TEST(HarpBank, ReleasingThePedalRaisesTheDecayByTheSlewPerBlock) {
    HarpBank bank;
    bank.configure(settings(0.7f), smallData());
    ring(bank, 1.0f, 2);
    ASSERT_FLOAT_EQ(bank.decayRate(0), 2.0f);
    const float slew = bank.slewPerBlock(0);
    EXPECT_FLOAT_EQ(slew, 0.7f * 40.0f * kBlock / kRate);
    float previous = bank.decayRate(0);
    int blocks = 0;
    while (bank.decayRate(0) < 40.0f && blocks < 100000) {
        ring(bank, 0.0f, 1);
        ++blocks;
        const float step = bank.decayRate(0) - previous;
        ASSERT_LE(step, slew * 1.0001f);
        previous = bank.decayRate(0);
    }
    EXPECT_NEAR(blocks, std::ceil(38.0f / slew), 1.0);
}

TEST(HarpBank, DamperChangesBelowAThousandthLeaveTheCoefficients) {
    HarpBank bank;
    bank.configure(settings(), smallData());
    ring(bank, 0.5f, 1);
    const float before = bank.decayRate(0);
    ring(bank, 0.5005f, 1);
    EXPECT_EQ(bank.decayRate(0), before);
    ring(bank, 0.6f, 1);
    EXPECT_LT(bank.decayRate(0), before);
}

// The bank's earlier sample loop, kept here as the reference its vector
// routine must reproduce bit for bit: per pair of lane groups y = (k0 x +
// k1 y1) + k2 y2, the pair summed into one quad per frame, the four lanes
// of each frame added to the output from the first lane on.
void earlierHarpLoop(std::vector<float>& state, const std::vector<float>& k, int groups, const float* x, float* y,
                     int frames) {
    for (float& v : state) v = v + 1e-12f - 1e-12f;
    alignas(16) float scratch[4 * 64] = {};
    for (int g = 0; g < groups; g += 2) {
        const float* c = k.data() + 12 * g;
        float* st = state.data() + 8 * g;
        const __m128 a0 = _mm_loadu_ps(c), a1 = _mm_loadu_ps(c + 4), a2 = _mm_loadu_ps(c + 8);
        const __m128 b0 = _mm_loadu_ps(c + 12), b1 = _mm_loadu_ps(c + 16), b2 = _mm_loadu_ps(c + 20);
        __m128 ya2 = _mm_loadu_ps(st), ya1 = _mm_loadu_ps(st + 4);
        __m128 yb2 = _mm_loadu_ps(st + 8), yb1 = _mm_loadu_ps(st + 12);
        for (int j = 0; j < frames; ++j) {
            const __m128 in = _mm_set1_ps(x[j]);
            const __m128 ya = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a0, in), _mm_mul_ps(a1, ya1)), _mm_mul_ps(a2, ya2));
            const __m128 yb = _mm_add_ps(_mm_add_ps(_mm_mul_ps(b0, in), _mm_mul_ps(b1, yb1)), _mm_mul_ps(b2, yb2));
            ya2 = ya1;
            ya1 = ya;
            yb2 = yb1;
            yb1 = yb;
            float* q = scratch + 4 * j;
            _mm_store_ps(q, _mm_add_ps(_mm_load_ps(q), _mm_add_ps(ya, yb)));
        }
        _mm_storeu_ps(st, ya2);
        _mm_storeu_ps(st + 4, ya1);
        _mm_storeu_ps(st + 8, yb2);
        _mm_storeu_ps(st + 12, yb1);
    }
    for (int j = 0; j < frames; ++j) y[j] += scratch[4 * j] + scratch[4 * j + 1] + scratch[4 * j + 2] + scratch[4 * j + 3];
}

// Each kernel at resonator counts that reach every pass width and an odd
// last pair: 21 (three pairs of groups), 40 (five), 56 (seven), 100
// (thirteen) and the concert grand's 282 (thirty-six).
class HarpKernel : public ::testing::TestWithParam<std::tuple<HarpPath, int>> {};

TEST_P(HarpKernel, GivesTheEarlierLoopsOutputBitForBit) {
    const auto [path, resonators] = GetParam();
    if (path == HarpPath::kAvx2 && !bankAvx2Available()) GTEST_SKIP() << "no AVX2 on this processor";
    // Decays from fast to very slow, driven by noise and then left to ring
    // into the range where the state flush acts.
    HarpImpl_SIMD impl;
    impl.setPath(path);
    ASSERT_EQ(impl.path(), path);
    impl.setResonatorCount(resonators);
    const int groups = impl.groupCount();
    std::vector<float> k(static_cast<size_t>(12 * groups), 0.0f), state(static_cast<size_t>(8 * groups), 0.0f);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < resonators; ++i) {
        const double w = 2.0 * 3.141592653589793 * (60.0 + 4000.0 * unit(random)) / kRate;
        const float l = -(0.5f + 200.0f * unit(random)) / kRate;
        const float k0 = static_cast<float>(std::sin(w)) * (1.0f + l) * (0.1f + unit(random));
        const float nk1 = static_cast<float>(-2.0 * std::cos(w)) * (1.0f + l);
        const float nk2 = 1.0f + 2.0f * l;
        impl.setCoefficients(i, k0, nk1, nk2);
        float* c = k.data() + 12 * (i / 4) + i % 4;
        c[0] = k0;
        c[4] = -nk1;
        c[8] = -nk2;
    }
    SampleChunk in(1, kBlock), out(1, kBlock);
    std::vector<float> expected(kBlock);
    for (int block = 0; block < 400; ++block) {
        for (int j = 0; j < kBlock; ++j) in.at(0, j) = block < 20 ? unit(random) - 0.5f : 0.0f;
        for (int j = 0; j < kBlock; ++j) out.at(0, j) = expected[static_cast<size_t>(j)] = 0.25f * j;
        impl.process(out, in);
        earlierHarpLoop(state, k, groups, in.channel(0), expected.data(), kBlock);
        ASSERT_EQ(std::memcmp(out.channel(0), expected.data(), sizeof(float) * kBlock), 0) << "block " << block;
    }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, HarpKernel,
                         ::testing::Combine(::testing::Values(HarpPath::kSse, HarpPath::kAvx2),
                                            ::testing::Values(21, 40, 56, 100, 282)));

TEST(HarpBank, ResonatorsRunInPairsOfFourLaneGroups) {
    struct Case {
        int resonators, groups;
    } cases[] = {{1, 2}, {5, 2}, {8, 2}, {9, 4}, {17, 6}};
    for (const Case& c : cases) {
        HarpImpl_SIMD impl;
        impl.setResonatorCount(c.resonators);
        EXPECT_EQ(impl.groupCount(), c.groups) << c.resonators;
    }
}

// A resonator sits a cent above the partial it stands for. Driven by a
// decaying partial, a resonator answers partly in phase with it, with the
// sign of their offset: from above the answer adds to the partial (a
// positive part in phase with the drive over its first seconds), from
// below it would cancel it (the partial two cents up, the resonator a
// cent under it). Pedal down, every string free.
TEST(HarpBank, AnswersAPartialFromAboveSoThatItAddsToIt) {
    HarpBank bank;
    const ResonanceData data = smallData();
    bank.configure(settings(), data);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(1200.0 * std::log2(bank.frequency(i) / data.resonatorFrequencies[static_cast<size_t>(i)]), 1.0,
                    1e-3);
    struct Case {
        int resonator;
        double driveCents;  // the partial against the resonator's data frequency
        bool adds;
    };
    for (const Case c : {Case{0, 0.0, true}, Case{1, 0.0, true}, Case{3, 0.0, true}, Case{0, 2.0, false},
                         Case{3, 2.0, false}}) {
        SCOPED_TRACE(std::to_string(c.resonator) + " at " + std::to_string(c.driveCents) + " cents");
        const double f = data.resonatorFrequencies[static_cast<size_t>(c.resonator)] * std::exp2(c.driveCents / 1200.0);
        bank.reset();
        SampleChunk in(1, kBlock), out(1, kBlock);
        double inPhase = 0.0;
        const double w = 2.0 * 3.141592653589793 * f / kRate;
        for (int n0 = 0; n0 < static_cast<int>(3.0f * kRate); n0 += kBlock) {
            for (int j = 0; j < kBlock; ++j) {
                const double t = (n0 + j) / static_cast<double>(kRate);
                in.at(0, j) = static_cast<float>(std::exp(-0.7 * t) * std::cos(w * (n0 + j)));
            }
            out.clear();
            bank.process(out, in, 1.0f);
            for (int j = 0; j < kBlock; ++j) inPhase += out.at(0, j) * in.at(0, j);
        }
        EXPECT_EQ(inPhase > 0.0, c.adds) << inPhase;
    }
}

TEST(HarpBank, BuildsFromAModelsResonanceData) {
    test::SyntheticInstrument piano;
    piano.param.userValues().sympatheticResonance = 1.0f;
    piano.refresh();
    piano.data.sevenValueBlock[4] = 0.01f;  // detune spread
    piano.refresh();
    PianoModel model;
    model.resonanceData = smallData();
    HarpBank bank;
    bank.configure(piano.param, model);
    EXPECT_EQ(bank.resonatorCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const float f0 = model.resonanceData.resonatorFrequencies[i];
        // The detune spread over the cent the bank answers from above.
        EXPECT_GE(bank.frequency(i), f0 * 1.01f);
        EXPECT_LT(bank.frequency(i), f0 * 1.0206f);
    }
}

TEST(PedalDamperTracker, TheHarmonicPedalWaitsAfterTheSustainPedalDrops) {
    PedalDamperTracker tracker;
    EXPECT_FLOAT_EQ(tracker.update(1.0f, 1.0f, 0.5f, kBlock, kRate), 1.0f);
    // Sustain up, harmonic held: 0.3 s of the sustain value alone.
    int blocks = 0;
    while (tracker.update(0.0f, 1.0f, 0.5f, kBlock, kRate) == 0.0f) ++blocks;
    EXPECT_EQ(blocks, static_cast<int>(0.3f * kRate) / kBlock);
    EXPECT_FLOAT_EQ(tracker.update(0.0f, 1.0f, 0.5f, kBlock, kRate), 1.0f);
    EXPECT_FLOAT_EQ(tracker.update(0.5f, 0.0f, 0.5f, kBlock, kRate), damperFactor(0.5f));
}

TEST(ControlSmoother, AStepSpreadsOverTheWindowAndSettles) {
    ControlSmoother smoother;
    const unsigned w = 256, b = 64;
    smoother.configure(w, b);
    smoother.setTarget(1.0f);
    std::vector<float> y;
    int blocks = 0;
    while (!smoother.isSteady() && blocks < 100) {
        smoother.process(b);
        y.insert(y.end(), smoother.output().channel(0), smoother.output().channel(0) + b);
        ++blocks;
    }
    EXPECT_EQ(blocks, static_cast<int>(w / b + 2) + 1);
    for (size_t i = 1; i < y.size(); ++i) ASSERT_GE(y[i], y[i - 1] - 1e-6f);
    EXPECT_NEAR(y.back(), 1.0f, 1e-5f);
    // The output is the running sum of the window: half way at its middle.
    EXPECT_NEAR(y[w / 2], 0.5f, 0.05f);
}

TEST(ControlSmoother, AWindowOfZeroPassesTheValue) {
    ControlSmoother smoother;
    smoother.configure(0, 64);
    smoother.setTarget(0.7f);
    smoother.process(64);
    EXPECT_EQ(smoother.output().at(0, 0), 0.7f);
    EXPECT_EQ(smoother.output().at(0, 63), 0.7f);
}

TEST(HarpBankDeathTest, BrokenInvariantsNameTheirPlace) {
    ControlSmoother smoother;
    EXPECT_DEATH(smoother.configure(6, 64), "usnd:37");
    ResonanceData bad = smallData();
    bad.noteResonators[0] = {4};
    HarpBank bank;
    EXPECT_DEATH(bank.configure(settings(), bad), "usnd:321");
}

}  // namespace
}  // namespace qndl
