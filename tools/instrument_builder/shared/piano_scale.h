// SPDX-License-Identifier: GPL-3.0-or-later
// A piano's string scale: speaking length, strings per note, wire,
// inharmonicity and wave impedance of every key, interpolated between the
// anchors an instrument's design gives (from published measurements and
// the stiff-string formulas).
//
// Threads: build tool (one thread).
//
// Units: MIDI keys; metres, Hz, N, kg/s; B dimensionless
// (f_n = n f0 sqrt(1 + B n^2)). Keys outside the range are clamped to it.
#pragma once

#include "tools/instrument_builder/shared/instrument_curves.h"

#include <vector>

namespace qndl::instruments {

struct KeyAnchor {
    double key;
    double value;
};

// Linear interpolation of log(value) between anchors (keys ascending),
// held at the ends.
double logInterpolate(const std::vector<KeyAnchor>& anchors, double key);

// Equal-tempered frequency of a MIDI key (A4 = 440 Hz).
double equalTemperedFrequency(double key);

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

struct PianoScale {
    KeyRange keys;
    // The first bichord (keys below it carry one string) and the first
    // trichord; the first plain-steel string (below it, copper wound).
    int firstBichordKey = 30;
    int firstTrichordKey = 42;
    int firstPlainKey = 47;
    std::vector<KeyAnchor> lengths;        // m
    std::vector<KeyAnchor> inharmonicity;  // B
    std::vector<KeyAnchor> tensions;       // N per string

    // The scale at one key.
    StringScale at(int key) const;
    // A scale of those keys and breaks, its tables still empty.
    static PianoScale withBreaks(const KeyRange& keys, int firstBichordKey, int firstTrichordKey, int firstPlainKey);
};

}  // namespace qndl::instruments
