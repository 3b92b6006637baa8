// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/grand_scale.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace qndl::grand {
namespace {

struct Anchor {
    double key;
    double value;
};

// Linear interpolation of log(value) between anchors, held at the ends.
template <size_t N>
double logInterpolate(const Anchor (&anchors)[N], double key) {
    if (key <= anchors[0].key) return anchors[0].value;
    for (size_t i = 1; i < N; ++i) {
        if (key <= anchors[i].key) {
            const double w = (key - anchors[i - 1].key) / (anchors[i].key - anchors[i - 1].key);
            return std::exp((1.0 - w) * std::log(anchors[i - 1].value) + w * std::log(anchors[i].value));
        }
    }
    return anchors[N - 1].value;
}

// Speaking lengths (m). A0 to C2 are the long bass strings of a 2.7 m case
// (2.0 and 1.88 m, inside the 1.95-2.1 and 1.8-1.95 m brackets); C4 0.62 m
// and C7 0.09 m are Chaigne & Askenfelt's; C3, A4, C5, C6, C8 sit in the
// middle of the published brackets. Between them the scale is nearly
// geometric (a ratio of about 1.9 per octave in the treble, as on real
// grands, where 2.0 would be the ideal of a constant-stress scale).
constexpr Anchor kLengths[] = {
    {21, 2.00}, {36, 1.88}, {41, 1.62},  {48, 1.12},  {60, 0.62},
    {69, 0.39}, {72, 0.33}, {84, 0.175}, {96, 0.090}, {108, 0.050},
};

// Inharmonicity B. The treble grows by about x2.8 per octave (Chaigne &
// Askenfelt C4 to C7); C4 3.2e-4 lies between the UAH and C&A figures
// (3.0-3.8e-4); A4 7e-4 (UAH 7.5e-4); the minimum of about 8e-5 sits on
// the long wound strings just below the break (C&A C2 7.4e-5), and the
// lowest octave rises again to 2.8e-4 at A0 where the strings are
// shortened and the cores thicker (Conklin 1996). C3 1.1e-4 is the lower
// end of the plain-wire bracket: the first plain strings of a concert
// grand are long.
constexpr Anchor kInharmonicity[] = {
    {21, 2.8e-4}, {24, 1.9e-4}, {30, 1.1e-4}, {36, 8.0e-5}, {41, 7.8e-5}, {48, 1.1e-4},  {60, 3.2e-4},
    {69, 7.0e-4}, {72, 1.0e-3}, {84, 2.4e-3}, {93, 5.0e-3}, {96, 6.8e-3}, {108, 1.9e-2},
};

// Tension per string (N): 750-1300 N on the wound bass bichords, about
// 1600 N on the single A0 string, 670 N at C4 (C&A) and 600-830 N in the
// plain-steel treble.
constexpr Anchor kTensions[] = {
    {21, 1600}, {29, 1350}, {30, 1000}, {41, 950}, {48, 780}, {60, 670}, {84, 700}, {108, 650},
};

}  // namespace

double equalTemperedFrequency(double key) { return 440.0 * std::pow(2.0, (key - 69.0) / 12.0); }

StringScale stringScale(int key) {
    key = std::clamp(key, kLowestKey, kHighestKey);
    StringScale s;
    s.key = key;
    s.frequency = equalTemperedFrequency(key);
    s.length = logInterpolate(kLengths, key);
    s.strings = key < kFirstBichordKey ? 1 : (key < kFirstTrichordKey ? 2 : 3);
    s.wound = key < kFirstPlainKey;
    s.inharmonicity = logInterpolate(kInharmonicity, key);
    s.tension = logInterpolate(kTensions, key);
    // T = 4 L^2 f0^2 mu gives the mass per metre, and Z0 = sqrt(T mu) =
    // T / (2 L f0): about 15 kg/s at A0, 4 at C2 and 2 at C4 as published.
    s.waveImpedance = s.tension / (2.0 * s.length * s.frequency);
    return s;
}

}  // namespace qndl::grand
