// SPDX-License-Identifier: GPL-3.0-or-later
// The string scale of our concert grand (about 2.7 m): speaking length,
// strings per note, wire, inharmonicity and wave impedance of every key,
// from published measurements of real grands and the stiff-string formulas.
//
// Units: MIDI keys 21 (A0) to 108 (C8); metres, Hz, kg/s; B dimensionless
// (f_n = n f0 sqrt(1 + B n^2)). Keys outside the range are clamped to it.
#pragma once

namespace qndl::grand {

inline constexpr int kLowestKey = 21;
inline constexpr int kHighestKey = 108;
inline constexpr int kKeyCount = kHighestKey - kLowestKey + 1;
// The bass break: the first trichord on the treble bridge.
inline constexpr int kFirstTrichordKey = 42;
// The first bichord (keys below it carry one string).
inline constexpr int kFirstBichordKey = 30;
// The first plain-steel string; below it the strings are copper wound.
inline constexpr int kFirstPlainKey = 47;

struct StringScale {
    int key = 0;
    double frequency = 0.0;      // equal-tempered f0 at A4 = 440 Hz
    double length = 0.0;         // speaking length, m
    int strings = 0;             // strings of the unison
    bool wound = false;          // copper-wound string
    double inharmonicity = 0.0;  // B of the string
    double tension = 0.0;        // N per string
    double waveImpedance = 0.0;  // Z0 = sqrt(T mu), kg/s per string
};

// The scale at one key.
StringScale stringScale(int key);

// Equal-tempered frequency of a MIDI key (A4 = 440 Hz).
double equalTemperedFrequency(double key);

}  // namespace qndl::grand
