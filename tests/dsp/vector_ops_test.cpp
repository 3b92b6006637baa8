// SPDX-License-Identifier: GPL-3.0-or-later
// The span kernels' AVX2 form gives the SSE form's samples bit for bit.
#include "dsp/vector_ops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace qndl;

// dst += g src at lengths around the vector widths and at odd offsets,
// against the plain per-sample multiply and add, with values over a wide
// range (tiny, huge, signed zeros).
TEST(VectorOps, AddScaledAvx2GivesThePerSampleSumBitForBit) {
    if (!vops::detail::avx2Available()) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 random(3);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-40, 40);
    auto value = [&] { return std::ldexp(mantissa(random), exponent(random)); };
    for (size_t n : {0u, 1u, 3u, 4u, 7u, 8u, 9u, 15u, 16u, 64u, 67u}) {
        for (size_t offset : {0u, 1u, 3u}) {
            // One sample past the end that must stay as it is.
            std::vector<float> src(n + offset + 1), dst(n + offset + 1);
            for (size_t i = 0; i < dst.size(); ++i) {
                src[i] = i % 11 == 5 ? -0.0f : value();
                dst[i] = i % 13 == 6 ? -0.0f : value();
            }
            const float g = value();
            std::vector<float> expected = dst;
            for (size_t i = 0; i < n; ++i) expected[offset + i] += g * src[offset + i];
            vops::detail::addScaledAvx2(dst.data() + offset, src.data() + offset, g, n);
            EXPECT_EQ(std::memcmp(dst.data(), expected.data(), sizeof(float) * dst.size()), 0)
                << n << " samples from " << offset;
        }
    }
}
