// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/small_polynomial_roots.h"

#include "model/modal_solver.h"
#include "model/model_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace qndl;

namespace {

// Coefficients, highest power first, of lead x prod (y - root).
std::vector<Complex> withRoots(Complex lead, const std::vector<Complex>& roots) {
    std::vector<Complex> c{lead};
    for (const Complex& r : roots) {
        c.push_back(0.0);
        for (size_t k = c.size() - 1; k > 0; --k) c[k] -= r * c[k - 1];
    }
    return c;
}

double scaleOf(const std::vector<Complex>& roots) {
    double scale = 0.0;
    for (const Complex& r : roots) scale = std::max(scale, std::abs(r));
    return scale;
}

// Each expected root has a found root within `bound` of the roots' scale.
void expectSameRoots(const std::vector<Complex>& found, const std::vector<Complex>& expected, double bound,
                     const std::string& what) {
    ASSERT_EQ(found.size(), expected.size()) << what;
    const double scale = scaleOf(expected);
    for (const Complex& e : expected) {
        double nearest = HUGE_VAL;
        for (const Complex& f : found) nearest = std::min(nearest, std::abs(f - e));
        EXPECT_LE(nearest, bound * scale) << what << " root " << e;
    }
}

TEST(SmallPolynomialRoots, FindsDistinctRootsOfQuadraticsAndCubics) {
    const Complex i(0.0, 1.0);
    struct Case {
        const char* name;
        Complex lead;
        std::vector<Complex> roots;
    };
    const Case cases[] = {
        {"real quadratic", 1.0, {2.0, -3.0}},
        {"complex quadratic", 2.0 - i, {1.0 + 2.0 * i, -0.5 + 0.1 * i}},
        {"roots far apart", 1.0, {1e-4 + 1e-5 * i, 1e3}},
        {"real cubic", 1.0, {1.0, 2.0, 3.0}},
        {"complex cubic", -3.0 + 4.0 * i, {0.3 + 2.0 * i, -1.0 + 0.5 * i, 2.0 - 0.7 * i}},
        {"unison-like cubic", 1e6 * i, {-3.1 + 0.9 * i, 0.2 + 1.4 * i, 2.9 + 0.8 * i}},
        {"large scale", 1.0, {1e7 + 2e6 * i, -3e7, 5e6 * i}},
    };
    for (const Case& c : cases) {
        std::vector<Complex> found;
        ASSERT_TRUE(smallPolynomialRoots(withRoots(c.lead, c.roots), found)) << c.name;
        expectSameRoots(found, c.roots, 1e-13, c.name);
    }
}

TEST(SmallPolynomialRoots, LeavesHardOrOddCasesToTheQrIteration) {
    const Complex i(0.0, 1.0);
    struct Case {
        const char* name;
        std::vector<Complex> coefficients;
    };
    const Case cases[] = {
        {"linear", {1.0, 2.0}},
        {"quartic", withRoots(1.0, {1.0, 2.0, 3.0, 4.0})},
        {"leading zero", {0.0, 1.0, 2.0}},
        {"root at zero", withRoots(1.0, {1.0, 0.0})},
        {"not finite", {1.0, std::nan(""), 2.0}},
        {"infinite", {1.0, 1.0, HUGE_VAL, 1.0}},
        {"double root", withRoots(1.0, {1.0 + i, 1.0 + i})},
        {"nearly double root", withRoots(1.0, {1.0 + i, 1.0 + i + 1e-9})},
        {"triple root", withRoots(1.0, {2.0, 2.0, 2.0})},
    };
    for (const Case& c : cases) {
        std::vector<Complex> roots{42.0};
        EXPECT_FALSE(smallPolynomialRoots(c.coefficients, roots)) << c.name;
        EXPECT_EQ(roots, std::vector<Complex>{42.0}) << c.name;
    }
}

// The unison's polynomials over the range the instruments use (two and three
// strings, a fraction of a cent to several cents apart, the bridge's
// impedance from weak to strong coupling, low to high partials): the roots
// agree with the companion matrix's QR iteration within 1e-11 of their
// scale (seen: below 5e-13 for every built-in preset), far below what the
// mode tables' single precision can hold.
TEST(SmallPolynomialRoots, AgreesWithTheQrIterationOnUnisonPolynomials) {
    size_t solved = 0;
    for (const size_t strings : {2u, 3u})
        for (const double cents : {0.05, 0.4, 2.0, 7.0})
            for (const double magnitude : {3.0, 1e2, 1e4, 1e7, 1e11})
                for (const double phase : {-1.2, 0.0, 0.7})
                    for (const double ratio : {1.0, 7.0, 31.0}) {
                        const double f0 = 261.6;
                        std::vector<double> frequencies(strings);
                        for (size_t s = 0; s < strings; ++s)
                            frequencies[s] = f0 * std::exp2((static_cast<double>(s) - 0.37 * strings) * cents / 1200.0);
                        double mean = 0.0;
                        for (double f : frequencies) mean += f / static_cast<double>(strings);
                        std::vector<double> beta(strings), delta(strings);
                        for (size_t s = 0; s < strings; ++s) {
                            delta[s] = frequencies[s] / mean - 1.0;
                            beta[s] = (1.0 - delta[s]) / (2.0 * mean);
                        }
                        const std::vector<Complex> p = unisonPolynomial(std::polar(magnitude, phase), beta, delta, ratio);
                        std::vector<Complex> fast, qr;
                        ASSERT_TRUE(tryPolynomialRoots(p, qr));
                        if (!smallPolynomialRoots(p, fast)) continue;
                        ++solved;
                        expectSameRoots(fast, qr, 1e-11, "unison");
                    }
    // The hard cases are the exception, not the rule.
    EXPECT_GT(solved, 300u);
}

}  // namespace
