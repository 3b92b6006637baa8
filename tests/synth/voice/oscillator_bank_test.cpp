// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/voice/oscillator_bank.h"

#include "dsp/sample_chunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace qndl {
namespace {

struct BankCase {
    const char* name;
    int variant;
    BankPath path;
};

// Coefficient pair of a partial in the bank's form.
void coefficientPair(const SGenImpl_Base& bank, double r, double w, float& first, float& second) {
    const double twoCos = 2.0 * std::cos(w);
    if (bank.hornerForm) {
        first = static_cast<float>(-r / twoCos);
        second = static_cast<float>(twoCos * r);
    } else {
        first = static_cast<float>(-r * r);
        second = static_cast<float>(twoCos * r);
    }
}

std::unique_ptr<SGenImpl_Base> makeBank(const BankCase& c, int capacity) {
    std::unique_ptr<SGenImpl_Base> bank;
    createBank(bank, c.variant);
    bank->setCapacity(capacity);
    if (auto* vector = dynamic_cast<SGenImpl_SSE*>(bank.get())) vector->setPath(c.path);
    return bank;
}

class BankTest : public ::testing::TestWithParam<BankCase> {
protected:
    void SetUp() override {
        if (GetParam().path == BankPath::kAvx2 && !bankAvx2Available()) GTEST_SKIP() << "no AVX2 here";
    }
};

TEST_P(BankTest, UndampedPartialReproducesTheSine) {
    auto bank = makeBank(GetParam(), 16);
    const double w = M_PI / 4.0;
    bank->count = 1;
    bank->prepare();
    float a, b;
    coefficientPair(*bank, 1.0, w, a, b);
    bank->setCoefficients(0, a, b);
    bank->setState(0, 0.0f, static_cast<float>(std::sin(w)));
    SampleChunk out(1, 64);
    bank->render(out);
    for (int n = 0; n < 64; ++n) EXPECT_NEAR(out.at(0, n), std::sin(n * w), 2e-6) << n;
}

TEST_P(BankTest, EmptyBankLeavesTheOutput) {
    auto bank = makeBank(GetParam(), 16);
    bank->count = 0;
    bank->prepare();
    SampleChunk out(1, 16);
    for (int n = 0; n < 16; ++n) out.at(0, n) = 0.25f;
    bank->render(out);
    for (int n = 0; n < 16; ++n) EXPECT_EQ(out.at(0, n), 0.25f);
}

TEST_P(BankTest, RemovingAPartialKeepsTheOthers) {
    // Three partials; the first is removed, the last moves into its slot.
    auto bank = makeBank(GetParam(), 16);
    const double w[3] = {0.1, 0.2, 0.3};
    bank->count = 3;
    bank->prepare();
    for (int i = 0; i < 3; ++i) {
        float a, b;
        coefficientPair(*bank, 1.0, w[i], a, b);
        bank->setCoefficients(i, a, b);
        bank->setState(i, 0.0f, static_cast<float>(std::sin(w[i])));
    }
    bank->removePartial(0);
    ASSERT_EQ(bank->count, 2);
    float first, second;
    bank->coefficientsAt(2, first, second);
    EXPECT_EQ(first, 0.0f);
    EXPECT_EQ(second, 0.0f);
    SampleChunk out(1, 32);
    bank->render(out);
    for (int n = 0; n < 32; ++n) EXPECT_NEAR(out.at(0, n), std::sin(n * w[1]) + std::sin(n * w[2]), 1e-5) << n;
    // Removing the last active slot only zeroes it.
    bank->removePartial(1);
    EXPECT_EQ(bank->count, 1);
    bank->stateAt(1, first, second);
    EXPECT_EQ(first, 0.0f);
    EXPECT_EQ(second, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Variants, BankTest,
                         ::testing::Values(BankCase{"scalar", 0, BankPath::kSse},
                                           BankCase{"scalarPairs", 1, BankPath::kSse},
                                           BankCase{"sse", 3, BankPath::kSse},
                                           BankCase{"avx2", 3, BankPath::kAvx2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bank of partials spread like a piano's: 30 Hz up to near the top of the
// band, decaying between 0.2 and 10 per second, random phases.
struct PartialSet {
    std::vector<float> coefficientPairs;  // Horner (c0, c1)
    std::vector<float> statePairs;
};

PartialSet pianoLikePartials(int n, double rate, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    PartialSet set;
    for (int i = 0; i < n; ++i) {
        const double f = 30.0 * std::pow(0.45 * rate / 30.0, unit(rng));
        const double decay = 0.2 * std::pow(50.0, unit(rng));
        const double w = 2.0 * M_PI * f / rate, r = std::exp(-decay / rate);
        const double amp = (0.2 + unit(rng)) / std::sqrt(n), phi = 2.0 * M_PI * unit(rng);
        const double twoCos = 2.0 * std::cos(w);
        set.coefficientPairs.push_back(static_cast<float>(-r / twoCos));
        set.coefficientPairs.push_back(static_cast<float>(twoCos * r));
        set.statePairs.push_back(static_cast<float>(amp * std::sin(phi)));
        set.statePairs.push_back(static_cast<float>(r * amp * std::sin(w + phi)));
    }
    return set;
}

TEST(VectorBank, MatchesScalarReferencesOverTenSeconds) {
    constexpr int kPartials = 2048, kBlock = 64;
    constexpr double kRate = 44100.0;
    const PartialSet set = pianoLikePartials(kPartials, kRate);

    // Two references with the same float coefficients: one steps every
    // partial in float in the bank's order of operations, one in double.
    std::vector<float> c0(kPartials), c1(kPartials), f0(kPartials), f1(kPartials);
    std::vector<double> d0(kPartials), d1(kPartials);
    for (int i = 0; i < kPartials; ++i) {
        c0[i] = set.coefficientPairs[2 * i];
        c1[i] = set.coefficientPairs[2 * i + 1];
        d0[i] = f0[i] = set.statePairs[2 * i];
        d1[i] = f1[i] = set.statePairs[2 * i + 1];
    }

    std::vector<std::unique_ptr<SGenImpl_Base>> banks;
    for (BankPath path : {BankPath::kSse, BankPath::kAvx2}) {
        if (path == BankPath::kAvx2 && !bankAvx2Available()) continue;
        auto bank = makeBank({"", 3, path}, kPartials);
        bank->count = kPartials;
        bank->prepare();
        bank->setCoefficientPairs(set.coefficientPairs.data());
        bank->setStatePairs(set.statePairs.data());
        banks.push_back(std::move(bank));
    }

    // Relative error per second of sound (error energy against the
    // reference's), so that the decayed end is judged as strictly as the
    // start.
    // - Against the float reference: 1e-5. The bank's paths compute each
    //   partial exactly as the reference does; only the order in which the
    //   partials are summed differs (a few 1e-8).
    // - Against the double reference: 1e-2. The float state's rounding
    //   (6e-8 per step) random-walks in the marginally stable recurrence
    //   and is amplified by 1 / sin w, 230 for the 30 Hz partials: about
    //   6e-8 x 230 x sqrt(441000) = 9e-3 after ten seconds. The measured
    //   figures are 4e-4 in the first second and 2e-3 at most.
    const int seconds = 10, blocksPerSecond = static_cast<int>(kRate) / kBlock;
    std::vector<SampleChunk> outs(banks.size(), SampleChunk(1, kBlock));
    std::vector<double> floatRef(kBlock), doubleRef(kBlock);
    for (int second = 0; second < seconds; ++second) {
        std::vector<double> floatError(banks.size(), 0.0), doubleError(banks.size(), 0.0);
        double refEnergy = 0.0;
        for (int block = 0; block < blocksPerSecond; ++block) {
            for (int n = 0; n < kBlock; ++n) {
                double sf = 0.0, sd = 0.0;
                for (int i = 0; i < kPartials; ++i) {
                    sf += f0[i];
                    const float y = (c0[i] * f0[i] + f1[i]) * c1[i];
                    f0[i] = f1[i];
                    f1[i] = y;
                    sd += d0[i];
                    const double z = (c0[i] * d0[i] + d1[i]) * c1[i];
                    d0[i] = d1[i];
                    d1[i] = z;
                }
                floatRef[n] = sf;
                doubleRef[n] = sd;
                refEnergy += sd * sd;
            }
            for (size_t b = 0; b < banks.size(); ++b) {
                outs[b].clear();
                banks[b]->render(outs[b]);
                for (int n = 0; n < kBlock; ++n) {
                    const double ef = outs[b].at(0, n) - floatRef[n], ed = outs[b].at(0, n) - doubleRef[n];
                    floatError[b] += ef * ef;
                    doubleError[b] += ed * ed;
                }
            }
        }
        for (size_t b = 0; b < banks.size(); ++b) {
            EXPECT_LT(std::sqrt(floatError[b] / refEnergy), 1e-5) << "path " << b << " second " << second;
            EXPECT_LT(std::sqrt(doubleError[b] / refEnergy), 1e-2) << "path " << b << " second " << second;
        }
    }
}

// Partials in the kernels' group layout: four to a group, coefficient and
// state pairs as (four firsts, four seconds), zero padded to pairs of groups.
struct GroupLayout {
    std::vector<float> coefs, state;
    int groups = 0;
};

GroupLayout groupLayout(const PartialSet& set, int partials) {
    const int slots = (partials + 7) / 8 * 8;
    GroupLayout layout{std::vector<float>(2 * slots, 0.0f), std::vector<float>(2 * slots, 0.0f), slots / 4};
    for (int i = 0; i < partials; ++i) {
        const int g = i / 4, l = i % 4;
        layout.coefs[8 * g + l] = set.coefficientPairs[2 * i];
        layout.coefs[8 * g + 4 + l] = set.coefficientPairs[2 * i + 1];
        layout.state[8 * g + l] = set.statePairs[2 * i];
        layout.state[8 * g + 4 + l] = set.statePairs[2 * i + 1];
    }
    return layout;
}

// The AVX2 routine sums each frame's lanes eight frames at a time, in the
// order of its four-frame form, and flushes tiny state values as it loads
// them where the bank used to flush them in a loop of its own first. So a
// block rendered at once with the flush gives the bytes of the state
// flushed first and the block rendered four frames at a time; for partial
// counts that fill one pass, several and a ragged last one, block lengths
// with and without a four-frame rest, a third of the partials near the
// flush's floor.
TEST(VectorBank, Avx2BlocksEqualFlushedFourFrameSteps) {
    if (!bankAvx2Available()) GTEST_SKIP() << "no AVX2";
    std::vector<float> scratch(8 * kBankMaxFrames + 16);
    for (int partials : {3, 16, 48, 52, 200}) {
        PartialSet set = pianoLikePartials(partials, 44100.0);
        for (int i = 0; i < partials; i += 3) {
            set.statePairs[2 * i] *= 1e-11f;
            set.statePairs[2 * i + 1] *= 1e-11f;
        }
        for (int frames : {8, 12, 64, 100, 1024}) {
            SCOPED_TRACE(::testing::Message() << partials << " partials, " << frames << " frames");
            GroupLayout whole = groupLayout(set, partials), steps = whole;
            for (float& x : steps.state) x = (x + 1e-12f) - 1e-12f;
            std::vector<float> wholeOut(frames, 0.25f), stepsOut(frames, 0.25f);
            bank_kernels::hornerAvx2(whole.state.data(), whole.coefs.data(), whole.groups, wholeOut.data(), frames,
                                     scratch.data(), true);
            for (int k = 0; k < frames; k += 4)
                bank_kernels::hornerAvx2(steps.state.data(), steps.coefs.data(), steps.groups, stepsOut.data() + k, 4,
                                         scratch.data());
            EXPECT_EQ(std::memcmp(wholeOut.data(), stepsOut.data(), wholeOut.size() * sizeof(float)), 0);
            EXPECT_EQ(std::memcmp(whole.state.data(), steps.state.data(), whole.state.size() * sizeof(float)), 0);
        }
    }
}

// The AVX2 routine's passes change with the partial count, its sums must
// not: every frame's eight lane sums are those of passes of six vectors in
// order and a last pass of the rest, each pass's lanes summed from its first
// vector on and added to the row, and the row's lanes folded as
// ((l0 + l4) + (l1 + l5)) + ((l2 + l6) + (l3 + l7)). Checked bit for bit,
// output and state, from one vector to fourteen (seven and thirteen take a
// pass that carries a last vector along with six), padded and full.
TEST(VectorBank, Avx2SumsAreThoseOfPassesOfSix) {
    if (!bankAvx2Available()) GTEST_SKIP() << "no AVX2";
    constexpr int kFrames = 64;
    std::vector<float> scratch(8 * kBankMaxFrames + 16);
    for (int vectors = 1; vectors <= 14; ++vectors) {
        const int partials = 8 * vectors - (vectors % 2 == 1 ? 3 : 0);
        SCOPED_TRACE(::testing::Message() << partials << " partials");
        const PartialSet set = pianoLikePartials(partials, 44100.0);
        GroupLayout layout = groupLayout(set, partials);
        // The reference steps slot 8 v + l as lane l of vector v.
        const int slots = 8 * vectors;
        std::vector<float> c0(slots), c1(slots), x0(slots), x1(slots);
        for (int i = 0; i < slots; ++i) {
            const int g = i / 4, l = i % 4;
            c0[i] = layout.coefs[8 * g + l];
            c1[i] = layout.coefs[8 * g + 4 + l];
            x0[i] = layout.state[8 * g + l];
            x1[i] = layout.state[8 * g + 4 + l];
        }
        std::vector<float> expected(kFrames, 0.25f), got(kFrames, 0.25f);
        for (int n = 0; n < kFrames; ++n) {
            float row[8];
            for (int first = 0; first < vectors; first += 6) {
                for (int l = 0; l < 8; ++l) {
                    float s = x0[8 * first + l];
                    for (int v = first + 1; v < std::min(vectors, first + 6); ++v) s += x0[8 * v + l];
                    row[l] = first == 0 ? 0.0f + s : row[l] + s;
                }
            }
            float a[4];
            for (int l = 0; l < 4; ++l) a[l] = row[l] + row[l + 4];
            expected[n] += (a[0] + a[1]) + (a[2] + a[3]);
            for (int i = 0; i < slots; ++i) {
                const float y = (c0[i] * x0[i] + x1[i]) * c1[i];
                x0[i] = x1[i];
                x1[i] = y;
            }
        }
        bank_kernels::hornerAvx2(layout.state.data(), layout.coefs.data(), layout.groups, got.data(), kFrames,
                                 scratch.data());
        EXPECT_EQ(std::memcmp(expected.data(), got.data(), sizeof(float) * kFrames), 0);
        for (int i = 0; i < slots; ++i) {
            const int g = i / 4, l = i % 4;
            EXPECT_EQ(layout.state[8 * g + l], x0[i]) << "slot " << i;
            EXPECT_EQ(layout.state[8 * g + 4 + l], x1[i]) << "slot " << i;
        }
    }
}

// Banks rendered together share their short last passes, never a sum: each
// bank's output and state are those of its own hornerAvx2 call into a
// cleared output, bit for bit (the output written whole),
// for sets of banks that pair, make triples, find no partner or carry a
// vector along with six (7, 13), more banks than one round of pairing takes,
// blocks with and without an eight-frame rest, with and without the flush,
// a third of the partials in the flush's range.
TEST(VectorBank, Avx2PackedBanksEqualEachBankAlone) {
    if (!bankAvx2Available()) GTEST_SKIP() << "no AVX2";
    std::vector<int> many;
    for (int b = 0; b < 70; ++b) many.push_back(1 + (b * 7) % 13);
    const std::vector<std::vector<int>> sets = {{1, 1},    {5, 1},       {2, 2, 2},       {3, 2, 1},
                                                {4, 1, 1}, {3, 3, 4, 2}, {7, 1, 6},       {8, 4, 9, 3},
                                                {5},       {13, 11, 10, 12, 1, 2}, many};
    for (const std::vector<int>& vectors : sets) {
        const int banks = static_cast<int>(vectors.size());
        std::vector<GroupLayout> packed, alone;
        for (int b = 0; b < banks; ++b) {
            const int partials = 8 * vectors[b] - (b % 2 == 1 ? 5 : 0);
            PartialSet set = pianoLikePartials(partials, 44100.0, 11u + static_cast<unsigned>(b));
            for (int i = b % 3; i < partials; i += 3) {
                set.statePairs[2 * i] *= 1e-11f;
                set.statePairs[2 * i + 1] *= 1e-11f;
            }
            packed.push_back(groupLayout(set, partials));
        }
        for (int frames : {4, 12, 64, 1024}) {
            for (bool flush : {true, false}) {
                SCOPED_TRACE(::testing::Message() << banks << " banks from " << vectors[0] << " vectors, " << frames
                                                  << " frames, flush " << flush);
                alone = packed;
                std::vector<std::vector<float>> scratch(banks, std::vector<float>(8 * frames + 16, 0.0f));
                // Each out is written whole: what it held (here NaN) does not
                // count; the render alone adds to a cleared out.
                std::vector<std::vector<float>> out(banks, std::vector<float>(frames, std::nanf("")));
                std::vector<std::vector<float>> expected(banks, std::vector<float>(frames, 0.0f));
                std::vector<bank_kernels::HornerJob> jobs;
                for (int b = 0; b < banks; ++b) {
                    bank_kernels::hornerAvx2(alone[b].state.data(), alone[b].coefs.data(), alone[b].groups,
                                             expected[b].data(), frames, scratch[b].data(), flush);
                    jobs.push_back({packed[b].state.data(), packed[b].coefs.data(), packed[b].groups, out[b].data()});
                }
                // Rows left over from another render: a bank's first pass must not read them.
                std::vector<float> rows(bank_kernels::packedScratchFloats(frames) + 4, std::nanf(""));
                bank_kernels::hornerAvx2Packed(jobs.data(), banks, frames, rows.data() + 4, flush);
                for (int b = 0; b < banks; ++b) {
                    EXPECT_EQ(std::memcmp(out[b].data(), expected[b].data(), sizeof(float) * frames), 0) << b;
                    EXPECT_EQ(std::memcmp(packed[b].state.data(), alone[b].state.data(),
                                          sizeof(float) * packed[b].state.size()),
                              0)
                        << b;
                }
            }
        }
    }
}

TEST(VectorBank, FivePartialsTakeEightSlots) {
    auto bank = makeBank({"", 3, BankPath::kSse}, 16);
    // Dirty the storage first so that the padding must be written.
    bank->count = 16;
    bank->prepare();
    for (int i = 0; i < 16; ++i) {
        bank->setCoefficients(i, 1.0f, 1.0f);
        bank->setState(i, 1.0f, 1.0f);
    }
    bank->count = 5;
    bank->prepare();
    EXPECT_EQ(bank->coefficients.size(), 16u);
    EXPECT_EQ(bank->states.size(), 16u);
    for (int i = 5; i < 8; ++i) {
        float a, b, x0, x1;
        bank->coefficientsAt(i, a, b);
        bank->stateAt(i, x0, x1);
        EXPECT_EQ(a, 0.0f);
        EXPECT_EQ(b, 0.0f);
        EXPECT_EQ(x0, 0.0f);
        EXPECT_EQ(x1, 0.0f);
    }
    // The standard form pads to whole groups of four only.
    bank->hornerForm = false;
    bank->prepare();
    EXPECT_EQ(bank->states.size(), 16u);
    bank->count = 3;
    bank->prepare();
    EXPECT_EQ(bank->states.size(), 8u);
}

TEST(VectorBank, StatePairsFillTheGroupLayout) {
    auto bank = makeBank({"", 3, BankPath::kSse}, 16);
    bank->count = 6;
    bank->prepare();
    std::vector<float> pairs(16);
    for (int i = 0; i < 16; ++i) pairs[i] = static_cast<float>(i);
    bank->setStatePairs(pairs.data());
    bank->setCoefficientPairs(pairs.data());
    for (int i = 0; i < 6; ++i) {
        float x0, x1, a, b;
        bank->stateAt(i, x0, x1);
        bank->coefficientsAt(i, a, b);
        EXPECT_EQ(x0, 2.0f * i);
        EXPECT_EQ(x1, 2.0f * i + 1);
        EXPECT_EQ(a, 2.0f * i);
        EXPECT_EQ(b, 2.0f * i + 1);
    }
    // Group 0 holds the first members of slots 0..3 in its first quad.
    EXPECT_EQ(bank->states[1], 2.0f);
    EXPECT_EQ(bank->states[4], 1.0f);
}

TEST(VectorBank, FactoryKeepsTheCapacityAndMarksTheForm) {
    std::unique_ptr<SGenImpl_Base> bank;
    createBank(bank, 3);
    EXPECT_TRUE(bank->hornerForm);
    bank->setCapacity(64);
    createBank(bank, 0);
    EXPECT_EQ(bank->capacity, 64);
    EXPECT_FALSE(bank->hornerForm);
    EXPECT_EQ(bank->count, 0);
}

TEST(VectorBankDeath, BrokenInvariantsAssert) {
    std::unique_ptr<SGenImpl_Base> bank;
    EXPECT_DEATH(createBank(bank, 4), "syge.*136");
    createBank(bank, 3);
    EXPECT_DEATH(bank->setCapacity(24), "synth_generator_impl_sse.*11");
}

// ----- fade-in -----

struct FadeCase {
    int length;
};

class FadeInTest : public ::testing::TestWithParam<FadeCase> {};

TEST_P(FadeInTest, QuarterSineRise) {
    const int L = GetParam().length;
    SGenImpl_FPU_std bank;
    bank.startFadeIn(L);
    SampleChunk block(1, 64);
    for (int n = 0; n < 64; ++n) block.at(0, n) = 1.0f;
    bank.applyFadeIn(block);
    for (int n = 0; n < 64; ++n) {
        const double expected = n < L ? std::sin(n * M_PI / (2.0 * L)) : 1.0;
        EXPECT_NEAR(block.at(0, n), expected, 1e-6) << n;
    }
    EXPECT_EQ(bank.rampRemaining, std::max(0, L - 64));
}

INSTANTIATE_TEST_SUITE_P(Lengths, FadeInTest, ::testing::Values(FadeCase{1}, FadeCase{17}, FadeCase{64}, FadeCase{100}));

TEST(FadeIn, ContinuesAcrossBlocks) {
    SGenImpl_FPU_std bank;
    bank.startFadeIn(100);
    SampleChunk block(1, 64);
    for (int pass = 0; pass < 2; ++pass) {
        for (int n = 0; n < 64; ++n) block.at(0, n) = 1.0f;
        bank.applyFadeIn(block);
    }
    for (int n = 0; n < 64; ++n) {
        const int k = 64 + n;
        EXPECT_NEAR(block.at(0, n), k < 100 ? std::sin(k * M_PI / 200.0) : 1.0, 1e-6) << k;
    }
}

// ----- the exported routines -----

TEST(ExportedRoutines, HornerRoutineMatchesTheRecurrence) {
    // Two groups (8 lanes), one partial per lane at its own frequency.
    alignas(16) float state[16], coefs[16], out[32] = {}, scratch[4 * 32];
    double w[8];
    for (int lane = 0; lane < 8; ++lane) {
        const int g = lane / 4, l = lane % 4;
        w[lane] = 0.05 * (lane + 1);
        const double r = 0.999, twoCos = 2.0 * std::cos(w[lane]);
        coefs[8 * g + l] = static_cast<float>(-r / twoCos);
        coefs[8 * g + 4 + l] = static_cast<float>(twoCos * r);
        state[8 * g + l] = 0.0f;
        state[8 * g + 4 + l] = static_cast<float>(r * std::sin(w[lane]));
    }
    void (*routine)(float*, const float*, int, float*, int, float*) = &do_synthesis_sse_1c_horner_asm;
    routine(state, coefs, 2, out, 32, scratch);
    // The same recurrence in double from the same float values.
    double x0[8], x1[8], a[8], b[8];
    for (int lane = 0; lane < 8; ++lane) {
        const int g = lane / 4, l = lane % 4;
        a[lane] = coefs[8 * g + l];
        b[lane] = coefs[8 * g + 4 + l];
        x0[lane] = 0.0;
        x1[lane] = static_cast<float>(0.999 * std::sin(w[lane]));
    }
    for (int n = 0; n < 32; ++n) {
        double expected = 0.0;
        for (int lane = 0; lane < 8; ++lane) {
            expected += x0[lane];
            const double x2 = (a[lane] * x0[lane] + x1[lane]) * b[lane];
            x0[lane] = x1[lane];
            x1[lane] = x2;
        }
        EXPECT_NEAR(out[n], expected, 1e-5) << n;
        // And the decaying sine it stands for, within the coefficients' rounding.
        double sine = 0.0;
        for (int lane = 0; lane < 8; ++lane) sine += std::pow(0.999, n) * std::sin(n * w[lane]);
        EXPECT_NEAR(out[n], sine, 1e-4) << n;
    }
    // The state written back continues the sequence.
    EXPECT_NEAR(state[0], x0[0], 1e-6);
}

TEST(ExportedRoutines, HarpRoutineDrivesResonators) {
    // Two groups of resonators, an impulse in; scratch is the caller's.
    alignas(16) float state[16] = {}, coefs[24], input[16] = {1.0f}, out[16] = {}, scratch[4 * 16] = {};
    float a[8], b[8], c[8];
    for (int lane = 0; lane < 8; ++lane) {
        const int g = lane / 4, l = lane % 4;
        a[lane] = 0.1f * (lane + 1);
        b[lane] = 1.8f * std::cos(0.1f * (lane + 1));
        c[lane] = -0.81f;
        coefs[12 * g + l] = a[lane];
        coefs[12 * g + 4 + l] = b[lane];
        coefs[12 * g + 8 + l] = c[lane];
    }
    void (*routine)(float*, const float*, int, const float*, float*, int, float*) = &do_harp_sse_asm;
    routine(state, coefs, 2, input, out, 16, scratch);
    for (int j = 0; j < 16; ++j) {
        double expected = 0.0;
        for (int lane = 0; lane < 8; ++lane) {
            double y1 = 0.0, y2 = 0.0, y = 0.0;
            for (int k = 0; k <= j; ++k) {
                y = a[lane] * input[k] + b[lane] * y1 + c[lane] * y2;
                y2 = y1;
                y1 = y;
            }
            expected += y;
        }
        EXPECT_NEAR(out[j], expected, 1e-5) << j;
    }
    // The state holds the last two outputs of each lane for the next call.
    EXPECT_NE(state[4], 0.0f);
}

}  // namespace
}  // namespace qndl
