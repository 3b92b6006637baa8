// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/room/reverb_optimiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace qndl {
namespace {

// Checks a greedy search that shifts reverb path delays by percentage offsets to make the spectrum
// smoother. The expected results come from spectrumOf, which works out an output's power spectrum
// directly from its paths, and from spectralRoughness, which scores it and has its own numeric
// test. ReverbOptimizer::run writes its result into the input it is given, so the tests copy the
// input or compute the expected delays before calling it. referenceSearch repeats the whole search
// for several outputs that may share a group.
constexpr float kRate = 48000.0f;

// One output's spectrum computed straight from its paths.
std::vector<float> spectrumOf(const ReverbOptimizerInput& in, size_t output, const std::vector<float>& delays) {
    // The delays are passed apart from the input so that a trial can be judged without changing
    // it. Entry i is paired with gains[i] and echoFactors[i], so the list must be in the paths'
    // original order, not sorted.
    const ReverbOptimizerOutput& o = in.outputs[output];
    std::vector<float> p;
    for (float f : in.frequencies) {
        const auto z = [&](double samples) { return std::polar(1.0, -2.0 * M_PI * f * samples / kRate); };
        std::complex<double> h = 0.0, ap = 1.0;
        for (size_t i = 0; i < delays.size(); ++i) {
            // Path delays round up to whole samples: 0.0031 s * 48000 = 148.8 -> 149. The division
            // sums the path's endless echoes, each one echoFactors[i] times the last.
            const auto zd = z(std::ceil(kRate * static_cast<double>(delays[i])));
            h += static_cast<double>(o.gains[i]) * zd / (1.0 - static_cast<double>(o.echoFactors[i]) * zd);
        }
        for (size_t s = 0; s < in.allpassDelays.size(); ++s) {
            // Allpass delays round to the nearest sample instead, and to at least one: 0.0023 s is
            // 110.4 -> 110.
            const auto zb = z(std::max(1.0, std::round(kRate * static_cast<double>(in.allpassDelays[s]))));
            const double a = in.allpassGains[s];
            ap *= (zb - a) / (1.0 - a * zb);
        }
        // As a float, 0.001 lies slightly above its decimal value, so the product is just over 48
        // and a bare ceil would give 49. The small subtraction keeps it at 48.
        const auto direct = z(std::ceil(kRate * static_cast<double>(o.earliestDelay) - 0.00001));
        // The direct sound skips the allpasses and is added before the power is taken, so its
        // phase against the reverb counts.
        p.push_back(static_cast<float>(std::norm(ap * h + direct)));
    }
    return p;
}

// Candidates are offsets in percent of a path's delay. The ceiling is the roughness that the first
// accepted candidate must stay below.
ReverbOptimizerInput oneOutput(std::vector<float> candidates, float ceiling) {
    ReverbOptimizerInput in;
    in.sampleRate = kRate;
    ReverbOptimizerOutput o;
    o.pathDelays = {0.0031f, 0.0057f};
    o.echoFactors = {0.3f, 0.2f};
    o.gains = {-0.6f, 0.4f};
    o.earliestDelay = 0.001f;
    in.outputs = {o};
    in.allpassDelays = {0.0011f, 0.0023f};
    in.allpassGains = {0.5f, -0.4f};
    in.candidateOffsets = std::move(candidates);
    in.ceiling = ceiling;
    for (int k = 0; k < 40; ++k) in.frequencies.push_back(100.0f + 97.0f * static_cast<float>(k));
    return in;
}

TEST(ReverbOptimiser, RoughnessIsTheFourthPowerSpreadOfLevels) {
    EXPECT_NEAR(spectralRoughness({2.0f, 2.0f, 2.0f}), 0.0f, 1e-5f);
    // Levels 0 dB and 10 dB (P = 1, 10): deviations +-5 dB.
    const float r = spectralRoughness({1.0f - 1e-6f, 10.0f - 1e-6f});
    // The deviations are summed, not averaged: 5^4 + 5^4 = 1250, whose fourth root is about 5.95.
    // A mean would give 5.
    EXPECT_NEAR(r, std::pow(2.0f * 625.0f, 0.25f), 1e-3f);
}

TEST(ReverbOptimiser, FirstCandidateBelowTheCeilingWinsThenOnlyBetterOnes) {
    ReverbOptimizerInput in = oneOutput({10.0f, -10.0f}, 1.0e30f);
    const ReverbOptimizerInput original = in;
    ReverbOptimizer opt;
    opt.run(in);
    // Path 0 first: +10 % is accepted whatever it does; -10 % only when smoother.
    const std::vector<float>& d = original.outputs[0].pathDelays;
    // Both offsets start from the original delay, not from the last accepted one: 3.1 ms gives
    // 3.41 and 2.79 ms.
    const float up0 = d[0] * 1.1f, down0 = d[0] * 0.9f;
    const float rUp0 = spectralRoughness(spectrumOf(original, 0, {up0, d[1]}));
    const float rDown0 = spectralRoughness(spectrumOf(original, 0, {down0, d[1]}));
    const float path0 = rDown0 < rUp0 ? down0 : up0;
    float best = std::min(rUp0, rDown0);
    // Path 1 against the best so far.
    float path1 = d[1];
    // The best roughness carries over from path 0, so path 1 keeps its original delay unless an
    // offset improves on that.
    for (float u : {10.0f, -10.0f}) {
        const float c = d[1] * (1.0f + 0.01f * u);
        const float r = spectralRoughness(spectrumOf(original, 0, {path0, c}));
        if (r < best) {
            best = r;
            path1 = c;
        }
    }
    std::vector<float> expected = {path0, path1};
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(in.outputs[0].pathDelays.size(), 2u);
    EXPECT_FLOAT_EQ(in.outputs[0].pathDelays[0], expected[0]);
    EXPECT_FLOAT_EQ(in.outputs[0].pathDelays[1], expected[1]);
    EXPECT_EQ(in.outputs[0].earliestDelay, original.outputs[0].earliestDelay);
}

// Roughness is a fourth root and so never negative, which puts a ceiling of -1 out of reach. The
// lists must come back exactly equal, not just close.
TEST(ReverbOptimiser, NothingChangesWithoutAcceptableCandidates) {
    struct Case {
        const char* what;
        std::vector<float> candidates;
        float ceiling;
    };
    for (const Case& c : {Case{"very low ceiling", {10.0f, -10.0f, 3.0f}, -1.0f}, Case{"no candidates", {}, 1.0e30f}}) {
        SCOPED_TRACE(c.what);
        ReverbOptimizerInput in = oneOutput(c.candidates, c.ceiling);
        const ReverbOptimizerInput original = in;
        ReverbOptimizer opt;
        opt.run(in);
        EXPECT_EQ(in.outputs[0].pathDelays, original.outputs[0].pathDelays);
        EXPECT_EQ(in.outputs[0].gains, original.outputs[0].gains);
        EXPECT_EQ(in.outputs[0].echoFactors, original.outputs[0].echoFactors);
    }
}

TEST(ReverbOptimiser, UnchangedInputIsSearchedOnce) {
    ReverbOptimizerInput in = oneOutput({20.0f, -20.0f}, 1.0e30f);
    // Copied before the first run, which overwrites the delays in place; a later copy would be a
    // different input and start a new search.
    ReverbOptimizerInput again = in;
    ReverbOptimizer opt;
    opt.run(in);
    EXPECT_EQ(opt.searchCount(), 1u);
    again.configIndex = 3;  // informative only
    opt.run(again);
    EXPECT_EQ(opt.searchCount(), 1u);
    EXPECT_EQ(again.outputs[0].pathDelays, in.outputs[0].pathDelays);
    EXPECT_EQ(again.outputs[0].gains, in.outputs[0].gains);
    // A changed input searches again.
    ReverbOptimizerInput changed = oneOutput({20.0f, -20.0f}, 1.0e30f);
    changed.outputs[0].gains[1] = 0.41f;
    opt.run(changed);
    EXPECT_EQ(opt.searchCount(), 2u);
}

TEST(ReverbOptimiser, ReorderedPathsKeepTheirGainsAndEchoes) {
    // A large offset moves path 0 past path 1; its gain and echo move with it.
    ReverbOptimizerInput in = oneOutput({100.0f}, 1.0e30f);
    ReverbOptimizer opt;
    opt.run(in);
    const ReverbOptimizerOutput& o = in.outputs[0];
    ASSERT_TRUE(std::is_sorted(o.pathDelays.begin(), o.pathDelays.end()));
    // Path 0 doubles to 6.2 ms and passes path 1 at 5.7 ms. It ends up second only because path
    // 1's own doubling, to 11.4 ms, is not smoother and is turned down.
    EXPECT_FLOAT_EQ(o.pathDelays[1], 0.0031f * 2.0f);
    EXPECT_EQ(o.gains, (std::vector<float>{0.4f, -0.6f}));
    EXPECT_EQ(o.echoFactors, (std::vector<float>{0.2f, 0.3f}));
}

// The greedy search in double precision: path by path, output by output,
// offset by offset, judged on the summed spectrum of the output's group.
std::vector<std::vector<float>> referenceSearch(const ReverbOptimizerInput& in) {
    std::vector<std::vector<float>> delays;
    for (const ReverbOptimizerOutput& o : in.outputs) delays.push_back(o.pathDelays);
    int groups = 0;
    for (const ReverbOptimizerOutput& o : in.outputs) groups = std::max(groups, o.group + 1);
    // One best value per group, starting at the ceiling and kept across paths and outputs, so
    // outputs of a group compete against the same value.
    std::vector<float> best(static_cast<size_t>(groups), in.ceiling);
    const auto groupRoughness = [&](size_t k, const std::vector<float>& trial) {
        std::vector<float> sum(in.frequencies.size(), 0.0f);
        for (size_t i = 0; i < in.outputs.size(); ++i) {
            if (in.outputs[i].group != in.outputs[k].group) continue;
            // Only output k uses the trial; the others in its group count with the delays accepted
            // so far.
            const std::vector<float> p = spectrumOf(in, i, i == k ? trial : delays[i]);
            for (size_t f = 0; f < sum.size(); ++f) sum[f] += p[f];
        }
        return spectralRoughness(sum);
    };
    for (size_t j = 0; j < 2; ++j) {
        for (size_t k = 0; k < in.outputs.size(); ++k) {
            for (float u : in.candidateOffsets) {
                std::vector<float> trial = delays[k];
                trial[j] = in.outputs[k].pathDelays[j] * (1.0f + 0.01f * u);
                const float r = groupRoughness(k, trial);
                float& b = best[static_cast<size_t>(in.outputs[k].group)];
                if (r < b) {
                    b = r;
                    delays[k] = trial;
                }
            }
        }
    }
    // Sorting waits until the end because spectrumOf matches delays to gains by index.
    for (auto& d : delays) std::sort(d.begin(), d.end());
    return delays;
}

TEST(ReverbOptimiser, PairedOutputsAreJudgedOnTheirSum) {
    ReverbOptimizerInput pair = oneOutput({12.0f, -9.0f, 4.0f}, 1.0e30f);
    pair.outputs.push_back(pair.outputs[0]);
    pair.outputs[1].earliestDelay = 0.0017f;
    pair.outputs[1].gains = {0.7f, -0.5f};
    ReverbOptimizerInput apart = pair;
    // In a group of its own, the second output is judged on its spectrum alone, so the same paths
    // may settle on other delays.
    apart.outputs[1].group = 1;
    for (ReverbOptimizerInput* in : {&pair, &apart}) {
        const std::vector<std::vector<float>> expected = referenceSearch(*in);
        ReverbOptimizer opt;
        opt.run(*in);
        for (size_t k = 0; k < 2; ++k) {
            ASSERT_EQ(in->outputs[k].pathDelays.size(), 2u);
            EXPECT_FLOAT_EQ(in->outputs[k].pathDelays[0], expected[k][0]);
            EXPECT_FLOAT_EQ(in->outputs[k].pathDelays[1], expected[k][1]);
        }
    }
}

}  // namespace
}  // namespace qndl
