// SPDX-License-Identifier: GPL-3.0-or-later
// The tools the note edit windows share on rows of per-note values in the
// parameter's 0..1 scale: Gaussian smoothing (smoothValues), the nearest
// value (findNearestIndex), the key of the values' scale and texts
// (barValueKey) and the randomiser (randomizeValues), whose
// seed pool lives for one gesture so that its pattern stays put while the
// user drags and grows as the drag goes further.
// Threads: message (plain functions over the caller's vectors)
//     std::vector<int> seeds;                         // emptied at each press
//     randomizeValues(seeds, units, amount);          // every drag step, from the saved units
//     smoothValues(units, 0.3f);
#pragma once

#include "editor/note_edit_pairs.h"

#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

namespace qndl {

// Smooths the row in place with a Gaussian kernel whose width runs from
// 0.49 values (amount 0: unchanged) to the whole row (amount 1); at the
// ends only the taps inside the row count.
void smoothValues(std::vector<float>& values, float amount);

// The index of the value closest to x (the first on a tie); -1 when empty.
int findNearestIndex(const std::vector<float>& values, float x);

// A 31-bit random number, as std::rand gives.
using RandomDraw = std::function<int()>;

// Adds a bell-shaped random offset to every value: nothing below an
// amount of 0.01; otherwise the pool is grown (or cut) to
// floor(clamp(amount / 2, 0, 1) x 400) + 1 seeds, two of them drawn again
// when it did not grow, and each seed's own generator adds a uniform
// offset in [-0.005, 0.005) x sqrt(100 amount + 1) to each value in turn.
void randomizeValues(std::vector<int>& seeds, std::vector<float>& values, float amount,
                     const RandomDraw& draw = [] { return std::rand(); });

// The key whose scale (0..1) and texts a pair's per-note values use: the
// main parameter's, which holds values of the same kind (a factor curve's
// own points are ratios, 0.1 to 10), else the curve point's value.
ParamRef barValueKey(const NoteEditParam& pair);

// The values of a pasted list, as the windows copy them ("Name = [1, 2]"):
// the text between the first "[" and the last "]" (the whole text when it
// has none, unless brackets are required), items between commas, each
// read by the key's text form. False, with out empty, when brackets are
// required and missing or an item does not read; an empty list is true
// with out empty.
bool parseValueList(std::string_view text, bool bracketsRequired, const ParamRef& key, std::vector<double>& out);

}  // namespace qndl
