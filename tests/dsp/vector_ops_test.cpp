// SPDX-License-Identifier: GPL-3.0-or-later
// The span kernels' SSE and AVX2 forms give the per-sample result bit for
// bit.
#include "dsp/vector_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace qndl;

namespace {

// Floats of random sign and mantissa over a wide range of exponents,
// repeatable from the seed.
struct WideValues {
    explicit WideValues(unsigned seed, int exponents = 40) : random(seed), exponent(-exponents, exponents) {}
    float operator()() { return std::ldexp(mantissa(random), exponent(random)); }

    std::mt19937 random;
    std::uniform_real_distribution<float> mantissa{-1.0f, 1.0f};
    std::uniform_int_distribution<int> exponent;
};

// Calls body(k, n, offset) for every form of the table the processor runs,
// over lengths around the vector widths at odd offsets.
template <typename Case, size_t kCount, typename Body>
void forEachSpan(const Case (&cases)[kCount], Body body) {
    for (const Case& k : cases) {
        if (k.avx2 && !vops::detail::avx2Available()) continue;
        for (size_t n : {0u, 1u, 3u, 4u, 7u, 8u, 9u, 15u, 16u, 17u, 64u, 67u})
            for (size_t offset : {0u, 1u, 3u}) body(k, n, offset);
    }
}

// A kernel giving dst = a + g b (for the scaled add, dst holds a).
struct KernelCase {
    const char* name;
    bool avx2;
    void (*run)(float* dst, const float* a, const float* b, float g, size_t n);
};

const KernelCase kKernels[] = {
    {"addScaled SSE", false, [](float* d, const float*, const float* b, float g, size_t n) { vops::detail::addScaledSse(d, b, g, n); }},
    {"addScaled AVX2", true, [](float* d, const float*, const float* b, float g, size_t n) { vops::detail::addScaledAvx2(d, b, g, n); }},
    {"scaledSum SSE", false, [](float* d, const float* a, const float* b, float g, size_t n) { vops::detail::scaledSumSse(d, a, b, g, n); }},
    {"scaledSum AVX2", true, [](float* d, const float* a, const float* b, float g, size_t n) { vops::detail::scaledSumAvx2(d, a, b, g, n); }},
};

}  // namespace

// Lengths around the vector widths at odd offsets, values over a wide range
// (tiny, huge, signed zeros), against the plain per-sample multiply and
// add; the sample past the end stays as it is.
TEST(VectorOps, KernelsGiveThePerSampleResultBitForBit) {
    WideValues value(3);
    forEachSpan(kKernels, [&](const KernelCase& k, size_t n, size_t offset) {
        std::vector<float> a(n + offset + 1), b(n + offset + 1);
        for (size_t i = 0; i < a.size(); ++i) {
            a[i] = i % 13 == 6 ? -0.0f : value();
            b[i] = i % 11 == 5 ? -0.0f : value();
        }
        const float g = value();
        std::vector<float> dst = a, expected = a;
        for (size_t i = 0; i < n; ++i) expected[offset + i] = a[offset + i] + g * b[offset + i];
        k.run(dst.data() + offset, a.data() + offset, b.data() + offset, g, n);
        EXPECT_EQ(std::memcmp(dst.data(), expected.data(), sizeof(float) * dst.size()), 0)
            << k.name << ", " << n << " samples from " << offset;
    });
}

namespace {

// A fused kernel and the separate scaled adds it stands for, over three
// spans x, y, z and two gains.
struct FusedCase {
    const char* name;
    bool avx2;
    void (*fused)(float* x, float* y, const float* z, float g, float h, size_t n);
    void (*separate)(float* x, float* y, const float* z, float g, float h, size_t n);
};

const FusedCase kFused[] = {
    {"scaledOntoZero SSE", false,
     [](float* x, float*, const float* z, float g, float, size_t n) { vops::detail::scaledOntoZeroSse(x, z, g, n); },
     [](float* x, float*, const float* z, float g, float, size_t n) {
         vops::clear(x, n);
         vops::detail::addScaledSse(x, z, g, n);
     }},
    {"scaledOntoZero AVX2", true,
     [](float* x, float*, const float* z, float g, float, size_t n) { vops::detail::scaledOntoZeroAvx2(x, z, g, n); },
     [](float* x, float*, const float* z, float g, float, size_t n) {
         vops::clear(x, n);
         vops::detail::addScaledSse(x, z, g, n);
     }},
    {"addSumScaled SSE", false,
     [](float* x, float* y, const float* z, float g, float, size_t n) { vops::detail::addSumScaledSse(x, y, z, g, n); },
     [](float* x, float* y, const float* z, float g, float, size_t n) {
         vops::detail::addScaledSse(x, y, 1.0f, n);
         vops::detail::addScaledSse(x, z, g, n);
     }},
    {"addSumScaled AVX2", true,
     [](float* x, float* y, const float* z, float g, float, size_t n) { vops::detail::addSumScaledAvx2(x, y, z, g, n); },
     [](float* x, float* y, const float* z, float g, float, size_t n) {
         vops::detail::addScaledSse(x, y, 1.0f, n);
         vops::detail::addScaledSse(x, z, g, n);
     }},
    {"addScaledPair SSE", false,
     [](float* x, float* y, const float* z, float g, float h, size_t n) { vops::detail::addScaledPairSse(x, g, y, h, z, n); },
     [](float* x, float* y, const float* z, float g, float h, size_t n) {
         vops::detail::addScaledSse(x, z, g, n);
         vops::detail::addScaledSse(y, z, h, n);
     }},
    {"addScaledPair AVX2", true,
     [](float* x, float* y, const float* z, float g, float h, size_t n) { vops::detail::addScaledPairAvx2(x, g, y, h, z, n); },
     [](float* x, float* y, const float* z, float g, float h, size_t n) {
         vops::detail::addScaledSse(x, z, g, n);
         vops::detail::addScaledSse(y, z, h, n);
     }},
};

}  // namespace

// The one-pass kernels give the separate scaled adds' bytes in every span
// they write, and leave the sample past the end alone.
TEST(VectorOps, FusedKernelsGiveTheSeparateAddsBitForBit) {
    WideValues value(5);
    forEachSpan(kFused, [&](const FusedCase& k, size_t n, size_t offset) {
        std::vector<float> x(n + offset + 1), y(x.size()), z(x.size());
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] = i % 13 == 6 ? -0.0f : value();
            y[i] = i % 11 == 5 ? -0.0f : value();
            z[i] = i % 7 == 3 ? -0.0f : value();
        }
        const float g = value(), h = value();
        std::vector<float> x2 = x, y2 = y;
        k.fused(x.data() + offset, y.data() + offset, z.data() + offset, g, h, n);
        k.separate(x2.data() + offset, y2.data() + offset, z.data() + offset, g, h, n);
        EXPECT_EQ(std::memcmp(x.data(), x2.data(), sizeof(float) * x.size()), 0)
            << k.name << ", " << n << " samples from " << offset;
        EXPECT_EQ(std::memcmp(y.data(), y2.data(), sizeof(float) * y.size()), 0)
            << k.name << ", " << n << " samples from " << offset;
    });
}

namespace {

// The comb-tap and allpass kernels against their per-sample recurrences:
// y = (in + echo fb) x m (in alone without fb), sum += gain y; and
// t = (pd + negGain p) + gain td (without the last term when td is null).
struct DelayKernelCase {
    const char* name;
    bool avx2;
    bool comb;  // else the allpass stage
    bool second, third;  // fb / td given; m given (comb only)
};

const DelayKernelCase kDelayKernels[] = {
    {"combTapSum SSE", false, true, true, false},           {"combTapSum SSE, modulated", false, true, true, true},
    {"combTapSum SSE, no echo", false, true, false, false}, {"combTapSum SSE, no echo, modulated", false, true, false, true},
    {"combTapSum AVX2", true, true, true, false},           {"combTapSum AVX2, modulated", true, true, true, true},
    {"combTapSum AVX2, no echo", true, true, false, false}, {"combTapSum AVX2, no echo, modulated", true, true, false, true},
    {"allpassStage SSE", false, false, true, false},        {"allpassStage SSE, gain 0", false, false, false, false},
    {"allpassStage AVX2", true, false, true, false},        {"allpassStage AVX2, gain 0", true, false, false, false},
};

}  // namespace

// Every form over lengths around the vector widths at odd offsets, with
// signed zeros among the values (an input of -0 with no echo stays -0),
// writes the recurrence's bytes and leaves the samples around its spans
// alone.
TEST(VectorOps, DelayLineKernelsGiveThePerSampleResultBitForBit) {
    WideValues value(7);
    forEachSpan(kDelayKernels, [&](const DelayKernelCase& k, size_t n, size_t offset) {
        const size_t size = n + offset + 1;
        std::vector<float> a(size), b(size), c(size), d(size), e(size);
        for (size_t i = 0; i < size; ++i) {
            a[i] = i % 5 == 2 ? -0.0f : value();
            b[i] = i % 11 == 5 ? -0.0f : value();
            c[i] = i % 7 == 3 ? -0.0f : value();
            d[i] = value();
            e[i] = value();
        }
        const float g = value(), h = value();
        std::vector<float> x = d, y = e, wantX = d, wantY = e;
        const size_t o = offset;
        const float* second = k.second ? b.data() + o : nullptr;
        if (k.comb) {
            const float* m = k.third ? c.data() + o : nullptr;
            for (size_t i = o; i < o + n; ++i) {
                float v = a[i];
                if (k.second) v = v + g * b[i];
                if (k.third) v = v * c[i];
                wantX[i] = v;
                wantY[i] = wantY[i] + h * v;
            }
            const auto run = k.avx2 ? vops::detail::combTapSumAvx2 : vops::detail::combTapSumSse;
            run(x.data() + o, y.data() + o, a.data() + o, second, g, m, h, n);
        } else {
            for (size_t i = o; i < o + n; ++i) {
                float v = a[i] + g * c[i];
                if (k.second) v = v + h * b[i];
                wantX[i] = v;
            }
            const auto run = k.avx2 ? vops::detail::allpassStageAvx2 : vops::detail::allpassStageSse;
            run(x.data() + o, a.data() + o, c.data() + o, g, second, h, n);
        }
        EXPECT_EQ(std::memcmp(x.data(), wantX.data(), sizeof(float) * size), 0)
            << k.name << ", " << n << " samples from " << offset;
        EXPECT_EQ(std::memcmp(y.data(), wantY.data(), sizeof(float) * size), 0)
            << k.name << ", " << n << " samples from " << offset;
    });
}

// The anti-denormal pattern: a in samples 0-3, b in 4-7, and on, for every
// length (the tail keeps the pattern).
TEST(VectorOps, AlternatingFoursAddTheirGroupsValue) {
    for (size_t n : {0u, 1u, 4u, 5u, 8u, 11u, 16u, 63u, 64u, 70u}) {
        std::vector<float> x(n + 1, 1.0f);
        vops::addAlternatingFours(x.data(), -0.25f, 0.5f, n);
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(x[i], (i / 4) % 2 == 0 ? 0.75f : 1.5f) << n << " at " << i;
        EXPECT_EQ(x[n], 1.0f) << n;
    }
}

// The many-source add over one to nine sources gives the bytes of the
// scaled adds one after the other, in both forms.
TEST(VectorOps, ManySourcesGiveTheScaledAddsInTurnBitForBit) {
    WideValues value(9, 30);
    for (bool avx2 : {false, true}) {
        if (avx2 && !vops::detail::avx2Available()) continue;
        const auto run = avx2 ? vops::detail::addScaledSourcesAvx2 : vops::detail::addScaledSourcesSse;
        for (size_t count : {1u, 2u, 5u, 9u}) {
            for (size_t n : {0u, 3u, 4u, 8u, 13u, 64u, 67u}) {
                std::vector<std::vector<float>> sources(count, std::vector<float>(n + 3));
                std::vector<const float*> pointers;
                std::vector<float> gains;
                for (auto& src : sources) {
                    for (float& v : src) v = value();
                    src[1] = -0.0f;
                    pointers.push_back(src.data() + 1);
                    gains.push_back(value());
                }
                std::vector<float> got(n + 2), want;
                for (float& v : got) v = value();
                want = got;
                run(got.data() + 1, pointers.data(), gains.data(), count, n);
                for (size_t k = 0; k < count; ++k) vops::detail::addScaledSse(want.data() + 1, pointers[k], gains[k], n);
                EXPECT_EQ(std::memcmp(got.data(), want.data(), sizeof(float) * got.size()), 0)
                    << (avx2 ? "AVX2, " : "SSE, ") << count << " sources, " << n << " samples";
            }
        }
    }
}

namespace {

// The send pairs (with and without the fourth add) and the multiply with
// its flag, in each form.
struct SendCase {
    const char* name;
    bool avx2;
    bool fourth;
};

const SendCase kSendPairs[] = {
    {"addScaledPairs SSE", false, true},
    {"addScaledPairs SSE, three sends", false, false},
    {"addScaledPairs AVX2", true, true},
    {"addScaledPairs AVX2, three sends", true, false},
};

}  // namespace

// Two pairs of sends from two sources in one pass give the bytes of the
// separate scaled adds in every span written; without a fourth span its
// buffer stays as it is, and every sample past the end too.
TEST(VectorOps, SendPairsGiveTheSeparateAddsBitForBit) {
    WideValues value(11);
    forEachSpan(kSendPairs, [&](const SendCase& k, size_t n, size_t o) {
        std::vector<std::vector<float>> dst(4, std::vector<float>(n + o + 1));
        std::vector<float> a(n + o + 1), c(n + o + 1);
        for (size_t i = 0; i < a.size(); ++i) {
            for (size_t d = 0; d < 4; ++d) dst[d][i] = i % (5 + 2 * d) == 2 ? -0.0f : value();
            a[i] = i % 7 == 3 ? -0.0f : value();
            c[i] = i % 9 == 4 ? 0.0f : value();
        }
        const float g[4] = {value(), value(), -0.0f, value()};
        std::vector<std::vector<float>> want = dst;
        const float* from[4] = {a.data() + o, a.data() + o, c.data() + o, c.data() + o};
        for (size_t d = 0; d < (k.fourth ? 4u : 3u); ++d) vops::detail::addScaledSse(want[d].data() + o, from[d], g[d], n);
        const auto run = k.avx2 ? vops::detail::addScaledPairsAvx2 : vops::detail::addScaledPairsSse;
        run(dst[0].data() + o, g[0], dst[1].data() + o, g[1], a.data() + o, dst[2].data() + o, g[2],
            k.fourth ? dst[3].data() + o : nullptr, g[3], c.data() + o, n);
        for (size_t d = 0; d < 4; ++d)
            EXPECT_EQ(std::memcmp(dst[d].data(), want[d].data(), sizeof(float) * a.size()), 0)
                << k.name << ", span " << d << ", " << n << " samples from " << o;
    });
}

// The multiply gives the per-sample products' bytes over whole groups of
// four (zero padding stays zero) and flags exactly the spans with one of
// the first n products below the floor or not a number, wherever it lies
// (vector lanes and the last group alike); a product at the floor is not
// below it, nor is one in the padding.
TEST(VectorOps, MultiplyFlagsAProductBelowTheFloor) {
    const float floor = 1e-12f;
    for (bool avx2 : {false, true}) {
        if (avx2 && !vops::detail::avx2Available()) continue;
        const auto run = avx2 ? vops::detail::multiplyAnyBelowAvx2 : vops::detail::multiplyAnyBelowSse;
        for (size_t n : {0u, 1u, 4u, 7u, 8u, 13u, 16u, 63u, 64u, 67u}) {
            const size_t groups = (n + 3) / 4 * 4;
            // Where the odd product goes (none: n), and what it is.
            for (size_t at = 0; at <= n; at += (n > 8 ? 5 : 1)) {
                for (float odd : {0.5e-12f, std::nanf(""), floor, -1.0f}) {
                    WideValues value(13 + static_cast<unsigned>(n), 4);
                    std::vector<float> dst(groups + 4, 0.0f), src(groups + 4, 0.0f);
                    for (size_t i = 0; i < n; ++i) {
                        dst[i] = 1.0f + std::fabs(value());
                        src[i] = 0.5f + 0.5f * std::fabs(value()) / 16.0f;
                    }
                    for (size_t i = groups; i < dst.size(); ++i) dst[i] = src[i] = 2.0f;  // past the groups
                    if (at < n) {
                        dst[at] = odd;
                        src[at] = 1.0f;
                    }
                    std::vector<float> want = dst;
                    for (size_t i = 0; i < n; ++i) want[i] = dst[i] * src[i];
                    const bool low = run(dst.data(), src.data(), floor, n);
                    EXPECT_EQ(std::memcmp(dst.data(), want.data(), sizeof(float) * dst.size()), 0)
                        << (avx2 ? "AVX2, " : "SSE, ") << n << " samples";
                    EXPECT_EQ(low, at < n && !(odd >= floor)) << (avx2 ? "AVX2, " : "SSE, ") << n << " samples, odd at "
                                                               << at << ": " << odd;
                }
            }
        }
    }
}
