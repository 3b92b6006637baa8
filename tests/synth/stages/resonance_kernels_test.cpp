// SPDX-License-Identifier: GPL-3.0-or-later
// The resonance bank's fused multiply-add kernel measured against the same
// filter in double precision: over the grand's ranges of pitch, decay and
// input gain, driven by steady noise or left ringing after an impulse, at
// 1 to 1024 resonators and blocks of 4 to 1024 frames, it stays at least as
// close to the exact filter as the plain kernel, and its error does not
// grow over a long run.
#include "synth/stages/resonance_bank.h"

#include "dsp/sample_chunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace qndl {
namespace {

constexpr double kRate = 48000.0;
constexpr double kTwoPi = 6.283185307179586;

enum class Drive { kNoise, kImpulse };

struct Case {
    const char* what;
    int resonators;
    int block;
    Drive drive;
    double lowHz, highHz;        // resonator pitches, spread evenly in log
    double lowDecay, highDecay;  // decay rates, 1/s
    double seconds;
};

// A bank's coefficients as the resonance bank sets them: k0 = sin w (1 + l) g,
// nk1 = -2 cos w (1 + l), nk2 = 1 + 2 l, l = -decay / rate.
struct Resonator {
    float k0, nk1, nk2;
};

std::vector<Resonator> resonators(const Case& c) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Resonator> r(static_cast<size_t>(c.resonators));
    for (size_t i = 0; i < r.size(); ++i) {
        const double u = r.size() > 1 ? static_cast<double>(i) / static_cast<double>(r.size() - 1) : 0.0;
        const double w = kTwoPi * c.lowHz * std::pow(c.highHz / c.lowHz, u) / kRate;
        const float l = static_cast<float>(-(c.lowDecay + (c.highDecay - c.lowDecay) * unit(random)) / kRate);
        const float gain = static_cast<float>(0.05 + unit(random));
        r[i] = {static_cast<float>(std::sin(w)) * (1.0f + l) * gain, static_cast<float>(-2.0 * std::cos(w)) * (1.0f + l),
                1.0f + 2.0f * l};
    }
    return r;
}

// The error of a kernel's output against the exact filter (the bank's
// double-precision path: the same float coefficients, every step and sum
// in double), as a ratio of RMS values over the run and in each quarter.
struct Errors {
    double whole = 0.0;
    double quarters[4] = {};
    bool finite = true;
};

struct Comparison {
    Errors plain, fused;
};

Comparison measure(const Case& c) {
    const std::vector<Resonator> r = resonators(c);
    const HarpPath paths[] = {HarpPath::kExact, HarpPath::kAvx2, HarpPath::kAvx2Fma};
    std::vector<std::unique_ptr<HarpImpl_SIMD>> banks;
    for (HarpPath path : paths) {
        banks.push_back(std::make_unique<HarpImpl_SIMD>(c.block));
        banks.back()->setPath(path);
        banks.back()->setResonatorCount(c.resonators);
        for (int i = 0; i < c.resonators; ++i) {
            const Resonator& k = r[static_cast<size_t>(i)];
            banks.back()->setCoefficients(i, k.k0, k.nk1, k.nk2);
        }
    }
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    const int blocks = static_cast<int>(c.seconds * kRate) / c.block;
    SampleChunk in(1, c.block);
    std::vector<SampleChunk> out(3, SampleChunk(1, c.block));
    double error[2][4] = {}, signal[4] = {};
    Comparison result;
    Errors* errors[2] = {&result.plain, &result.fused};
    for (int b = 0; b < blocks; ++b) {
        for (int j = 0; j < c.block; ++j)
            in.at(0, j) = c.drive == Drive::kNoise ? noise(random) : (b == 0 && j == 0 ? 1.0f : 0.0f);
        for (size_t k = 0; k < banks.size(); ++k) {
            out[k].clear();
            banks[k]->process(out[k], in);
        }
        const int quarter = 4 * b / blocks;
        for (int j = 0; j < c.block; ++j) {
            const double exact = out[0].at(0, j);
            signal[quarter] += exact * exact;
            for (int k = 0; k < 2; ++k) {
                const double d = out[static_cast<size_t>(k) + 1].at(0, j) - exact;
                errors[k]->finite = errors[k]->finite && std::isfinite(d);
                error[k][quarter] += d * d;
            }
        }
    }
    for (int k = 0; k < 2; ++k) {
        double errorSum = 0.0, signalSum = 0.0;
        for (int q = 0; q < 4; ++q) {
            errors[k]->quarters[q] = std::sqrt(error[k][q] / signal[q]);
            errorSum += error[k][q];
            signalSum += signal[q];
        }
        errors[k]->whole = std::sqrt(errorSum / signalSum);
    }
    return result;
}

// Bass strings ring longest and sit nearest the unit circle; the grand's
// bank spans 27 Hz to a few kHz at free decays of a fraction of 1/s up to
// damped decays of tens. A noise-driven case whose slowest decay has
// passed twice over by the run's second quarter has reached its steady
// error there.
const Case kCases[] = {
    {"one bass resonator, noise, block 4", 1, 4, Drive::kNoise, 27.5, 27.5, 0.3, 0.3, 3.0},
    {"eight, impulse, block 64", 8, 64, Drive::kImpulse, 27.5, 4200.0, 0.3, 40.0, 3.0},
    {"the grand's 282, noise, block 256", 282, 256, Drive::kNoise, 27.5, 4200.0, 2.0, 40.0, 4.0},
    {"the grand's 282, impulse, block 64", 282, 64, Drive::kImpulse, 27.5, 4200.0, 0.3, 40.0, 2.0},
    {"100 bass, impulse, block 16", 100, 16, Drive::kImpulse, 27.5, 220.0, 0.2, 2.0, 3.0},
    {"1024 over the band, noise, block 1024", 1024, 1024, Drive::kNoise, 27.5, 12000.0, 4.0, 200.0, 2.0},
};

TEST(ResonanceKernels, TheFusedKernelStaysAsCloseToTheExactFilterAsThePlainOneAndDoesNotDrift) {
    HarpImpl_SIMD probe;
    probe.setPath(HarpPath::kAvx2Fma);
    if (probe.path() != HarpPath::kAvx2Fma) GTEST_SKIP() << "no FMA on this processor";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Comparison m = measure(c);
        ASSERT_TRUE(m.plain.finite && m.fused.finite);
        // Float resonators near the unit circle wander from the exact
        // filter by parts in a thousand over seconds, the plain ones as
        // much as the fused ones; both errors are random walks of rounding.
        EXPECT_LT(m.plain.whole, 1e-2);
        // No larger than the plain kernel's over the run (within 5 %), nor
        // at its end (within 25 %).
        EXPECT_LE(m.fused.whole, 1.05 * m.plain.whole);
        EXPECT_LE(m.fused.quarters[3], 1.25 * m.plain.quarters[3]);
        // Steady noise: the error levels off instead of growing.
        if (c.drive == Drive::kNoise && c.seconds / 4.0 * c.lowDecay >= 2.0) {
            EXPECT_LT(m.fused.quarters[3], 1.5 * m.fused.quarters[1]);
        }
    }
}

}  // namespace
}  // namespace qndl
