// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/room/mic_renderer.h"

#include "dsp/filter_design.h"
#include "dsp/sample_chunk.h"
#include "params/engine/engine_settings.h"
#include "params/records/user_values.h"
#include "synth/room/mic_path_table.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/measure.h"
#include "tests/support/synthetic_instrument.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace qndl {
namespace {

// Checks the delay lines behind the room sound, from a single MicLine up to the MicRenderer and
// BodyRenderer that drive one line per output. Each line is a bank of echoing taps, summed,
// optionally low-passed, sent through allpass stages and delayed once more. A slow
// sample-by-sample model of those recurrences supplies the expected output, within a tolerance in
// one suite and bit for bit in another. A block follows a fixed order: take the input block, fill
// it, render the taps, then render the allpass stages. The renderer tests add configuration,
// silence, allocation and the resting of idle taps.
constexpr float kRate = 1000.0f;  // one sample per millisecond

// Seconds that the line turns into exactly d samples.
float samples(int d) { return (static_cast<float>(d) - 0.5f) / kRate; }

// Delays are in samples. tapDelays, tapGains and echoes run in parallel, as do stageDelays and
// stageGains, so each group needs equal lengths.
struct LineCase {
    const char* what;
    int block;
    std::vector<int> tapDelays;
    std::vector<float> tapGains, echoes;
    std::vector<int> stageDelays;
    std::vector<float> stageGains;
    int outputDelay;
    bool modulated;
};

// Anything before the first sample reads as silence, which is the state of a freshly configured
// line.
float at(const std::vector<float>& v, long n) { return n >= 0 && n < static_cast<long>(v.size()) ? v[n] : 0.0f; }

// The line's recurrences sample by sample, each sum and product rounded
// in the line's order: an echo of 0 copies the input (except in a modulated
// tap shorter than the block, which adds 0 y) and a stage gain of 0 adds
// no feedback, so that signed zeros come out as the line gives them.
std::vector<float> reference(const LineCase& c, const std::vector<float>& x, const std::vector<float>& m) {
    const long len = static_cast<long>(x.size());
    std::vector<float> sum(x.size(), 0.0f);
    for (size_t i = 0; i < c.tapDelays.size(); ++i) {
        // A tap or stage is at least one sample long, so y[n - d] has already been computed when
        // sample n needs it. The final output delay has no such minimum and may be 0.
        const long d = std::max(c.tapDelays[i], 1);
        const bool feedback = c.echoes[i] != 0.0f || (c.modulated && d < c.block);
        std::vector<float> y(x.size(), 0.0f);
        for (long n = 0; n < len; ++n) {
            y[n] = feedback ? at(x, n - d) + c.echoes[i] * at(y, n - d) : at(x, n - d);
            // The modulator is read as far back as the input, and the product is what gets stored
            // in y. Later echoes therefore carry the modulation of each earlier round.
            if (c.modulated) y[n] *= at(m, n - d);
            sum[n] += c.tapGains[i] * y[n];
        }
    }
    std::vector<float> prev = sum;
    for (size_t k = 0; k < c.stageDelays.size(); ++k) {
        const long b = std::max(c.stageDelays[k], 1);
        const float a = c.stageGains[k];
        std::vector<float> t(x.size(), 0.0f);
        for (long n = 0; n < len; ++n) {
            // Allpass stage: t[n] = prev[n - b] - a prev[n] + a t[n - b]. With a = 0.5 and b = 1
            // an impulse gives -0.5, then 1 - 0.25 = 0.75, then 0.375. The feedback is added in a
            // statement of its own to keep the rounding order.
            t[n] = at(prev, n - b) - a * prev[n];
            if (a != 0.0f) t[n] = t[n] + a * at(t, n - b);
        }
        prev = t;
    }
    std::vector<float> out(x.size());
    for (long n = 0; n < len; ++n) out[n] = at(prev, n - c.outputDelay);
    return out;
}

MicLineSettings settingsOf(const LineCase& c) {
    MicLineSettings s;
    s.rate = kRate;
    s.blockSize = c.block;
    // A delay of 0 is passed on as 0 because samples(0) would be negative; the line itself raises
    // it to one sample.
    for (int d : c.tapDelays) s.tapDelays.push_back(d == 0 ? 0.0f : samples(d));
    s.tapGains = c.tapGains;
    s.echoFactors = c.echoes;
    for (int d : c.stageDelays) s.allpassDelays.push_back(d == 0 ? 0.0f : samples(d));
    s.allpassGains = c.stageGains;
    s.outputDelay = c.outputDelay == 0 ? 0.0f : samples(c.outputDelay);
    return s;
}

// Runs x through the line block by block and returns the outputs; m
// modulates the taps when the case says so.
std::vector<float> runLine(MicLine& line, const LineCase& c, int blocks, const std::vector<float>& x,
                           const std::vector<float>& m) {
    DelayBuffer modulation;
    // The modulator's history must reach as far back as the longest tap, so the line has to be
    // configured before this point.
    modulation.setDelayRange(c.block, line.maxTapDelay());
    std::vector<float> got;
    for (int b = 0; b < blocks; ++b) {
        float* in = line.nextInputBlock();
        std::copy_n(x.begin() + b * c.block, c.block, in);
        // The modulator block is written before the taps run, which keeps its history in step with
        // the input block just filled.
        if (c.modulated) modulation.writeBlock(m.data() + b * c.block);
        line.renderTaps(c.modulated ? &modulation : nullptr);
        const float* out = line.renderAllpass();
        // The pointer refers to the line's own storage, so the block is copied before the next one
        // is rendered.
        got.insert(got.end(), out, out + c.block);
    }
    return got;
}

class MicLineResponse : public testing::TestWithParam<LineCase> {};

TEST_P(MicLineResponse, EqualsTheRecurrences) {
    const LineCase& c = GetParam();
    MicLine line;
    line.configure(settingsOf(c));
    ASSERT_EQ(line.tapCount(), c.tapDelays.size());
    for (size_t i = 0; i < c.tapDelays.size(); ++i)
        EXPECT_EQ(line.tapDelay(i), static_cast<unsigned>(std::max(c.tapDelays[i], 1)));
    for (size_t k = 0; k < c.stageDelays.size(); ++k)
        EXPECT_EQ(line.stageDelay(k), static_cast<unsigned>(std::max(c.stageDelays[k], 1)));
    EXPECT_EQ(line.outputDelay(), static_cast<unsigned>(c.outputDelay));

    const int blocks = 24;
    std::vector<float> x(static_cast<size_t>(blocks * c.block), 0.0f), m(x.size());
    x[0] = 1.0f;
    // The second impulse falls inside a later block, at offset 5 for blocks of 16 as well as 8, so
    // the response must also be right when it doesn't start on a block boundary.
    x[37] = -0.5f;
    // The modulator swings between 0.5 and 1.5 and differs from sample to sample, so reading it at
    // a wrong delay shows in the output.
    for (size_t n = 0; n < m.size(); ++n) m[n] = 1.0f + 0.5f * std::sin(0.3f * static_cast<float>(n));
    const std::vector<float> got = runLine(line, c, blocks, x, m);
    const std::vector<float> want = reference(c, x, m);
    // An error feeds back into later samples, so the test stops at the first one, which is the
    // informative one.
    for (size_t n = 0; n < want.size(); ++n) ASSERT_NEAR(got[n], want[n], 1e-5f) << "sample " << n;
    EXPECT_EQ(line.frameCount(), static_cast<std::uint64_t>(blocks * c.block));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MicLineResponse,
    testing::Values(
        LineCase{"short combs, two stages", 16, {3, 7}, {0.8f, -0.6f}, {0.5f, -0.3f}, {5, 11}, {0.6f, -0.4f}, 9, false},
        LineCase{"combs longer than a block", 16, {40, 70}, {-1.0f, 0.7f}, {0.9f, 0.6f}, {23}, {0.7f}, 0, false},
        LineCase{"modulated taps", 16, {5, 37}, {1.0f, -0.5f}, {0.4f, 0.8f}, {}, {}, 3, true},
        LineCase{"zero delays count one sample", 8, {0, 2}, {1.0f, 1.0f}, {0.5f, 0.0f}, {0}, {0.5f}, 0, false},
        LineCase{"stages of gain 0 only delay", 16, {4}, {1.0f}, {0.0f}, {3, 6, 10}, {0.0f, 0.0f, 0.0f}, 2, false},
        LineCase{"no taps: silence", 16, {}, {}, {}, {4}, {0.5f}, 0, false}),
    [](const testing::TestParamInfo<LineCase>& info) {
        // Test names may hold only letters, digits and underscores, and must differ within a
        // suite. "short combs, two stages" becomes "short_combs__two_stages". The cast matters
        // because isalnum is undefined for negative char values.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

class MicLineBits : public testing::TestWithParam<LineCase> {};

// Taps and stages a block or more long read their lines in place in one
// pass, split where each line wraps (lines of different lengths wrap at
// different samples), and the output is read in place unless its block
// wraps: every sample equals the recurrences' bit for bit, next to the
// short paths.
TEST_P(MicLineBits, EqualTheRecurrencesBitForBit) {
    const LineCase& c = GetParam();
    // At least 2000 samples whatever the block size, for instance 32 blocks of 64 or 154 blocks of
    // 13, so that even a delay of 333 samples comes round several times.
    const int blocks = 1 + 2000 / c.block;
    std::vector<float> x = test::noise(static_cast<size_t>(blocks * c.block), 7),
                       m = test::noise(x.size(), 8);
    // Negative zeros are sown into both signals because an added 0 turns -0 into +0. The strides
    // of 17 and 29 make them fall mostly on separate samples and sometimes together, first at
    // sample 411.
    for (size_t n = 3; n < x.size(); n += 17) x[n] = -0.0f;
    for (size_t n = 5; n < m.size(); n += 29) m[n] = -0.0f;
    MicLine line;
    line.configure(settingsOf(c));
    const std::vector<float> got = runLine(line, c, blocks, x, m), want = reference(c, x, m);
    ASSERT_EQ(got.size(), want.size());
    for (size_t n = 0; n < want.size(); ++n)
        ASSERT_EQ(std::memcmp(&got[n], &want[n], sizeof(float)), 0) << "sample " << n << ": " << got[n] << ", "
                                                                     << want[n];
}

// The delays crowd around the block size, where the method of reading changes. With a block of 64,
// a tap of 64 needs nothing newer than the last sample of the previous block, while a tap of 57
// feeds on samples made earlier in the same block. Zero echoes and zero stage gains are mixed in
// because they skip the feedback addition.
INSTANTIATE_TEST_SUITE_P(
    Lines, MicLineBits,
    testing::Values(
        LineCase{"long combs", 64, {64, 65, 100, 127, 128, 200, 333}, {-1.0f, 0.7f, 0.5f, -0.4f, 0.3f, 0.2f, 0.1f},
                 {0.9f, 0.6f, 0.0f, -0.5f, 0.3f, 0.0f, 0.2f}, {70, 150}, {0.6f, -0.5f}, 0, false},
        LineCase{"long combs modulated", 64, {64, 65, 100, 127, 200, 333}, {-1.0f, 0.7f, 0.5f, -0.4f, 0.3f, 0.0f},
                 {0.9f, 0.0f, 0.6f, -0.5f, 0.3f, 0.2f}, {64, 7}, {0.6f, 0.0f}, 37, true},
        LineCase{"mixed lengths, output wraps", 16, {3, 16, 23, 41, 90}, {0.8f, -0.6f, 0.5f, 0.4f, -0.3f},
                 {0.5f, 0.4f, 0.0f, 0.6f, -0.7f}, {5, 16, 19, 40}, {0.6f, 0.0f, -0.4f, 0.5f}, 25, false},
        LineCase{"mixed lengths modulated", 16, {3, 16, 23, 41, 90}, {0.8f, -0.6f, 0.5f, 0.4f, -0.3f},
                 {0.0f, 0.4f, 0.0f, 0.6f, -0.7f}, {17, 33}, {0.5f, -0.5f}, 130, true},
        LineCase{"a block not of fours", 13, {13, 14, 29, 50}, {1.0f, -0.5f, 0.25f, 0.6f}, {0.5f, 0.0f, -0.6f, 0.3f},
                 {13, 20, 3}, {0.5f, -0.4f, 0.3f}, 11, true},
        LineCase{"output delay only", 64, {100}, {1.0f}, {0.5f}, {}, {}, 90, false},
        LineCase{"combs and stages inside the block", 64, {7, 8, 9, 23, 57}, {0.8f, -0.6f, 0.5f, 0.4f, -0.3f},
                 {0.5f, 0.6f, -0.4f, 0.0f, 0.7f}, {8, 23, 57, 7}, {0.6f, -0.5f, 0.4f, 0.3f}, 5, false},
        LineCase{"short combs without feedback", 16, {2, 5, 8, 12}, {0.8f, -0.6f, 0.5f, 0.4f},
                 {0.0f, 0.0f, 0.6f, 0.0f}, {8, 9, 12}, {0.6f, 0.0f, -0.4f}, 0, false},
        // Neighbouring taps of one delay and echo run one comb and add
        // their shares one after the other: runs of every kind, one longer
        // than a pass of eight, a run broken by another echo.
        LineCase{"runs of one comb", 64,
                 {4, 4, 4, 16, 16, 163, 163, 163, 163, 163, 163, 163, 163, 163, 163, 90, 90, 90},
                 {-0.35f, 0.17f, -0.84f, 0.6f, -0.23f, -0.26f, 0.19f, -0.13f, 0.25f, -0.18f, 0.3f, -0.1f, 0.2f,
                  -0.4f, 0.15f, 0.5f, -0.5f, 0.25f},
                 {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.4f,
                  0.5f, 0.5f},
                 {8, 9, 12}, {0.6f, 0.0f, -0.4f}, 5, false},
        LineCase{"runs of one comb modulated", 16, {5, 5, 5, 37, 37, 100, 100},
                 {1.0f, -0.5f, 0.3f, 0.7f, -0.2f, 0.4f, 0.6f}, {0.4f, 0.4f, 0.4f, 0.8f, 0.8f, 0.0f, 0.0f}, {}, {}, 3,
                 true}),
    [](const testing::TestParamInfo<LineCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(MicLineSettings, CombTapsDecaySixtyDecibelsInTheReverberationTime) {
    struct Case {
        float t, weight;
        std::vector<float> delays;
    };
    for (const Case& c : {Case{2.0f, 0.5f, {0.030f, 0.041f, 0.053f}}, Case{0.000001f, 1.0f, {0.01f, 0.02f}},
                          Case{1.0f, 2.0f, {0.0f, 0.02f}}}) {
        MicLineSettings s;
        s.tapDelays = c.delays;
        s.setCombTaps(c.t, c.weight);
        ASSERT_EQ(s.tapGains.size(), c.delays.size());
        EXPECT_FLOAT_EQ(s.tapGains[0], -c.weight);
        for (size_t i = 0; i < c.delays.size(); ++i) {
            // The floor of one microsecond keeps a first delay of 0 from producing 0 / 0 in the
            // gain below.
            const double d = std::max<double>(c.delays[i], 1e-6);
            // A tap of delay d echoes t / d times during the reverberation time t, and the product
            // of those factors is 10^-3, or -60 dB. For d = 0.03 and t = 2 one echo is 10^-0.045 =
            // 0.902. A tiny t drives the factor to 0 without an error.
            EXPECT_NEAR(s.echoFactors[i], std::pow(10.0, -3.0 * d / c.t), 1e-6);
            // Signs alternate from minus, and gains fall with the square root of the delay
            // relative to the first tap: 0.041 s against 0.030 s at weight 0.5 gives +0.428.
            const double sign = i % 2 == 0 ? -1.0 : 1.0;
            EXPECT_NEAR(s.tapGains[i], std::sqrt(std::max<double>(c.delays[0], 1e-6) / d) * c.weight * sign, 1e-5);
        }
    }
}

TEST(MicLine, FileNumbersAreHeldInRange) {
    MicLineSettings s;
    s.rate = 48000.0f;
    s.blockSize = 64;
    // NaN and negative delays both end as one sample, and an enormous one stops at the longest
    // delay a line may have, which bounds its memory. Gains and echo factors that are NaN become
    // 0, so such a tap can't spread NaN through its feedback.
    s.tapDelays = {std::nanf(""), -1.0f, 1.0e9f};
    s.tapGains = {1.0e8f, std::nanf(""), 1.0f};
    s.echoFactors = {5.0f, -3.0f, std::nanf("")};
    s.allpassDelays = {1.0e6f};
    s.allpassGains = {2.0f};
    s.firLength = 1 << 30;
    s.cutoff = std::nanf("");
    MicLine line;
    line.configure(s);
    EXPECT_EQ(line.tapDelay(0), 1u);
    EXPECT_EQ(line.tapDelay(1), 1u);
    EXPECT_EQ(line.tapDelay(2), static_cast<unsigned>(kMaxLineDelaySeconds * 48000.0f));
    EXPECT_EQ(line.tapGain(0), kMaxTapGain);
    EXPECT_EQ(line.tapGain(1), 0.0f);
    EXPECT_EQ(line.tapEchoFactor(0), kMaxEchoFactor);
    EXPECT_EQ(line.tapEchoFactor(2), 0.0f);
    // An echo factor or allpass gain of 1 or more would grow round by round, so the line is fed an
    // impulse per block for 12800 samples to give a runaway time to show.
    for (int b = 0; b < 200; ++b) {
        float* in = line.nextInputBlock();
        in[0] = 1.0f;
        line.renderTaps(nullptr);
        const float* out = line.renderAllpass();
        for (int n = 0; n < 64; ++n) ASSERT_TRUE(std::isfinite(out[n]));
    }
}

TEST(MicLine, LowPassFiltersTheTapSumAndResetClearsEverything) {
    MicLineSettings s;
    s.rate = 44100.0f;
    s.blockSize = 16;
    s.tapDelays = {0.5f / 44100.0f};  // one sample
    s.tapGains = {1.0f};
    s.echoFactors = {0.5f};
    s.cutoff = 3000.0f;
    s.firLength = 9;
    MicLine line;
    line.configure(s);
    ASSERT_TRUE(line.hasLowPass());
    // The design function takes the cutoff as a fraction of half the sample rate, hence the factor
    // 2: 6000 / 44100 = 0.136.
    const std::vector<double> h = designHammingLowpass(9, 2.0 * 3000.0 / 44100.0);
    std::vector<float> got;
    for (int b = 0; b < 4; ++b) {
        float* in = line.nextInputBlock();
        // Later blocks are left unfilled, so the expected response holds only if an untouched
        // input block counts as silence.
        if (b == 0) in[0] = 1.0f;
        line.renderTaps(nullptr);
        const float* out = line.renderAllpass();
        got.insert(got.end(), out, out + 16);
    }
    // The comb y[n] = x[n - 1] + 0.5 y[n - 1] is 0.5^(n - 1) from n = 1 on.
    for (size_t n = 0; n < got.size(); ++n) {
        double want = 0.0;
        // Convolution of the filter with the comb's response, which starts at sample 1; that is
        // why k stays below n. At n = 2 the sum is 0.5 h[0] + h[1].
        for (size_t k = 0; k < h.size() && k < n; ++k) want += h[k] * std::pow(0.5, static_cast<double>(n - k - 1));
        ASSERT_NEAR(got[n], want, 1e-5) << "sample " << n;
    }
    line.reset();
    EXPECT_EQ(line.frameCount(), 0u);
    line.nextInputBlock();
    line.renderTaps(nullptr);
    const float* out = line.renderAllpass();
    // Exact zero is required. A comb left running would still hold about 0.5^63, far below a usual
    // tolerance but not 0.
    for (int n = 0; n < 16; ++n) EXPECT_EQ(out[n], 0.0f);
}

// The synthetic instrument's stereo outputs with one hand-made board
// configuration.
struct RendererFixture {
    RendererFixture() {
        piano.param.userValues().outputMode = 1;
        piano.refresh();
        config.paths.resize(2);
        // Both outputs get identical paths, so a difference between the channels can come only
        // from the gains or the source. Delays here are in seconds.
        for (MicPath& p : config.paths) {
            p.pathDelays = {0.0021f, 0.0047f, 0.0093f};
            p.pathGains = {0.5f, -0.4f, 0.3f};
            p.pathEchoFactors = {0.6f, 0.5f, 0.4f};
        }
    }
    test::SyntheticInstrument piano;
    MicPathConfig config;
};

TEST(MicRenderer, MonoSourceFeedsEveryLine) {
    RendererFixture f;
    MicRenderer r;
    r.configure(f.piano.param, f.config);
    ASSERT_EQ(r.lineCount(), 2u);
    // The source has one channel and the output two, so the second line must take its input from
    // channel 0.
    SampleChunk source(1, 64), out(2, 64);
    float energy = 0.0f;
    for (int b = 0; b < 20; ++b) {
        source.clear();
        if (b == 0) source.at(0, 0) = 1.0f;
        out.clear();
        r.render(out, source, {1.0f, 0.5f});
        for (int n = 0; n < 64; ++n) {
            EXPECT_NEAR(out.at(1, n), 0.5f * out.at(0, n), 1e-9f);
            energy += out.at(0, n) * out.at(0, n);
        }
    }
    // Silence would also satisfy the ratio checked above, so the test demands some energy.
    EXPECT_GT(energy, 0.1f);
}

TEST(MicRenderer, GroupRenderingOffLeavesTheLines) {
    RendererFixture f;
    MicRenderer r;
    r.configure(f.piano.param, f.config);
    f.piano.param.engineSettings().groupRendering = 0;
    MicPathConfig other;
    other.paths.resize(2);
    // The second configuration has no taps. Finding the first one's three taps afterwards shows
    // that configure() kept the existing lines while group rendering was off.
    r.configure(f.piano.param, other);
    EXPECT_EQ(r.line(0).tapCount(), 3u);
}

// 1.17549435e-38 is the smallest normal float. Zero is excluded because exact silence is the
// wanted end state.
bool isDenormal(float v) { return v != 0.0f && std::fabs(v) < 1.17549435e-38f; }

TEST(MicRenderer, SilenceNeverDecaysIntoDenormalsAndRenderingAllocatesNothing) {
    RendererFixture f;
    // Three values in each curve give three allpass stages, so the decay is followed through the
    // stages' feedback as well as the taps'.
    f.piano.data.subModels[0].curve6.setConstantVector({0.0013f, 0.0029f, 0.0041f});
    f.piano.data.subModels[0].curve7.setConstantVector({0.6f, -0.5f, 0.4f});
    MicRenderer r;
    r.configure(f.piano.param, f.config);
    ASSERT_EQ(r.line(0).stageCount(), 3u);
    SampleChunk source(2, 64), out(2, 64);
    // The gains and chunks are built before the counter is read, because a braced list at the call
    // would allocate a vector for every block.
    const std::vector<float> gains = {1.0f, 1.0f};
    const long before = test::allocationCount();
    // One minute at 48 kHz is 45000 blocks, long enough for the impulses to decay far below the
    // normal float range unless the line stops them.
    const int blocks = static_cast<int>(60.0f * 48000.0f / 64.0f);
    bool denormal = false;
    for (int b = 0; b < blocks; ++b) {
        source.clear();
        if (b == 0) source.at(0, 0) = source.at(1, 5) = 1.0f;
        out.clear();
        r.render(out, source, gains);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 64; ++n) denormal |= isDenormal(out.at(c, n));
    }
    EXPECT_EQ(test::allocationCount(), before);
    EXPECT_FALSE(denormal);
    // The feedback state can hold denormals while the output looks normal or zero, and they would
    // slow rendering all the same, so the stored values are inspected too.
    for (size_t i = 0; i < r.lineCount(); ++i) r.line(i).forEachStateValue([&](float v) { denormal |= isDenormal(v); });
    EXPECT_FALSE(denormal);
}

// A stereo instrument whose body has a low pass of 16 taps at 8 kHz, a
// reverberation time of 1.5 s and an output delay of 2 ms; the tables are
// the test's.
struct BodyInstrument {
    test::SyntheticInstrument piano;
    // Binds to the settings inside piano, so piano has to be declared first: members are
    // initialised in order of declaration.
    MicRendererSettings& body = piano.data.micRendererSettings;
    BodyInstrument() {
        piano.param.userValues().outputMode = 1;
        piano.refresh();
        body.values = {1.5f, 0.002f, 8000.0f, 0.0f};
        body.integerSetting = 16;
    }
};

TEST(BodyRenderer, LinesFromTheBodyDataModulatedBySecondSignal) {
    test::NoticeCapture notices;
    BodyInstrument instrument;
    test::SyntheticInstrument& piano = instrument.piano;
    MicRendererSettings& body = instrument.body;
    body.tables[0] = {0.011f, 0.017f};
    body.tables[1] = {0.013f};
    body.tables[2] = {0.003f, 0.005f};
    body.tables[3] = {0.5f};  // one gain: one stage
    BodyRenderer r;
    r.configure(piano.param);
    ASSERT_EQ(r.lineCount(), 2u);
    EXPECT_EQ(r.line(0).stageCount(), 1u);
    EXPECT_TRUE(r.line(0).hasLowPass());
    EXPECT_EQ(r.line(0).outputDelay(), static_cast<unsigned>(std::ceil((0.002f + 0.01f * 0.1491f) * 48000.0f)));
    EXPECT_EQ(r.line(1).outputDelay(), static_cast<unsigned>(std::ceil((0.002f + 0.01f * 0.0305f) * 48000.0f)));
    EXPECT_FLOAT_EQ(r.line(0).tapGain(0), -1.0f);
    EXPECT_EQ(r.line(1).tapCount(), 1u);

    for (float level : {0.0f, 1.0f}) {
        // A fresh renderer per level keeps the ringing of one run out of the energy of the next.
        BodyRenderer body2;
        body2.configure(piano.param);
        SampleChunk source(1, 64), mod(1, 64), out(2, 64);
        double energy = 0.0;
        for (int b = 0; b < 40; ++b) {
            source.clear();
            if (b == 0) source.at(0, 0) = 1.0f;
            for (int n = 0; n < 64; ++n) mod.at(0, n) = level;
            out.clear();
            body2.render(out, source, mod);
            energy += out.sumOfSquares();
        }
        if (level == 0.0f)
            EXPECT_LT(energy, 1e-20);  // every tap times 0
        else
            EXPECT_GT(energy, 0.1);
    }
}

// While the pedal's value has been 0 for longer than the taps remember,
// the body's taps rest: the output stays within -110 dBFS of the taps
// never resting, through pedal changes, at every block size, and the rest
// does happen.
TEST(BodyRenderer, RestingTapsStayWithinMinus110DbOfRunningThem) {
    BodyInstrument instrument;
    test::SyntheticInstrument& piano = instrument.piano;
    MicRendererSettings& body = instrument.body;
    body.tables[0] = {0.0011f, 0.004f, 0.0054f};
    body.tables[1] = {0.0013f, 0.0049f};
    body.tables[2] = {0.001f, 0.0016f};
    body.tables[3] = {0.5f, 0.5f};
    // -110 dB as an amplitude is 10^-5.5, about 3.2e-6.
    const float bound = std::pow(10.0f, -110.0f / 20.0f);
    for (int block : {64, 256, 1024}) {
        // The block size is set before both renderers are configured, since their lines are laid
        // out for it.
        piano.param.engineSettings().blockSize = block;
        BodyRenderer resting, running;
        resting.configure(piano.param);
        running.configure(piano.param);
        // Both renderers share the same configuration, so this switch is the only source of a
        // difference between a and b.
        running.setResting(false);
        const int blocks = 6 * 48000 / block;
        const std::vector<float> x = test::noise(static_cast<size_t>(blocks * block), 3);
        SampleChunk source(1, static_cast<unsigned>(block)), mod(1, static_cast<unsigned>(block));
        SampleChunk a(2, static_cast<unsigned>(block)), b(2, static_cast<unsigned>(block));
        int rested = 0;
        float worst = 0.0f;
        for (int k = 0; k < blocks; ++k) {
            // The pedal: down, up for a second and a half, down half way,
            // up again, then down.
            const float t = static_cast<float>(k * block) / 48000.0f;
            // The pedal is up from 1.0 to 2.5 s and from 3.5 to 5.0 s. Returning to 0.5 and later
            // to 1 checks that taps wake with the right history for both a partial and a full
            // value.
            const float pedal = t < 1.0f ? 1.0f : t < 2.5f ? 0.0f : t < 3.5f ? 0.5f : t < 5.0f ? 0.0f : 1.0f;
            for (int n = 0; n < block; ++n) {
                source.at(0, n) = x[static_cast<size_t>(k * block + n)];
                mod.at(0, n) = pedal;
            }
            a.clear();
            b.clear();
            resting.render(a, source, mod);
            running.render(b, source, mod);
            rested += resting.tapsRested() ? 1 : 0;
            EXPECT_FALSE(running.tapsRested());
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < block; ++n) worst = std::max(worst, std::fabs(a.at(c, n) - b.at(c, n)));
        }
        // The pedal is at 0 for 3 of the 6 seconds, and the rest starts only after the taps'
        // memory has run out. Asking for more than a quarter of the blocks leaves room for that
        // delay.
        EXPECT_GT(rested, blocks / 4) << block;
        EXPECT_LE(worst, bound) << block;
        // After the loop b still holds the final block, close to 6 s, when the pedal has been down
        // again for nearly a second.
        EXPECT_GT(b.sumOfSquares(), 1e-3) << block;  // the pedal's return rings the body again
    }
}

}  // namespace
}  // namespace qndl
