// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/delay_buffer.h"
#include "dsp/param_smoother.h"
#include "tests/support/measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace qndl;
using test::impulseAt;

namespace {

constexpr int kBlock = 16;

// Runs blocks through a line: writes input block b, reads it at delay d.
std::vector<float> runLine(DelayBuffer& line, const std::vector<float>& in, unsigned delay) {
    std::vector<float> out(in.size());
    for (size_t b = 0; b * kBlock < in.size(); ++b) {
        line.writeBlock(in.data() + b * kBlock);
        line.readDelayed(delay, out.data() + b * kBlock);
    }
    return out;
}

}  // namespace

TEST(DelayBuffer, ImpulseComesOutAtTheDelay) {
    // Delays inside the block, at its edge, across blocks and at the limit
    // (the line wraps many times over 512 samples).
    for (unsigned delay : {0u, 1u, 3u, 15u, 16u, 21u, 47u, 100u}) {
        DelayBuffer line;
        line.setDelayRange(kBlock, 100);
        const auto out = runLine(line, impulseAt(512, 37), delay);
        for (size_t n = 0; n < out.size(); ++n)
            ASSERT_EQ(out[n], n == 37 + delay ? 1.0f : 0.0f) << delay << " at " << n;
    }
}

TEST(DelayBuffer, GrowingKeepsTheSamplesInFlight) {
    DelayBuffer line;
    line.setDelayRange(kBlock, 20);
    std::vector<float> out(kBlock);
    auto in = impulseAt(kBlock, 5);
    line.writeBlock(in.data());
    line.setDelayRange(kBlock, 200);  // reallocates
    EXPECT_GE(line.capacity(), 200u + kBlock);
    std::vector<float> silent(kBlock, 0.0f);
    int found = -1;
    for (int b = 1; b < 10; ++b) {
        line.writeBlock(silent.data());
        line.readDelayed(70u, out.data());
        for (int f = 0; f < kBlock; ++f)
            if (out[f] != 0.0f) found = b * kBlock + f;
    }
    EXPECT_EQ(found, 5 + 70);
    line.setDelayRange(-1, 10);  // only lowers the limit
    EXPECT_EQ(line.maxDelay(), 10u);
    EXPECT_GE(line.capacity(), 200u + kBlock);
}

TEST(DelayBuffer, ResetGivesSilence) {
    DelayBuffer line;
    line.setDelayRange(kBlock, 64);
    const auto noisy = std::vector<float>(kBlock, 0.5f);
    for (int b = 0; b < 6; ++b) line.writeBlock(noisy.data());
    line.reset();
    std::vector<float> out(kBlock, 9.0f);
    for (unsigned delay : {0u, 17u, 64u}) {
        line.readDelayed(delay, out.data());
        for (float v : out) EXPECT_EQ(v, 0.0f);
    }
}

TEST(DelayBuffer, FeedbackIntoItsOwnBlockIsACombFilter) {
    // y[n] = x[n] + 0.5 y[n - D] with D shorter than the block and shorter
    // than a group of four, against a scalar comb.
    for (unsigned d : {1u, 3u, 5u, 16u, 23u}) {
        DelayBuffer line;
        line.setDelayRange(kBlock, 40);
        const auto x = impulseAt(256, 2);
        std::vector<float> ref(x.size()), got(x.size());
        for (size_t n = 0; n < x.size(); ++n) ref[n] = x[n] + (n >= d ? 0.5f * ref[n - d] : 0.0f);
        for (size_t b = 0; b * kBlock < x.size(); ++b) {
            float* y = line.writeBlock(x.data() + b * kBlock);
            line.addDelayedScaled(d, 0.5f, y);
            std::copy(y, y + kBlock, got.begin() + b * kBlock);
        }
        for (size_t n = 0; n < x.size(); ++n) ASSERT_FLOAT_EQ(got[n], ref[n]) << d << " at " << n;
    }
}

TEST(DelayBuffer, SmoothedReadsInterpolateAndMultiply) {
    DelayBuffer line;
    line.setDelayRange(kBlock, 64);
    std::vector<float> ramp(kBlock), out(kBlock, 2.0f);
    for (int b = 0; b < 4; ++b) {
        for (int f = 0; f < kBlock; ++f) ramp[f] = float(b * kBlock + f);
        line.writeBlock(ramp.data());
    }
    ParamSmoother half(10.5f), steady(10.0f), gain(2.0f);
    half.setTargetLinear(10.5f, 8);  // gliding (in value) at 10.5
    line.readDelayed(half, out.data());
    EXPECT_FLOAT_EQ(out[0], 48.0f - 10.5f);
    line.multiplyByDelayed(steady, out.data());
    EXPECT_FLOAT_EQ(out[3], (51.0f - 10.5f) * (51.0f - 10.0f));
    std::fill(out.begin(), out.end(), 0.0f);
    gain.setTargetLinear(0.0f, kBlock);
    line.addDelayedSmoothed(steady, gain, out.data());
    EXPECT_FLOAT_EQ(out[0], 2.0f * 38.0f);
    EXPECT_FLOAT_EQ(out[8], 1.0f * 46.0f);
    EXPECT_TRUE(gain.isSteady());
}

// One pass over two lines of different lengths, across their wraps, gives
// the copy of the first line's block and the scaled add of the second's bit
// for bit; a gain of 0 only copies.
TEST(DelayBuffer, ReadPlusScaledEqualsReadThenScaledAdd) {
    DelayBuffer input, comb;
    input.setDelayRange(kBlock, 37);
    comb.setDelayRange(kBlock, 100);
    const std::vector<float> noise = test::noise(kBlock * 40);
    struct Case {
        unsigned delay, combDelay;
        float gain;
    } cases[] = {{16, 16, 0.7f}, {20, 50, -0.3f}, {37, 100, 0.9f}, {200, 200, 0.5f}, {20, 30, 0.0f}};
    for (size_t b = 0; b < 40; ++b) {
        input.writeBlock(noise.data() + b * kBlock);
        comb.writeBlock(noise.data() + (39 - b) * kBlock);
        for (const Case& c : cases) {
            float got[kBlock], expected[kBlock];
            input.readDelayedPlusScaled(c.delay, comb, c.combDelay, c.gain, got);
            input.readDelayed(c.delay, expected);
            comb.addDelayedScaled(c.combDelay, c.gain, expected);
            ASSERT_EQ(std::memcmp(got, expected, sizeof got), 0) << "block " << b << ", delays " << c.delay << ", "
                                                                 << c.combDelay;
        }
    }
}

// A steady fractional delay reads the whole delay the C library's rounding
// gives (halves away from 0), next to each half, at the limit and beyond it,
// while the line wraps.
TEST(DelayBuffer, SteadyFractionalDelaysRoundHalvesAway) {
    const float justBelowHalf = std::nextafter(0.5f, 0.0f);
    const float delays[] = {-3.0f,  0.0f,          justBelowHalf, 0.5f,    1.49999988f, 1.5f, 2.5f,
                            15.5f,  16.4999981f,   47.5f,         99.4999f, 99.5f,      100.0f, 250.7f,
                            std::nanf("")};
    for (float delay : delays) {
        const unsigned expected =
            !(delay > 0.0f) ? 0u : delay >= 100.0f ? 100u : static_cast<unsigned>(std::lround(delay));
        DelayBuffer line;
        line.setDelayRange(kBlock, 100);
        ParamSmoother steady(delay);
        std::vector<float> ramp(kBlock), out(kBlock), reference(kBlock);
        for (int b = 0; b < 40; ++b) {
            for (int f = 0; f < kBlock; ++f) ramp[static_cast<size_t>(f)] = float(b * kBlock + f);
            line.writeBlock(ramp.data());
            line.readDelayed(steady, out.data());
            line.readDelayed(expected, reference.data());
            ASSERT_EQ(out, reference) << delay << " in block " << b;
        }
        EXPECT_EQ(out[0], float(39 * kBlock) - float(expected)) << delay;
    }
}

// The delayed block read in place gives readDelayed's samples at every
// delay and write position (wrapping or not, beyond the limit held at it),
// and the pieces over three lines of different lengths split exactly where
// one of them wraps, covering the block once in order.
TEST(DelayBuffer, DelayedSpansReadTheBlockInPlace) {
    DelayBuffer a, b, c;
    a.setDelayRange(kBlock, 37);
    b.setDelayRange(kBlock, 100);
    c.setDelayRange(kBlock, 16);
    const std::vector<float> noise = test::noise(kBlock * 30);
    for (size_t block = 0; block < 30; ++block) {
        a.writeBlock(noise.data() + block * kBlock);
        b.writeBlock(noise.data() + (29 - block) * kBlock);
        c.writeBlock(noise.data() + block * kBlock);
        for (unsigned delay : {0u, 1u, 15u, 16u, 17u, 31u, 37u, 100u, 500u}) {
            const DelayBuffer::DelayedSpan sa = a.delayedSpan(delay), sb = b.delayedSpan(delay),
                                           sc = c.delayedSpan(delay);
            float want[kBlock];
            a.readDelayed(delay, want);
            for (unsigned n = 0; n < kBlock; ++n) ASSERT_EQ(*sa.at(n), want[n]) << delay << " at " << n;
            EXPECT_EQ(sa.contiguous(kBlock), sa.headLength == kBlock);
            unsigned covered = 0, pieces = 0;
            DelayBuffer::forEachPiece(
                kBlock,
                [&](unsigned n, unsigned length) {
                    ASSERT_EQ(n, covered);
                    for (const auto* s : {&sa, &sb, &sc})  // no line wraps inside a piece
                        ASSERT_EQ(s->at(n + length - 1), s->at(n) + (length - 1)) << delay << " at " << n;
                    covered += length;
                    ++pieces;
                },
                sa, sb, sc);
            EXPECT_EQ(covered, unsigned(kBlock));
            const unsigned wraps = !sa.contiguous(kBlock) + !sb.contiguous(kBlock) + !sc.contiguous(kBlock);
            EXPECT_LE(pieces, 1 + wraps);
        }
    }
}

// Many taps of one line added in passes of up to eight give the bytes of
// the tap-by-tap scaled adds, across the taps' wraps, with gains of 0 among
// them and more taps than one pass takes; an output in the line's own
// block goes tap after tap.
TEST(DelayBuffer, ManyTapsInOnePassEqualTapAfterTap) {
    DelayBuffer line;
    line.setDelayRange(kBlock, 150);
    const std::vector<float> noise = test::noise(kBlock * 40);
    const unsigned delays[] = {16, 17, 23, 40, 63, 64, 99, 100, 121, 150, 200, 31};
    const float gains[] = {-0.9f, 0.8f, 0.0f, -0.6f, 0.5f, -0.4f, 0.3f, 0.0f, 0.25f, -0.2f, 0.1f, 0.05f};
    for (size_t b = 0; b < 40; ++b) {
        line.writeBlock(noise.data() + b * kBlock);
        for (size_t count : {size_t{1}, size_t{6}, size_t{12}}) {
            float got[kBlock], want[kBlock];
            for (int n = 0; n < kBlock; ++n) got[n] = want[n] = noise[(b * 7 + n) % noise.size()];
            line.addDelayedScaledTaps(delays, gains, count, got);
            for (size_t k = 0; k < count; ++k) line.addDelayedScaled(delays[k], gains[k], want);
            ASSERT_EQ(std::memcmp(got, want, sizeof got), 0) << "block " << b << ", " << count << " taps";
        }
    }
    // Into its own block: a comb of two taps, as the tap-by-tap adds give.
    DelayBuffer own, reference;
    own.setDelayRange(kBlock, 40);
    reference.setDelayRange(kBlock, 40);
    const unsigned shortDelays[] = {5, 23};
    const float shortGains[] = {0.5f, -0.25f};
    for (size_t b = 0; b < 10; ++b) {
        float* y = own.writeBlock(noise.data() + b * kBlock);
        float* r = reference.writeBlock(noise.data() + b * kBlock);
        own.addDelayedScaledTaps(shortDelays, shortGains, 2, y);
        for (size_t k = 0; k < 2; ++k) reference.addDelayedScaled(shortDelays[k], shortGains[k], r);
        ASSERT_EQ(std::memcmp(y, r, sizeof(float) * kBlock), 0) << "block " << b;
    }
}
