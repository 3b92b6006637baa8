// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/modal_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using namespace qndl;
using namespace qndl::modal;

namespace {

// Bitwise equality, so that -0 and +0 or two NaNs are told apart.
bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// A buffer with some content, so that the kernels add to non-zero values.
std::vector<double> ramp(size_t n, double scale) {
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = scale * std::sin(0.37 * static_cast<double>(i) + 0.1);
    return v;
}

struct KernelCase {
    size_t size;
    size_t offset;  // start inside the buffer, so that every alignment is met
};

class ModalKernelForms : public ::testing::TestWithParam<KernelCase> {
protected:
    void SetUp() override {
        if (!detail::wideKernels()) GTEST_SKIP() << "no AVX2 on this processor";
    }
};

}  // namespace

// Every count of sines (the wide form takes up to four per pass), on a
// buffer that held something before: the sum starts from zero either way.
TEST_P(ModalKernelForms, DecayingSineSumsAreTheSameBitForBit) {
    const KernelCase c = GetParam();
    const DecayingSine sines[] = {{1.0, 0.0, 0.01}, {-0.3, 1e-3, 2.9}, {7.5, 0.02, 0.7}, {1e-12, 0.0, 3.1},
                                  {0.0, 0.0, 0.5},  {-2.0, 5e-4, 1e-3}, {0.6, 0.1, 3.14159}};
    for (size_t count = 0; count <= std::size(sines); ++count) {
        std::vector<double> plain = ramp(c.size + c.offset, 0.5), wide = plain;
        detail::sumDecayingSinesPlain(plain.data() + c.offset, c.size, sines, count);
        detail::sumDecayingSinesAvx2(wide.data() + c.offset, c.size, sines, count);
        EXPECT_TRUE(sameBits(plain, wide)) << count << " sines";
    }
}

TEST_P(ModalKernelForms, ShiftedAccumulationIsTheSameBitForBit) {
    const KernelCase c = GetParam();
    const std::vector<double> src = ramp(c.size + 3, 1.7);
    for (double sign : {1.0, -1.0}) {
        std::vector<double> plain = ramp(c.size + c.offset, 0.25), wide = plain;
        detail::addScaledPlain(plain.data() + c.offset, src.data() + 3, sign, c.size);
        detail::addScaledAvx2(wide.data() + c.offset, src.data() + 3, sign, c.size);
        EXPECT_TRUE(sameBits(plain, wide)) << "sign " << sign;
    }
}

TEST_P(ModalKernelForms, LargestMagnitudeSearchFindsTheSameIndex) {
    const KernelCase c = GetParam();
    std::vector<double> v = ramp(c.size + c.offset, 1.0);
    const double* first = v.data() + c.offset;
    const double* last = first + c.size;
    EXPECT_EQ(detail::indexOfMaxMagnitudeAvx2(first, last), detail::indexOfMaxMagnitudePlain(first, last));
    // The largest magnitude twice, in every pair of places: the first wins.
    for (size_t i = 0; i < c.size; ++i)
        for (size_t j = i + 1; j < c.size && j < i + 9; ++j) {
            std::vector<double> t = v;
            t[c.offset + i] = -2.0;
            t[c.offset + j] = 2.0;
            const double* f = t.data() + c.offset;
            ASSERT_EQ(detail::indexOfMaxMagnitudeAvx2(f, f + c.size), i) << i << " " << j;
            ASSERT_EQ(detail::indexOfMaxMagnitudePlain(f, f + c.size), i) << i << " " << j;
        }
}

INSTANTIATE_TEST_SUITE_P(SizesAndOffsets, ModalKernelForms,
                         ::testing::Values(KernelCase{0, 0}, KernelCase{1, 0}, KernelCase{3, 1}, KernelCase{4, 0},
                                           KernelCase{5, 3}, KernelCase{7, 2}, KernelCase{8, 1}, KernelCase{13, 0},
                                           KernelCase{64, 3}, KernelCase{1003, 1}, KernelCase{3490, 0}),
                         [](const ::testing::TestParamInfo<KernelCase>& info) {
                             return "size" + std::to_string(info.param.size) + "_offset" +
                                    std::to_string(info.param.offset);
                         });

// What the plain search does with values that are not numbers, zeros of
// both signs and all-equal input, the wide one does too.
TEST(ModalKernels, LargestMagnitudeSearchSpecialValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<double>> cases = {
        {nan, nan, nan, nan, nan},
        {nan, 1.0, nan, -1.0, nan, 2.0},
        {0.0, -0.0, 0.0, -0.0, 0.0, 0.0, -0.0},
        {-0.0, 0.0},
        {3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0},
        {1.0, 2.0, -inf, 4.0, inf, nan, 1.0, 1.0, 5.0},
        {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, -9.0},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        const double* f = cases[k].data();
        const double* l = f + cases[k].size();
        const size_t expected = detail::indexOfMaxMagnitudePlain(f, l);
        EXPECT_EQ(indexOfMaxMagnitude(f, l), expected) << "case " << k;
        if (detail::wideKernels()) {
            EXPECT_EQ(detail::indexOfMaxMagnitudeAvx2(f, l), expected) << "case " << k;
        }
    }
    EXPECT_EQ(detail::indexOfMaxMagnitudePlain(cases[1].data(), cases[1].data() + 6), 5u);
    EXPECT_EQ(detail::indexOfMaxMagnitudePlain(cases[0].data(), cases[0].data() + 5), 0u);
}

// The sum itself: a e^(-d l) sin(w l) per sine, close to the closed form.
TEST(ModalKernels, DecayingSineSumFollowsTheClosedForm) {
    const size_t n = 2000;
    const DecayingSine sines[] = {{0.8, 1e-3, 0.05}, {-0.2, 4e-3, 0.4}, {0.1, 0.0, 1.3}};
    std::vector<double> out(n, 9.0);
    sumDecayingSines(out.data(), n, sines, std::size(sines));
    for (size_t l = 0; l < n; l += 97) {
        const double t = static_cast<double>(l);
        double expected = 0.0;
        for (const DecayingSine& s : sines) expected += s.a * std::exp(-s.d * t) * std::sin(s.w * t);
        EXPECT_NEAR(out[l], expected, 1e-12) << l;
    }
}
