// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/tuning_fit.h"

#include "model/model_matrix.h"
#include "model/piano_model.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qndl {
namespace {

// A tuning part and inharmonicity table with cents rising from 0.5 to 20.
struct Fit {
    // Kept as members because the tests compare the fitted frequencies with the cents they were
    // fitted from.
    FrequencesInharmonicite tuning;
    Inharmonicite inharmonicity;
    Fit(float stretch, float partial) {
        // The inputs have to be stored before fitTuningCurve runs in the last line, since the fit
        // is made once, here, and not again on a later change.
        tuning.octaveStretching.set(stretch);
        tuning.tuningPartial.set(partial);
        for (int k = 0; k < kModelKeyCount; ++k) {
            // Linear in the key: k = 0 gives 0.5, k = 64 about 10.33 and k = 127 gives 20. The
            // cents are above zero at every key, which the stretch test below relies on.
            inharmonicity.inharmonicityCents[k].set(0.5f + 19.5f * k / 127.0f);
        }
        fitTuningCurve(tuning, inharmonicity);
    }
    // Usable for notes 11 to 109 only. Entries outside are 0, whose logarithm is minus infinity.
    double log2f(int note) const { return std::log2(static_cast<double>(tuning.fittedFrequencies[note])); }
};

TEST(TuningFit, AnchorAndZeroedEntries) {
    for (float stretch : {0.0f, 1.0f, 2.5f}) {
        for (float partial : {2.0f, 3.0f, 12.0f}) {
            const Fit fit(stretch, partial);
            ASSERT_EQ(fit.tuning.fittedFrequencies.size(), 128u);
            // Note 69 is the fixed point of the fit: neither the stretch nor the chosen partial
            // may move it.
            EXPECT_FLOAT_EQ(fit.tuning.fittedFrequencies[69], 440.0f) << stretch << " " << partial;
            for (int n = 0; n < 128; ++n) {
                // Notes 11 to 109 are filled, 99 entries in all. Readers of the table must expect
                // 0 at both ends.
                if (n < 11 || n > 109) {
                    EXPECT_EQ(fit.tuning.fittedFrequencies[n], 0.0f) << n;
                } else {
                    EXPECT_GT(fit.tuning.fittedFrequencies[n], 0.0f) << n;
                }
            }
        }
    }
}

TEST(TuningFit, NoStretchIsEqualTemperament) {
    // A stretch of 0 cancels the inharmonicity term, so the cents in the table no longer matter.
    // Note 81, for example, must be 880.
    const Fit fit(0.0f, 2.0f);
    for (int n = 11; n <= 109; ++n) {
        EXPECT_FLOAT_EQ(fit.tuning.fittedFrequencies[n], static_cast<float>(440.0 * std::exp2((n - 69) / 12.0))) << n;
    }
}

TEST(TuningFit, EveryPairMeetsThePartialMatchingRule) {
    struct Case {
        float partial;
        int semitones;
    };
    // The semitones are 12 * log2(partial) rounded to a whole number: 12 for partial 2, 19.02
    // gives 19 for partial 3, and 27.86 gives 28 for partial 5.
    for (const Case c : {Case{2.0f, 12}, Case{3.0f, 19}, Case{5.0f, 28}}) {
        const float stretch = 1.5f;
        const Fit fit(stretch, c.partial);
        const double a = c.partial;
        // The bound keeps the upper note of the pair inside the filled range as well.
        for (int n = 11; n + c.semitones <= 109; ++n) {
            // The interval in octaves from note n up to its partner. For partial 2 at n = 11 the
            // cents are about 2.189, so the interval is 1 + 2.189 * 1.5 * 3 / 1200, or about
            // 1.0082. The cents are those of the lower note.
            const double expected =
                std::log2(a) + fit.inharmonicity.inharmonicityCents[n].value() * stretch * (a * a - 1.0) / 1200.0;
            EXPECT_NEAR(fit.log2f(n + c.semitones) - fit.log2f(n), expected, 2e-6) << n << " partial " << a;
        }
    }
}

TEST(TuningFit, StretchRaisesTheTrebleAndLowersTheBass) {
    const Fit fit(1.0f, 2.0f);
    // Note 108 lies 39 semitones above the anchor and note 21 lies 48 below it, about 4186 and
    // 27.5 in equal temperament. Positive cents make each octave wider than 2:1, and as note 69
    // stays put, the widening pushes both ends outward.
    EXPECT_GT(fit.tuning.fittedFrequencies[108], 440.0 * std::exp2(39 / 12.0));
    EXPECT_LT(fit.tuning.fittedFrequencies[21], 440.0 * std::exp2(-48 / 12.0));
}

TEST(TuningFit, UnusableTuningPartialFitsOctaves) {
    const Fit octave(1.0f, 2.0f);
    // A value below the range, zero, one above it and NaN. The NaN matters because every ordered
    // comparison with it is false, so a range test written as two rejections would let it through.
    for (float partial : {1.0f, 0.0f, 13.0f, NAN}) {
        const Fit fit(1.0f, partial);
        // Compares the whole table exactly: falling back must give the same floats as asking for
        // partial 2.
        EXPECT_EQ(fit.tuning.fittedFrequencies, octave.tuning.fittedFrequencies) << partial;
    }
}

TEST(ModelMatrix, BadEntriesBecomeZeroWithOneWarning) {
    // The warning is given once per process, so an earlier check in the same process could have
    // used it up.
    resetMatrixWarningForTests();
    test::NoticeCapture notices;
    // The count may already be above zero, so the test looks at the difference.
    const int before = warningCount();
    ModelMatrix m(2, 3);
    m(0, 0) = NAN;
    m(1, 0) = INFINITY;
    m(0, 1) = 400001.0;
    m(1, 1) = -400000.0;  // at the limit: kept
    m(0, 2) = 3.0;
    // Three entries are replaced but only one warning is given. The entries that pass keep their
    // values.
    EXPECT_FALSE(checkMatrixFinite(m, "test"));
    EXPECT_EQ(m(0, 0), 0.0);
    EXPECT_EQ(m(1, 0), 0.0);
    EXPECT_EQ(m(0, 1), 0.0);
    EXPECT_EQ(m(1, 1), -400000.0);
    EXPECT_EQ(m(0, 2), 3.0);
    EXPECT_EQ(warningCount() - before, 1);
    m(1, 2) = -1e300;
    // The return value still reports the bad entry although the warning is now silent. The call
    // after it returns true because this one has already put a zero in place of the entry.
    EXPECT_FALSE(checkMatrixFinite(m, "test"));
    EXPECT_EQ(warningCount() - before, 1);  // the first entry of the process only
    EXPECT_TRUE(checkMatrixFinite(m, "test"));

    ModelMatrix big(1, 2), gram(2, 2);
    big(0, 0) = 1000.0;
    big(0, 1) = 2.0;
    // Multiplies the transpose of big by big: the entries are 1000 * 1000, 1000 * 2 and 2 * 2. The
    // result goes through the same range limit, so only the first becomes 0.
    gramMatrix(big, gram);
    EXPECT_EQ(gram(0, 0), 0.0);  // 1e6 is beyond the range
    EXPECT_EQ(gram(0, 1), 2000.0);
    EXPECT_EQ(gram(1, 1), 4.0);
}

// The Gram matrix sums only where both columns can be non-zero; its bits are
// those of the sum over every row, in order.
TEST(ModelMatrix, GramMatrixMatchesTheSumOverEveryRow) {
    const auto plain = [](const ModelMatrix& m) {
        const size_t rows = gmm::mat_nrows(m), cols = gmm::mat_ncols(m);
        ModelMatrix out(cols, cols);
        for (size_t i = 0; i < cols; ++i)
            for (size_t j = 0; j < cols; ++j) {
                double sum = 0.0;
                for (size_t r = 0; r < rows; ++r) sum += m(r, i) * m(r, j);
                out(i, j) = sum;
            }
        return out;
    };
    struct Case {
        const char* name;
        size_t rows, cols, band;  // band 0: every entry
        double hole;              // written at (1, 0) when not 0
    };
    const Case cases[] = {
        {"banded", 37, 40, 4, 0.0},
        {"dense", 9, 7, 0, 0.0},
        {"negative zeros", 12, 12, 3, -0.0},
        {"not finite", 12, 12, 2, HUGE_VAL},
    };
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0 * 2.0 - 1.0;
    };
    for (const Case& c : cases) {
        ModelMatrix m(c.rows, c.cols), fast(c.cols, c.cols);
        for (size_t r = 0; r < c.rows; ++r)
            for (size_t k = 0; k < c.cols; ++k)
                if (c.band == 0 || (k >= r && k < r + c.band)) m(r, k) = next();
        if (c.hole != 0.0 || std::signbit(c.hole)) m(1, 0) = c.hole;
        gramMatrix(m, fast);
        const ModelMatrix reference = plain(m);
        for (size_t i = 0; i < c.cols; ++i)
            for (size_t j = 0; j < c.cols; ++j) {
                const double want = std::isfinite(reference(i, j)) ? reference(i, j) : 0.0;
                EXPECT_EQ(std::memcmp(&fast(i, j), &want, sizeof want), 0)
                    << c.name << " " << i << "," << j << " " << fast(i, j) << " " << want;
            }
    }
}

TEST(ModelMatrix, PolynomialRoots) {
    using C = std::complex<double>;
    // Puts the roots in the order used by the table, by real part and then by imaginary part, so
    // that they can be compared by index.
    const auto sorted = [](std::vector<C> r) {
        std::sort(r.begin(), r.end(),
                  [](C a, C b) { return a.real() != b.real() ? a.real() < b.real() : a.imag() < b.imag(); });
        return r;
    };
    struct Case {
        // The highest power comes first: {1, 0, -7, 6} stands for x^3 - 7x + 6.
        std::vector<C> coefficients;
        std::vector<C> roots;
    };
    // Roots at zero are not returned: the second case is a cubic with a double root at 0, yet only
    // the root 1 comes back. The last case is 2i * x - 4i = 0, hence x = 2.
    const Case cases[] = {
        {{1.0, 0.0, -7.0, 6.0}, {-3.0, 1.0, 2.0}},       // (x - 1)(x - 2)(x + 3)
        {{0.0, 1.0, -1.0, 0.0, 0.0}, {1.0}},             // x^2 (x - 1): leading and trailing zeros dropped
        {{1.0, 0.0, 1.0}, {C(0.0, -1.0), C(0.0, 1.0)}},  // x^2 + 1
        {{C(0.0, 2.0), C(0.0, -4.0)}, {2.0}},            // complex coefficients
    };
    for (const Case& c : cases) {
        const std::vector<C> roots = sorted(polynomialRoots(c.coefficients));
        // Has to stop the test on a mismatch, as the loop indexes both lists by the same i.
        ASSERT_EQ(roots.size(), c.roots.size());
        for (size_t i = 0; i < roots.size(); ++i) {
            // The magnitude of the complex difference covers an error in either the real or the
            // imaginary part.
            EXPECT_NEAR(std::abs(roots[i] - c.roots[i]), 0.0, 1e-9) << i;
        }
    }
}

}  // namespace
}  // namespace qndl
