// SPDX-License-Identifier: GPL-3.0-or-later
// One key of the spectrum window's control rail (SpectrumNote): its place
// on the rail, its note, fundamental and inharmonicity, whether it is a
// control note, the user's deviation in dB for each of its partials (what
// the chart edits) and the instrument's own level of each partial
// (fullSpectrum, as long as the deviation).
// Threads: message (a plain record)
#pragma once

#include <vector>

namespace qndl {

struct SpectrumNote {
    int index = 0;
    int x0 = 0, x1 = 0;
    bool blackKey = false;
    float noteKey = 0.0f;
    float frequency = 0.1f;   // Hz, never below 0.1
    float layoutValue = 0.0f;  // the inharmonicity coefficient
    int octave = 0;
    bool isControl = false;
    std::vector<float> deviation;
    std::vector<float> fullSpectrum;
};

}  // namespace qndl
