// SPDX-License-Identifier: GPL-3.0-or-later
// The limiter measured: pass-through when off, the knee level, the
// look-ahead, the output gain limits, loud input held near full scale and
// the faults it refuses (high thresholds, undesignable detector orders).
#include "synth/stages/limiter.h"

#include "dsp/filter_design.h"
#include "bas/notices.h"
#include "dsp/sample_chunk.h"
#include "tests/support/signal_measure.h"
#include "tests/support/synthetic_instrument.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

// Measures a configured Limiter from outside, then compares it with a plain reference that handles
// one sample at a time. These base settings describe a switched-on mono limiter at 48 kHz, and a
// test changes the fields it is about before calling configure. Signals go through in blocks, and
// the limiter carries its detector history and delay line from one block to the next, so results
// depend on what ran before. The reference reads its knee, look-ahead and gain from a configured
// limiter, so it checks the per-sample arithmetic and not the derivation of those values.
LimiterSettings limiterOn() {
    LimiterSettings s;
    s.on = true;
    s.hostRate = 48000.0f;
    s.hostChannels = 1;
    s.shelfGainDb = 6.0f;
    s.detectorFrequency = 2000.0f;
    s.detectorOrder = 1;
    return s;
}

std::vector<float> runSine(Limiter& limiter, float amplitude, int blocks, float frequency = 100.0f) {
    SampleChunk chunk(1, 64);
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b) {
        // The phase is computed from the running frame number, so consecutive blocks join into one
        // unbroken sine.
        for (int f = 0; f < 64; ++f) chunk.at(0, f) = amplitude * std::sin(2.0 * M_PI * frequency * (b * 64 + f) / 48000.0);
        limiter.process(chunk);
        out.insert(out.end(), chunk.channel(0), chunk.channel(0) + 64);
    }
    return out;
}

TEST(Limiter, OffOrGainAtMinus200PassesTheSignalUntouched) {
    struct Case {
        bool on;
        float gainDb;
    } cases[] = {{false, 0.0f}, {true, -200.0f}, {true, -250.0f}};
    for (const Case& c : cases) {
        Limiter limiter;
        limiter.configure(limiterOn());
        // Loud blocks first fill the delay line and pull the gain down. Switching off afterwards
        // must let none of that reach the output, and the minimum gain has to read 1 again.
        runSine(limiter, 3.0f, 4);
        LimiterSettings s = limiterOn();
        s.on = c.on;
        s.gainDb = c.gainDb;
        limiter.configure(s);
        EXPECT_FALSE(limiter.isActive());
        SampleChunk chunk(1, 64);
        for (int f = 0; f < 64; ++f) chunk.at(0, f) = 5.0f - 0.1f * f;
        limiter.process(chunk);
        for (int f = 0; f < 64; ++f) ASSERT_EQ(chunk.at(0, f), 5.0f - 0.1f * f);
        EXPECT_EQ(limiter.minimumGain(), 1.0f);
    }
}

TEST(Limiter, KneeLevelFollowsTheThreshold) {
    struct Case {
        float thresholdDb;
        float l;
    } cases[] = {{0.0f, 2.0026f}, {0.3f, 2.0f}};
    for (const Case& c : cases) {
        Limiter limiter;
        limiter.setThreshold(c.thresholdDb);
        EXPECT_NEAR(limiter.kneeLevel(), c.l, 2e-4f) << c.thresholdDb;
    }
    Limiter low, floor;
    low.setThreshold(-40.0f);
    // Thresholds below about -23.09 dB are held there, so -40 dB must give the same knee level to
    // within a tenth of a percent.
    floor.setThreshold(-23.09f);
    EXPECT_NEAR(low.kneeLevel(), floor.kneeLevel(), 1e-3f * floor.kneeLevel());
}

TEST(Limiter, LookAheadIsTheDetectorImpulsePeakPlusOne) {
    struct Case {
        float shelfDb, frequency, hostRate;
        unsigned order;
    } cases[] = {{6.0f, 2000.0f, 48000.0f, 1}, {20.0f, 300.0f, 48000.0f, 2}, {-12.0f, 200.0f, 44100.0f, 2},
                 {30.0f, 200.0f, 48000.0f, 1}, {20.0f, 300.0f, 400.0f, 2}};
    for (const Case& c : cases) {
        LimiterSettings s = limiterOn();
        s.shelfGainDb = c.shelfDb;
        s.detectorFrequency = c.frequency;
        s.hostRate = c.hostRate;
        s.detectorOrder = c.order;
        Limiter limiter;
        limiter.configure(s);
        // The detector's own impulse response over 1 ms.
        std::vector<double> den, num;
        designShelvingFilter(c.shelfDb, c.frequency / c.hostRate, static_cast<int>(c.order), den, num);
        // Gives 48 samples at 48000 Hz and 44 at 44100 Hz. At 400 Hz it rounds 0.4 down to 0, so
        // the loop does not run, peak stays 0 and the expected look-ahead is 1.
        const int n = static_cast<int>(std::lround(0.001 * c.hostRate));
        std::vector<double> x(static_cast<size_t>(n), 0.0), y(static_cast<size_t>(n), 0.0);
        if (n > 0) x[0] = 1.0;
        int peak = 0;
        for (int i = 0; i < n; ++i) {
            // The recursive filter written out: past inputs weighted by num are added, past
            // outputs weighted by den are subtracted. The bound on k keeps the index from going
            // below the first sample.
            for (unsigned k = 0; k <= c.order && static_cast<int>(k) <= i; ++k) {
                y[i] += num[k] * x[i - k];
                if (k > 0) y[i] -= den[k] * y[i - k];
            }
            // A later sample must win by more than 1e-6, so rounding noise on a flat top does not
            // move the peak away from its first position.
            if (y[i] > y[peak] + 1e-6) peak = i;
        }
        EXPECT_EQ(limiter.lookAhead(), peak + 1) << c.shelfDb << " " << c.frequency << " " << c.hostRate;
    }
}

TEST(Limiter, OutputGainIsHeldWithinItsRange) {
    struct Case {
        // The last case asks for 150 dB and must be held at 96 dB.
        float gainDb, expectedDb;
    } cases[] = {{0.0f, 0.0f}, {-12.0f, -12.0f}, {96.0f, 96.0f}, {150.0f, 96.0f}};
    for (const Case& c : cases) {
        LimiterSettings s = limiterOn();
        s.gainDb = c.gainDb;
        Limiter limiter;
        limiter.configure(s);
        EXPECT_NEAR(test::toDb(limiter.outputGain()), c.expectedDb, 1e-3) << c.gainDb;
    }
}

TEST(Limiter, LoudInputStaysNearFullScaleAndQuietInputKeepsUnityGain) {
    LimiterSettings flat = limiterOn();
    flat.shelfGainDb = 0.0f;  // the detector reads the level itself
    Limiter limiter;
    limiter.configure(flat);
    const std::vector<float> loud = runSine(limiter, 8.0f, 400, 20.0f);
    EXPECT_LT(test::peakOf(loud, 2000), 1.03);
    EXPECT_GT(test::peakOf(loud, 2000), 0.7);
    // Bringing an amplitude of 8 down to about 1 takes a gain near 0.125, so a minimum below 0.2
    // shows that the limiter really worked.
    EXPECT_LT(limiter.minimumGain(), 0.2f);
    Limiter quiet;
    quiet.configure(flat);
    const std::vector<float> soft = runSine(quiet, 0.01f, 100);
    EXPECT_NEAR(test::peakOf(soft, 2000), 0.01, 1e-4);
    EXPECT_NEAR(quiet.minimumGain(), 1.0f, 1e-4f);
}

TEST(Limiter, ThresholdsAboveTheHardCornerGiveFiniteGains) {
    for (float thresholdDb : {0.5f, 6.0f, 100.0f}) {
        LimiterSettings s = limiterOn();
        s.thresholdDb = thresholdDb;
        Limiter limiter;
        limiter.configure(s);
        // A knee level below 2 is what makes the knee term negative: 0.3 dB gives about 2.0, and
        // these thresholds lie above it.
        ASSERT_LT(limiter.kneeLevel(), 2.0f);
        // Levels sweeping through the region where the knee term is negative.
        SampleChunk chunk(1, 64);
        for (int b = 0; b < 100; ++b) {
            // One continuous ramp over all blocks, rising by 0.02 per block from 0 to almost 2, so
            // the detector level passes slowly through the critical region.
            for (int f = 0; f < 64; ++f) chunk.at(0, f) = 0.02f * (b * 64 + f) / 64.0f;
            limiter.process(chunk);
            for (int f = 0; f < 64; ++f) ASSERT_TRUE(std::isfinite(chunk.at(0, f))) << thresholdDb;
        }
    }
}

TEST(Limiter, UndesignableDetectorOrdersUseOrderTwoWithOneWarning) {
    const int before = warningCount();
    // Zero as well as orders above two must end up as order 2, and the limiter has to work with
    // it, not merely report it.
    for (unsigned order : {0u, 3u, 9u}) {
        LimiterSettings s = limiterOn();
        s.detectorOrder = order;
        Limiter limiter;
        limiter.configure(s);
        EXPECT_EQ(limiter.detectorOrder(), 2);
        const std::vector<float> out = runSine(limiter, 4.0f, 20);
        EXPECT_LT(test::peakOf(out, 200), 1.1);
    }
    EXPECT_LE(warningCount() - before, 1);  // once per process
}

TEST(Limiter, SettingsComeFromTheParameterSet) {
    test::SyntheticInstrument piano;
    UserValues& user = piano.param.userValues();
    user.limiterSwitch = 1;
    user.limiterSharpness = 7.0f;
    user.limiterThreshold = -6.0f;
    piano.data.sevenValueBlock[1] = -3.0f;
    piano.refresh();
    const LimiterSettings s = LimiterSettings::fromParams(piano.param, 2);
    EXPECT_TRUE(s.on);
    EXPECT_FLOAT_EQ(s.detectorFrequency, 200000.0f);  // sharpness held at 3
    // The -3 stored above ends as 0 and does not wrap round to a huge unsigned number. Configure
    // then turns an order of 0 into 2.
    EXPECT_EQ(s.detectorOrder, 0u);
    EXPECT_EQ(s.thresholdDb, -6.0f);
    EXPECT_EQ(s.hostChannels, 2);
    user.limiterSharpness = 0.0f;
    // Sharpness 0 gives 200 Hz and the held sharpness of 3 gives 200000 Hz, in line with 200 times
    // ten to the power of the sharpness.
    EXPECT_NEAR(LimiterSettings::fromParams(piano.param, 2).detectorFrequency, 200.0f, 1e-3f);
}

// The limiter one sample at a time, from its own published values: the
// detector designed as configure designs it, the knee, the look-ahead and
// the output gain.
struct SampleBySampleLimiter {
    std::vector<float> k;  // b0, a1, b1, ..., an, bn
    std::vector<std::vector<float>> x, y;  // per channel, newest first
    std::vector<std::vector<float>> line;  // per channel, the look-ahead delay
    int delay = 0;
    float l = 0.0f, q = 0.0f, gain = 1.0f, minimumGain = 1.0f;

    // The limiter must be configured already, with the same settings, because its order,
    // look-ahead, knee and gain are copied here once and not followed later.
    SampleBySampleLimiter(const Limiter& limiter, const LimiterSettings& s) {
        std::vector<double> den, num;
        const int order = limiter.detectorOrder();
        designShelvingFilter(s.shelfGainDb, s.detectorFrequency / s.hostRate, order, den, num);
        k.push_back(static_cast<float>(num[0]));
        for (int i = 1; i <= order; ++i) {
            // For order 2 the list becomes b0, a1, b1, a2, b2. The coefficients are narrowed to
            // float here, as the exact comparison needs single-precision arithmetic.
            k.push_back(static_cast<float>(den[static_cast<size_t>(i)]));
            k.push_back(static_cast<float>(num[static_cast<size_t>(i)]));
        }
        delay = limiter.lookAhead();
        l = limiter.kneeLevel();
        q = limiter.kneeTerm();
        gain = limiter.outputGain();
        const size_t channels = static_cast<size_t>(s.hostChannels);
        x.assign(channels, std::vector<float>(static_cast<size_t>(order), 0.0f));
        y = x;
        line.assign(channels, std::vector<float>(static_cast<size_t>(delay), 0.0f));
    }

    void process(SampleChunk& chunk) {
        for (int ch = 0; ch < chunk.channels(); ++ch) {
            std::vector<float>& xs = x[static_cast<size_t>(ch)];
            std::vector<float>& ys = y[static_cast<size_t>(ch)];
            std::vector<float>& d = line[static_cast<size_t>(ch)];
            // Only whole groups of four frames are processed: of 66 frames the last two keep their
            // input values and enter neither the history nor the delay line.
            for (int f = 0; f < (chunk.frames() & ~3); ++f) {
                const float in = chunk.at(ch, f);
                float level = k[0] * std::fabs(in);
                // With i counting from 0, k[2i+1] is the feedback and k[2i+2] the feedforward
                // coefficient of the sample i + 1 steps back. The inputs are rectified, the past
                // levels keep their sign.
                for (size_t i = 0; i < xs.size(); ++i) level += k[2 * i + 2] * std::fabs(xs[i]) - k[2 * i + 1] * ys[i];
                // The histories move on only after the level has been computed, since xs[0] and
                // ys[0] must still mean the previous sample there.
                xs.insert(xs.begin(), in);
                xs.pop_back();
                ys.insert(ys.begin(), level);
                ys.pop_back();
                d.insert(d.begin(), in);
                // Read between the insert and the pop, while the line is one longer than the
                // delay, so back() is the input from exactly delay frames ago. With a delay of 1
                // that is the previous sample.
                const float delayed = d.back() * gain;
                d.pop_back();
                const float e = 0.5f * l * std::fabs(level);
                // With q at 0 the root is |e - 1|. Below e = 1 the gain is then l / 2, about unity
                // for l = 2; above it the gain is l / (2e) = 1 / |level|, which holds the output
                // at 1. A positive q rounds the corner, and the max keeps a negative q from
                // producing the root of a negative number.
                const float g = l / ((e + 1.0f) + std::sqrt(std::max((e - 1.0f) * (e - 1.0f) + q, 0.0f)));
                chunk.at(ch, f) = delayed * g;
                // Only every fourth frame enters the minimum. Taking all of them could find a
                // lower gain than the limiter reports and break the exact comparison.
                if (f % 4 == 0) minimumGain = std::min(minimumGain, g);
            }
        }
    }
};

TEST(Limiter, BlocksGiveTheSampleBySampleCurveBitForBit) {
    // The block lengths run from a single group of four up to 1024, with 300 and 516 in between,
    // and 66 leaves two frames over. Thresholds on both sides of 0 dB cover the rounded and the
    // hard corner.
    struct Case {
        unsigned order;
        int channels, frames;
        float amplitude, thresholdDb;
    } cases[] = {{1, 1, 4, 3.0f, 0.0f},    {2, 2, 64, 3.0f, -6.0f}, {1, 2, 300, 0.2f, 0.0f},
                 {2, 1, 516, 6.0f, 2.0f}, {2, 5, 1024, 1.0f, -20.0f}, {1, 2, 66, 2.0f, 0.0f}};
    for (const Case& c : cases) {
        LimiterSettings s = limiterOn();
        s.detectorOrder = c.order;
        s.hostChannels = c.channels;
        s.shelfGainDb = 12.0f;
        s.thresholdDb = c.thresholdDb;
        s.gainDb = 3.0f;
        Limiter limiter;
        limiter.configure(s);
        // Built after configure, because its constructor copies the values the limiter has just
        // derived.
        SampleBySampleLimiter reference(limiter, s);
        SampleChunk chunk(static_cast<unsigned>(c.channels), static_cast<unsigned>(c.frames));
        SampleChunk expected(static_cast<unsigned>(c.channels), static_cast<unsigned>(c.frames));
        // Gives a little over 3000 frames whatever the block length, for example 752 blocks of 4,
        // and at least two blocks. The frame counter n runs on across blocks so the signal has no
        // jumps.
        for (int b = 0, n = 0; b < 3000 / c.frames + 2; ++b) {
            for (int f = 0; f < c.frames; ++f, ++n)
                for (int ch = 0; ch < c.channels; ++ch)
                    chunk.at(ch, f) = expected.at(ch, f) =
                        c.amplitude * static_cast<float>(std::sin(0.01 * n * (ch + 1)) * std::sin(0.0007 * n));
            limiter.process(chunk);
            reference.process(expected);
            // Compares every frame for exact equality, including those past the last group of
            // four, where both sides must have left the input alone.
            for (int ch = 0; ch < c.channels; ++ch)
                for (int f = 0; f < c.frames; ++f)
                    ASSERT_EQ(chunk.at(ch, f), expected.at(ch, f)) << c.order << " " << c.frames << " " << b << " " << f;
        }
        EXPECT_EQ(limiter.minimumGain(), reference.minimumGain);
    }
}

TEST(LimiterDeathTest, AChunkOfAnotherChannelCountIsABrokenInvariant) {
    Limiter limiter;
    limiter.configure(limiterOn());
    // The settings configure one channel, and this chunk brings two.
    SampleChunk chunk(2, 64);
    EXPECT_DEATH(limiter.process(chunk), "pklm:184");
}

}  // namespace
}  // namespace qndl
