// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum chart's twelve draw modes: their captions (the menu's items
// and the button's text) and the partials a stroke on partial n edits
// together, numbered from 1, up to the bar count, ascending: 1 "simple
// draw", 2 "hair cut" (only toward 0 dB), 3 "fill only" (only away from
// or across it) edit n alone; 4 to 6 the harmonic series n, 2n + k, 3n +
// 2k ... for k = 0, 1, 2; 7 to 10 combs n, n + k, n + 2k ... for k = 2 to 5;
// 11 "Major" n and the multiples of 3n, 4n and 5n; 12 "Octave" n, 2n, 4n ...
// Threads: message (plain functions, no state)
//     for (int partial : drawModePartials(4, 3, 30)) ...   // 3, 6, 9 ... 30
#pragma once

#include <vector>

namespace qndl::spectrum_mode {
inline constexpr int kSimpleDraw = 1;
inline constexpr int kHairCut = 2;
inline constexpr int kFillOnly = 3;
inline constexpr int kCount = 12;
}  // namespace qndl::spectrum_mode

namespace qndl {

// "simple draw" ... "Octave"; empty outside 1..12.
const char* drawModeCaption(int mode);
// The partials (from 1) a stroke on partial n edits in the mode.
std::vector<int> drawModePartials(int mode, int n, int barCount);

}  // namespace qndl
