// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/modal_solver.h"

#include "model/model_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace qndl;

namespace {

// Checks the modal solver from its parts up to a whole note: polynomial roots, the complex
// impedance of the bridge, the coupled modes of one partial, and the mode table with frequencies,
// decays, amplitudes and phases. Expected values come from closed forms, or a result is put back
// into the equation it should solve. The two fixtures own the vectors and curves that the solver's
// input structures point to, so a test can change them between construction and the call. Unusable
// input has to give a false return.
constexpr double kPi = 3.14159265358979323846;

// Horner's scheme with the highest power first. For {1, -3, 2} at y = 3 the running value is 1,
// then 0, then 2, which is 9 - 9 + 2.
Complex evaluatePolynomial(const std::vector<Complex>& c, Complex y) {
    Complex v = 0.0;
    for (const Complex& a : c) v = v * y + a;
    return v;
}

// ----- roots -----

// The root search the modal computation uses refuses instead of stopping.
TEST(TryPolynomialRoots, FindsTheRootsOrRefuses) {
    const Complex i(0.0, 1.0);
    std::vector<Complex> roots;
    // The zero constant term puts a third root at y = 0, which is not reported: two roots come
    // back, and they are tested against the quadratic left after dividing by y.
    ASSERT_TRUE(tryPolynomialRoots({1.0, -(1.0 + 2.0 * i), -1.0 + i, 0.0}, roots));  // (y - 1 - i)(y - i) y
    ASSERT_EQ(roots.size(), 2u);
    for (const Complex& r : roots) EXPECT_LT(std::abs(evaluatePolynomial({1.0, -(1.0 + 2.0 * i), -1.0 + i}, r)), 1e-12);
    // A constant other than zero has no roots, which counts as success with an empty list.
    EXPECT_TRUE(tryPolynomialRoots({3.0}, roots));
    EXPECT_TRUE(roots.empty());
    // Filled beforehand, so that the empty list afterwards shows that a refusal clears it.
    roots.assign(1, 1.0);
    EXPECT_FALSE(tryPolynomialRoots({0.0, 0.0}, roots));
    EXPECT_TRUE(roots.empty());
    // One coefficient that is not finite, NaN or infinite, is enough for a refusal.
    EXPECT_FALSE(tryPolynomialRoots({1.0, std::nan(""), 2.0}, roots));
    EXPECT_FALSE(tryPolynomialRoots({1.0, HUGE_VAL, 2.0}, roots));
}

// ----- bridge -----

struct BridgeFixture {
    // A single resonance of 0 dB, which changes no magnitude. The list cannot simply be left
    // empty, because bridgeImpedance refuses a bridge without resonances.
    std::vector<float> frequencies{100000.0f};
    std::vector<float> gains{0.0f};
    InterpolatedData phase;
    BridgeDescription bridge;
    BridgeFixture() {
        bridge.impedance = 1000.0f;
        bridge.cutoffFrequency = 1e9f;
        bridge.qFactor = 6.0f;
        // These pointers lead to the fixture's own members, so a copied fixture would still read
        // the curves and lists of the original.
        bridge.phaseCurve = &phase;
        bridge.resonanceFrequencies = &frequencies;
        bridge.resonanceGains = &gains;
    }
    // The frequency under test comes first here, while bridgeImpedance takes f0 and f1 before it.
    // The loss is in dB, and a refusal is recorded as a test failure.
    Complex at(double f, double loss = 0.0, double f0 = 100.0, double f1 = 100.0) {
        Complex z;
        EXPECT_TRUE(bridgeImpedance(bridge, f0, f1, f, loss, z));
        return z;
    }
};

TEST(BridgeImpedance, MagnitudeFollowsLossRollOffAndResonances) {
    BridgeFixture b;
    EXPECT_NEAR(std::abs(b.at(500.0)), 1000.0, 1e-9);
    EXPECT_NEAR(std::abs(b.at(500.0, 10.0)), 10000.0, 1e-6);  // 10 dB of loss in power terms
    b.bridge.cutoffFrequency = 1000.0f;
    // In power terms -12 dB is a factor of 10^(-12 / 10), which takes 1000 down to about 63.
    EXPECT_NEAR(std::abs(b.at(4000.0)), 1000.0 * std::pow(10.0, -1.2), 1e-9);  // two octaves, 6 dB each
    EXPECT_NEAR(std::abs(b.at(800.0)), 1000.0, 1e-9);  // below the cutoff
    // With f1 at 8000 Hz the cutoff of 1000 Hz is lifted to 8000, so 4000 Hz lies below it and
    // nothing rolls off.
    EXPECT_NEAR(std::abs(b.at(4000.0, 0.0, 100.0, 8000.0)), 1000.0, 1e-9);  // cutoff at least f1
    // Put back out of reach, so that the magnitudes below show the resonances alone.
    b.bridge.cutoffFrequency = 1e9f;

    // A resonance of 6 dB at 2000 Hz: full at its centre, fading over f1.
    b.frequencies = {2000.0f};
    b.gains = {6.0f};
    EXPECT_NEAR(std::abs(b.at(2000.0)), 1000.0 * std::pow(10.0, 0.6), 1e-6);
    // The distance of 100 Hz is one f1, where the 6 dB have shrunk to 6 / e, about 2.2 dB.
    EXPECT_NEAR(std::abs(b.at(2100.0)), 1000.0 * std::pow(10.0, 0.6 * std::exp(-1.0)), 1e-6);
    // Eleven f1 away the gain must be gone to within 1e-9. A plain exp(-11) would not do, as it
    // still adds about 0.02 to the magnitude of 1000.
    EXPECT_NEAR(std::abs(b.at(3100.0)), 1000.0, 1e-9);
    // Small values are multiples of f0; below 2.5 f1 they do nothing.
    b.frequencies = {20.0f};
    // 20 times the f0 of 100 Hz places the resonance at 2000 Hz, so the full 6 dB apply there.
    EXPECT_NEAR(std::abs(b.at(2000.0)), 1000.0 * std::pow(10.0, 0.6), 1e-6);
    b.frequencies = {2.0f};
    // 2 times f0 is 200 Hz, under the limit of 2.5 * 100 = 250 Hz, so even the centre of the
    // resonance has no effect.
    EXPECT_NEAR(std::abs(b.at(200.0)), 1000.0, 1e-9);

    b.gains = {0.0f};
    b.bridge.impedance = 1e-3f;
    EXPECT_NEAR(std::abs(b.at(500.0)), 1.0, 1e-12);  // clamped up to 1
    b.bridge.impedance = 1e15f;
    EXPECT_NEAR(std::abs(b.at(500.0)), 1e12, 1.0);   // and down to 1e12
}

TEST(BridgeImpedance, PhaseComesFromTheCurve) {
    BridgeFixture b;
    // The curve is in degrees over Hz and the argument of the result in radians: at 500 Hz it
    // reads 45 degrees, which is pi / 4.
    b.phase.setLine(0.0f, 1000.0f, 0.0f, 90.0f);
    const Complex z = b.at(500.0);
    EXPECT_NEAR(std::arg(z), kPi / 4, 1e-6);
    EXPECT_NEAR(std::arg(b.at(5000.0)), kPi / 2, 1e-6);  // held at the end
}

TEST(BridgeImpedance, RefusesAnUnusableBridge) {
    struct Case {
        const char* name;
        std::vector<float> frequencies, gains;
        float impedance;
        double loss;
    };
    // Zero impedance is refused, not clamped up to 1 as a small positive one is. In the last case
    // -500 dB turn an impedance of 1 into 1e-50, which is refused as well.
    const Case cases[] = {
        {"no resonances", {}, {}, 1000.0f, 0.0},
        {"lists of different lengths", {1000.0f, 2000.0f}, {1.0f}, 1000.0f, 0.0},
        {"no impedance", {1000.0f}, {0.0f}, 0.0f, 0.0},
        {"NaN impedance", {1000.0f}, {0.0f}, std::nanf(""), 0.0},
        {"magnitude lost in the loss", {1000.0f}, {0.0f}, 1.0f, -500.0},
    };
    for (const Case& c : cases) {
        BridgeFixture b;
        b.frequencies = c.frequencies;
        b.gains = c.gains;
        b.bridge.impedance = c.impedance;
        Complex z;
        EXPECT_FALSE(bridgeImpedance(b.bridge, 100.0, 100.0, 500.0, c.loss, z)) << c.name;
    }
}

// ----- coupled unison -----

TEST(UnisonPolynomial, IsMinusZTimesDPlusITimesS) {
    const std::vector<double> beta{0.0023, 0.0022, 0.0021};
    const std::vector<double> delta{-0.002, 0.0005, 0.0015};
    const Complex z(800.0, 150.0);
    const double ratio = 3.0;
    // Three strings give a cubic, hence four coefficients, highest power first as
    // evaluatePolynomial reads them.
    const std::vector<Complex> c = unisonPolynomial(z, beta, delta, ratio);
    ASSERT_EQ(c.size(), 4u);
    for (const Complex y : {Complex(0.3, -0.2), Complex(-4.0, 1.0), Complex(12.0, 7.0)}) {
        // With F_i = beta_i y - pi ratio delta_i, d becomes the product of all F_i and s the sum
        // of the products that leave one F_i out. Multiplying i sum 1/F_i = Z by d gives -Z d + i
        // s = 0, so the roots of this polynomial are the coupled modes.
        Complex d = 1.0, s = 0.0;
        for (size_t i = 0; i < 3; ++i) {
            Complex others = 1.0;
            for (size_t j = 0; j < 3; ++j)
                if (j != i) others *= beta[j] * y - kPi * ratio * delta[j];
            s += others;
            d *= beta[i] * y - kPi * ratio * delta[i];
        }
        const Complex expected = -z * d + Complex(0.0, 1.0) * s;
        // The tolerance grows with the value, because the polynomial is far larger at y = 12 + 7i
        // than near zero.
        EXPECT_LT(std::abs(evaluatePolynomial(c, y) - expected), 1e-12 * (1.0 + std::abs(expected)));
    }
}

struct UnisonCase {
    const char* name;
    std::vector<double> strings;  // fundamentals, Hz
    Complex z;
};

class CoupledModesTest : public ::testing::TestWithParam<UnisonCase> {};

// Every mode solves i sum 1/F_i(y) = Z; modes are sorted fastest first and
// the slower ones are held to at least decay0 / ratio.
TEST_P(CoupledModesTest, ModesSolveTheCoupledEquations) {
    const UnisonCase& c = GetParam();
    // The third partial of the first string serves as the reference: the solver's root measures
    // the frequency of a mode as an offset from fn.
    const double fn = 3 * c.strings[0];
    const double partial = 3.0;
    std::vector<CoupledMode> modes;
    // A ratio of 1e9 practically lifts the floor under the slow modes. A mode held at such a floor
    // would no longer solve the equation tested below.
    ASSERT_TRUE(coupledPartialModes(c.strings, fn, partial, c.z, 1e9, modes));
    ASSERT_EQ(modes.size(), c.strings.size());
    double mean = 0.0;
    for (double s : c.strings) mean += s / static_cast<double>(c.strings.size());
    for (size_t l = 0; l < modes.size(); ++l) {
        if (l > 0) {
            EXPECT_GE(modes[l - 1].decay, modes[l].decay);
        }
        // Rebuild the complex root from the mode and test the equation.
        const Complex y(2.0 * kPi * (modes[l].frequency - fn), modes[l].decay);
        Complex sum = 0.0;
        for (double s : c.strings) {
            const double delta = s / mean - 1.0;
            // The divisor is F_i with beta = (1 - delta) / (2 mean), about 0.0019 for strings near
            // 261 Hz. The real part of y is the angular frequency offset from fn, its imaginary
            // part the decay.
            sum += 1.0 / ((1.0 - delta) / (2.0 * mean) * y - kPi * partial * delta);
        }
        EXPECT_LT(std::abs(Complex(0.0, 1.0) * sum - c.z), 1e-6 * std::abs(c.z)) << c.name << " mode " << l;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CoupledModesTest,
                         ::testing::Values(UnisonCase{"two", {261.0, 261.4}, Complex(2000.0, 300.0)},
                                           UnisonCase{"three", {261.2, 261.0, 261.5}, Complex(3000.0, -500.0)},
                                           UnisonCase{"three weak bridge", {440.0, 440.3, 439.8}, Complex(50.0, 5.0)}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in the name
                             // of a parameterised case, so the spaces have to go.
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

TEST(CoupledModes, SlowModesAreHeldByTheDecayRatio) {
    // Identical strings through a resistive bridge: one mode carries all the
    // coupling (N times the single-string rate), the others would not decay.
    const double f = 220.0, z = 1000.0;
    for (size_t n : {2u, 3u}) {
        std::vector<CoupledMode> modes;
        ASSERT_TRUE(coupledPartialModes(std::vector<double>(n, f), 2 * f, 2.0, z, 4.0, modes));
        // With delta = 0 the equation i N / (beta y) = Z gives y = i N 2f / Z. One string decays
        // at 440 / 1000 = 0.44, so three give 1.32 for the first mode, and the ratio of 4 holds
        // the other two at 0.33.
        const double single = 2.0 * f / z;
        EXPECT_NEAR(modes[0].decay, n * single, 1e-9);
        EXPECT_NEAR(modes[0].frequency, 2 * f, 1e-9);
        for (size_t l = 1; l < n; ++l) EXPECT_NEAR(modes[l].decay, modes[0].decay / 4.0, 1e-12);
    }
}

TEST(CoupledModes, StiffBridgeLeavesTheStringsUncoupled) {
    const std::vector<double> strings{261.0, 261.6, 262.2};
    std::vector<CoupledMode> modes;
    ASSERT_TRUE(coupledPartialModes(strings, 261.6, 1.0, Complex(1e12, 0.0), 1e9, modes));
    std::vector<double> found;
    for (const CoupledMode& m : modes) found.push_back(m.frequency);
    // The modes come sorted by decay, which says nothing about their order in frequency, while the
    // strings are listed from low to high.
    std::sort(found.begin(), found.end());
    // The offsets approach pi Y delta / beta: 2 pi m delta / (1 - delta).
    for (size_t i = 0; i < 3; ++i) {
        // 261.6 is the mean of the three strings. The top one has delta = 0.6 / 261.6, so its mode
        // is expected at 262.2014 Hz, slightly off its own 262.2, and a tolerance of 1e-6 can tell
        // the two apart.
        const double delta = strings[i] / 261.6 - 1.0;
        EXPECT_NEAR(found[i], 261.6 + 261.6 * delta / (1.0 - delta), 1e-6);
    }
}

// ----- amplitudes and phases -----

TEST(IndexOfMaxMagnitude, FirstOfTheLargestMagnitudes) {
    const double v[] = {1.0, -3.0, 2.0, 3.0, -1.0};
    EXPECT_EQ(indexOfMaxMagnitude(v, v + 5), 1u);
    // The index counts from the start of the range, not of the array: 3.0 is the second value of
    // {2, 3, -1}.
    EXPECT_EQ(indexOfMaxMagnitude(v + 2, v + 5), 1u);
    // An empty range also gives 0, so a caller has to check for emptiness before using the index.
    EXPECT_EQ(indexOfMaxMagnitude(v, v), 0u);
}

// A note fixture: one string at 220 Hz through a resistive 1000 kg/s bridge.
struct NoteFixture {
    std::vector<float> spectrum = std::vector<float>(200, 1.0f);
    std::vector<float> resonanceFrequencies{100000.0f};
    std::vector<float> resonanceGains{0.0f};
    InterpolatedData phaseCurve;
    ModalInputs in;
    NoteFixture(size_t strings = 1) {
        in.frequency = 220.0f;
        in.inharmonicity = 4e-4f;
        in.pitch = 57.0f;
        // The length of this list sets the number of strings and with it the number of rows in the
        // mode table.
        in.unisonDetune.assign(strings, 0.0f);
        in.engineRate = 48000.0f;
        in.maxModeFrequency = 20000.0f;
        in.slowModeDecayRatio = 3.0f;
        // The solver reads the spectrum through this pointer, so a test may refill or clear the
        // vector after construction. As with the bridge curves, a copied fixture would point back
        // to the original.
        in.spectrum = &spectrum;
        in.bridge.impedance = 1000.0f;
        in.bridge.cutoffFrequency = 1e9f;
        in.bridge.qFactor = 0.0f;
        in.bridge.phaseCurve = &phaseCurve;
        in.bridge.resonanceFrequencies = &resonanceFrequencies;
        in.bridge.resonanceGains = &resonanceGains;
    }
    // Works on the current inputs, so a test can solve, change one value and solve again to
    // compare the two tables. A refusal is recorded with its reason, and the table is still
    // returned.
    ModeTable solve() {
        ModeTable t;
        const char* why = nullptr;
        EXPECT_TRUE(solveNoteModes(in, t, &why)) << (why ? why : "");
        return t;
    }
};

TEST(NoteModes, SingleStringOnAResistiveBridgeIsTheStiffString) {
    struct Case {
        float rate, maxMode;
    };
    for (const Case c : {Case{48000.0f, 20000.0f}, Case{48000.0f, 6000.0f}, Case{16000.0f, 20000.0f}}) {
        NoteFixture note;
        note.in.engineRate = c.rate;
        note.in.maxModeFrequency = c.maxMode;
        const ModeTable t = note.solve();
        const double b = note.in.inharmonicity;
        // Partials stop short of 99% of the lower of half the rate and the highest mode frequency:
        // 19800, 5940 and 7920 Hz for the three cases.
        const double limit = 0.99 * std::min(c.rate / 2.0, static_cast<double>(c.maxMode));
        ASSERT_EQ(t.strings(), 1u);
        ASSERT_GT(t.partials(), 3u);
        for (size_t col = 0; col < t.partials(); ++col) {
            const double n = col + 1.0;
            const double stiff = n * 220.0 * std::sqrt(1.0 + b * n * n);
            // Dividing by sqrt(1 + b) makes the first partial exactly the note's 220 Hz despite
            // the stiffness.
            EXPECT_NEAR(t.frequencies.at(0, col), stiff / std::sqrt(1.0 + b), 1e-3 * n);
            EXPECT_NEAR(t.decays.at(0, col), 2.0 * 220.0 / 1000.0, 1e-6);
        }
        // The limit applies to the stiff frequency before that division. The last partial is
        // therefore multiplied back, and the one after it must reach the limit, which shows that
        // no partial was dropped too early.
        const double next = (t.partials() + 1.0) * 220.0 * std::sqrt(1.0 + b * std::pow(t.partials() + 1.0, 2));
        EXPECT_LT(t.frequencies.at(0, t.partials() - 1) * std::sqrt(1.0 + b), limit);
        EXPECT_GE(next, limit);
    }
}

TEST(NoteModes, ReactiveBridgeShiftsTheFrequency) {
    NoteFixture note;
    note.in.inharmonicity = 0.0f;
    note.phaseCurve.setConstant(30.0f);
    const ModeTable t = note.solve();
    // The admittance is 0.001 at -30 degrees, so its imaginary part is -0.0005 and its real part
    // about 0.000866. That raises the first partial by 220 * 0.0005 / pi, about 0.035 Hz, and
    // gives a decay of about 0.381.
    const Complex v = 1.0 / std::polar(1000.0, 30.0 * kPi / 180.0);
    EXPECT_NEAR(t.frequencies.at(0, 0), 220.0 - 220.0 * v.imag() / kPi, 1e-4);
    EXPECT_NEAR(t.decays.at(0, 0), 2.0 * 220.0 * v.real(), 1e-6);
}

TEST(NoteModes, PartialRatiosPlaceBarPartials) {
    NoteFixture note;
    note.in.partialRatios = {1.0f, 2.76f, 5.40f, 8.93f};
    // A large spread, yet absent from the expected values below, as the note has a single string.
    note.in.unisonInharmonicitySpread = 50.0f;
    const ModeTable t = note.solve();
    ASSERT_EQ(t.partials(), 4u);  // no ratio, no partial
    const double b = note.in.inharmonicity;
    for (size_t col = 0; col < 4; ++col) {
        const double n = col + 1.0;
        // The ratio takes the place of n in front of the root, while the stiffness term still uses
        // the partial number. The second partial comes to 2.76 * 220 * sqrt(1.0016 / 1.0004),
        // about 607.6 Hz.
        const double expected = note.in.partialRatios[col] * 220.0 * std::sqrt(1.0 + b * n * n) / std::sqrt(1.0 + b);
        EXPECT_NEAR(t.frequencies.at(0, col), expected, 1e-3 * expected);
    }
}

TEST(NoteModes, OnlyTheFundamentalBelowTheLimit) {
    NoteFixture note;
    note.in.frequency = 3000.0f;
    // The second partial, at 6000 Hz or more, lies above 0.99 * 5000 = 4950 Hz.
    note.in.maxModeFrequency = 5000.0f;
    EXPECT_EQ(note.solve().partials(), 1u);
}

TEST(NoteModes, DecayIncreaseAddsAShareOfTheFirstMode) {
    NoteFixture note(2);
    const ModeTable plain = note.solve();
    // The share is added after the slow mode has been held at a third of the first. With two equal
    // strings 0.88 and 0.293 become 1.10 and 0.513, so the ratio between them falls below 3.
    note.in.decayIncreasePercent = 25.0f;
    const ModeTable increased = note.solve();
    for (size_t col = 0; col < plain.partials(); ++col)
        for (size_t j = 0; j < 2; ++j)
            EXPECT_NEAR(increased.decays.at(j, col), plain.decays.at(j, col) + 0.25f * plain.decays.at(0, col), 1e-5);
}

class UnisonNoteTest : public ::testing::TestWithParam<size_t> {};

TEST_P(UnisonNoteTest, EveryPartialSplitsIntoOneModePerString) {
    const size_t strings = GetParam();
    NoteFixture note(strings);
    for (size_t i = 0; i < strings; ++i) note.in.unisonDetune[i] = 0.3f * static_cast<float>(i) - 0.3f;
    note.in.unisonInharmonicitySpread = 2.0f;
    note.in.directSoundDb = 6.0f;
    const ModeTable t = note.solve();
    ASSERT_EQ(t.strings(), strings);
    ASSERT_GT(t.partials(), 10u);
    float largest = 0.0f;
    for (size_t col = 0; col < t.partials(); ++col) {
        for (size_t l = 1; l < strings; ++l) {
            EXPECT_GE(t.decays.at(0, col), t.decays.at(l, col));  // row 0 decays fastest
            // 3 is the fixture's slowModeDecayRatio; the factor 0.9999 leaves room for float
            // rounding.
            EXPECT_GE(t.decays.at(l, col), t.decays.at(0, col) / 3.0f * 0.9999f);
        }
        for (size_t l = 0; l < strings; ++l) {
            const double n = col + 1.0;
            const double stiff = n * 220.0 * std::sqrt((1.0 + 4e-4 * n * n) / (1.0 + 4e-4));
            // A wide 3%, because detuning, inharmonicity spread and coupling each move the modes
            // away from the plain stiff string.
            EXPECT_NEAR(t.frequencies.at(l, col), stiff, 0.03 * stiff);
            largest = std::max(largest, std::fabs(t.amplitudes.at(l, col)));
        }
    }
    // The table is normalised as a whole: the largest magnitude over all strings and partials is
    // 1.
    EXPECT_NEAR(largest, 1.0f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Strings, UnisonNoteTest, ::testing::Values(2u, 3u));

TEST(NoteModes, AmplitudesCarryTheSpectrumOverTheModeEnergy) {
    for (const float db : {0.0f, 20.0f}) {
        NoteFixture note(3);
        note.in.directSoundDb = db;
        note.spectrum.assign(200, 0.0f);
        // Only the first two partials sound, so the third must come out as exactly zero.
        note.spectrum[0] = 1.0f;
        note.spectrum[1] = 0.5f;
        const ModeTable t = note.solve();
        // The integral over time of the squared sum of decaying exponentials: each pair of modes
        // contributes a_b a_j / (d_b + d_j).
        const auto energy = [&](size_t col) {
            double e = 0.0;
            for (size_t b = 0; b < 3; ++b)
                for (size_t j = 0; j < 3; ++j)
                    e += t.amplitudes.at(b, col) * t.amplitudes.at(j, col) / (t.decays.at(b, col) + t.decays.at(j, col));
            return e;
        };
        // The direct sound sets row 0 above the later rows in amplitude terms: 20 dB make them
        // 10^(-20 / 20) = 0.1 of it, and 0 dB leave all rows equal.
        const float later = db == 0.0f ? 1.0f : 0.1f;
        for (size_t col = 0; col < 2; ++col)
            for (size_t j = 1; j < 3; ++j) EXPECT_NEAR(t.amplitudes.at(j, col), later * t.amplitudes.at(0, col), 1e-6);
        // The energy of each partial's modes goes with its spectrum amplitude squared.
        EXPECT_NEAR(energy(1), 0.25 * energy(0), 1e-5 * energy(0));
        EXPECT_FLOAT_EQ(t.amplitudes.at(0, 2), 0.0f);
    }
}

struct PhaseCase {
    bool modelTypeOne;
    float pickupSymmetry;
};

class PhaseSwitchTest : public ::testing::TestWithParam<PhaseCase> {};

// With random phases every phase is 0 apart from the two fixed shifts.
TEST_P(PhaseSwitchTest, RandomPhaseLeavesOnlyTheFixedShifts) {
    const PhaseCase c = GetParam();
    NoteFixture note(2);
    note.in.randomPhase = true;
    note.in.modelTypeOne = c.modelTypeOne;
    note.in.pickupSymmetry = c.pickupSymmetry;
    const ModeTable t = note.solve();
    for (size_t col = 0; col < t.partials(); ++col)
        for (size_t j = 0; j < 2; ++j) {
            // Columns count from 0, so an odd column is an even-numbered partial. The two shifts
            // never meet in one mode, as one needs an odd column and the other an even one. With
            // {true, 0.25} the second string has pi / 4 in column 0, and both strings have pi / 2
            // in column 1.
            float expected = 0.0f;
            if (c.modelTypeOne && col % 2 == 1) expected += static_cast<float>(kPi / 2);
            // A symmetry of 5e-5 lies under the threshold and must give no shift. Applied, it
            // would be about 1.6e-4, well above the tolerance of 1e-6.
            if (c.pickupSymmetry > 1e-4f && j == 1 && col % 2 == 0) expected += static_cast<float>(kPi) * c.pickupSymmetry;
            EXPECT_NEAR(t.phases.at(j, col), expected, 1e-6) << col << "," << j;
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, PhaseSwitchTest,
                         ::testing::Values(PhaseCase{false, 0.0f}, PhaseCase{true, 0.0f}, PhaseCase{false, 0.5f},
                                           PhaseCase{true, 0.25f}, PhaseCase{false, 5e-5f}));

// The sum of the partials at their starting phases over the two periods the
// alignment looks at.
double peakOfSum(const ModeTable& t, float rate, bool withPhases) {
    // The period is rounded to whole samples before it is doubled: 48000 / 110 gives 436, so 872
    // samples are searched.
    const size_t length = 2 * static_cast<size_t>(std::lround(rate / t.frequencies.at(0, 0)));
    double peak = 0.0;
    for (size_t l = 0; l < length; ++l) {
        double v = 0.0;
        for (size_t col = 0; col < t.partials(); ++col)
            for (size_t j = 0; j < t.strings(); ++j)
                v += t.amplitudes.at(j, col) * std::exp(-t.decays.at(j, col) * l / rate) *
                     std::sin(2.0 * kPi * t.frequencies.at(j, col) * l / rate + (withPhases ? t.phases.at(j, col) : 0.0));
        peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

TEST(NoteModes, AlignedPhasesLowerThePeakOfTheAttack) {
    NoteFixture note;
    note.in.frequency = 110.0f;
    note.in.inharmonicity = 0.0f;
    note.in.maxModeFrequency = 4000.0f;
    const ModeTable t = note.solve();
    ASSERT_GT(t.partials(), 20u);
    // The highest partial and the two lowest keep their phase.
    EXPECT_EQ(t.phases.at(0, 0), 0.0f);
    EXPECT_EQ(t.phases.at(0, 1), 0.0f);
    EXPECT_EQ(t.phases.at(0, t.partials() - 1), 0.0f);
    // Both peaks come from the same table, once with its phases and once with all of them taken as
    // 0. The alignment has to bring the peak down by more than a fifth.
    EXPECT_LT(peakOfSum(t, note.in.engineRate, true), 0.8 * peakOfSum(t, note.in.engineRate, false));
}

TEST(NoteModes, ResonanceBumpRaisesThePartialsNearIt) {
    NoteFixture note;
    // Without stiffness the third partial lies at 3 * 220 = 660 Hz, right at the centre of the
    // bump set below.
    note.in.inharmonicity = 0.0f;
    const ModeTable plain = note.solve();
    note.in.bumpFrequency = 660.0f;  // partial 3
    note.in.bumpBandwidth = 1.0f;
    note.in.bumpGainDb = 12.0f;
    const ModeTable bumped = note.solve();
    // Normalised to the bumped partial, every other partial falls by 12 dB.
    EXPECT_NEAR(bumped.amplitudes.at(0, 2), 1.0f, 1e-6f);
    // Each table is normalised by its own largest amplitude, so only ratios to partial 3 can be
    // compared between them. 12 dB are a factor of 10^(12 / 20), about 3.98.
    EXPECT_NEAR(bumped.amplitudes.at(0, 0) / bumped.amplitudes.at(0, 2),
                std::pow(10.0, -0.6) * plain.amplitudes.at(0, 0) / plain.amplitudes.at(0, 2), 1e-4);
}

TEST(NoteModes, CouplingRandomnessIsBoundedAndRepeatable) {
    NoteFixture note;
    note.in.couplingRandomDepth = 0.2f;
    const ModeTable a = note.solve();
    const ModeTable b = note.solve();
    const double nominal = 2.0 * 220.0 / 1000.0;
    double lowest = 1e9, highest = 0.0;
    for (size_t col = 0; col < a.partials(); ++col) {
        // Exact equality: the random part must depend on the inputs alone and carry nothing over
        // from one solve to the next.
        EXPECT_EQ(a.decays.at(0, col), b.decays.at(0, col));
        lowest = std::min(lowest, static_cast<double>(a.decays.at(0, col)));
        highest = std::max(highest, static_cast<double>(a.decays.at(0, col)));
    }
    // A depth of 0.2 varies the coupling by 10% either way, so the decay of 0.44 stays between
    // 0.44 / 1.1 = 0.4 and 0.44 / 0.9, about 0.489.
    EXPECT_GE(lowest, nominal / 1.1 - 1e-6);
    EXPECT_LE(highest, nominal / 0.9 + 1e-6);
    // Without this a solver that ignored the depth would pass, as a constant decay keeps within
    // both bounds.
    EXPECT_GT(highest - lowest, 0.01 * nominal);
}

TEST(NoteModes, UncomputableNoteDropsItsPartials) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing and receive
        // the fixture to change.
        void (*spoil)(NoteFixture&);
    };
    // At a phase of 90 degrees the bridge is purely reactive: the real part of 1 / Z, which the
    // decays are proportional to, vanishes up to rounding.
    const Case cases[] = {
        {"no impedance", [](NoteFixture& n) { n.in.bridge.impedance = 0.0f; }},
        {"no bridge resonances", [](NoteFixture& n) { n.resonanceFrequencies.clear(); }},
        {"empty spectrum", [](NoteFixture& n) { n.spectrum.clear(); }},
        {"NaN frequency", [](NoteFixture& n) { n.in.frequency = std::nanf(""); }},
        {"negative decays cancel", [](NoteFixture& n) { n.phaseCurve.setConstant(90.0f); }},
        {"NaN bump gain", [](NoteFixture& n) { n.in.bumpGainDb = std::nanf(""); }},
    };
    for (const Case& c : cases) {
        NoteFixture note(3);
        c.spoil(note);
        ModeTable t;
        // Given five partials beforehand, so that zero partials afterwards show that a refusal
        // empties the table while keeping the row count of three.
        t.resize(3, 5);
        const char* why = nullptr;
        EXPECT_FALSE(solveNoteModes(note.in, t, &why)) << c.name;
        EXPECT_EQ(t.strings(), 3u) << c.name;
        EXPECT_EQ(t.partials(), 0u) << c.name;
        EXPECT_NE(why, nullptr) << c.name;
    }
}

}  // namespace
