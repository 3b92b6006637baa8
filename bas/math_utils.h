// SPDX-License-Identifier: GPL-3.0-or-later
// Small numeric helpers: process-wide randomness, table lookup, vector
// distance and assignment, floor division.
#pragma once

#include <cstddef>
#include <vector>

namespace qndl {

// A pseudo-random value in [0, 1): rand() times 2^-31, from the standard
// library's process-wide generator.
float frand();

// The value frand() gives for one result r of rand(). A product that would
// round up to 1.0f gives the largest float below 1 instead.
float unitFromRand(int r);

// The process-wide scale of the model's random variations; it holds 1.
float* randomScale();

// The piecewise-linear value of ys over ascending breakpoints xs at x.
// With clamp, x at or below the first breakpoint gives the first value and
// x at or above the last gives the last; otherwise the end segments extend
// (an end segment of equal breakpoints holds its end value). Equal
// breakpoints inside the table give the right-hand value. A single
// breakpoint gives its value; for unsigned breakpoints it gives it only with
// clamp or when x is the point, else 0.
// No breakpoint ("bas/math_utils" 261), breakpoints not ascending (270) and
// xs and ys of different sizes (285) are broken invariants.
// Instantiated for float and unsigned breakpoints.
template <typename Key>
float piecewiseLinear(const std::vector<Key>& xs, const std::vector<float>& ys, Key x, bool clamp);

// Square root of the sum of the squared differences; vectors of different
// sizes are a broken invariant ("bas/math_utils" 194).
// True when no value is NaN or infinite (an empty vector is finite).
bool allFinite(const std::vector<float>& values);

float euclideanDistance(const std::vector<float>& a, const std::vector<float>& b);
double euclideanDistance(const std::vector<double>& a, const std::vector<double>& b);

// Make the vector hold exactly the given values, in argument order.
void assignVector2(std::vector<float>& v, float a, float b);
void assignVector3(std::vector<float>& v, float a, float b, float c);
void assignVector4(std::vector<float>& v, float a, float b, float c, float d);

// Floor division: quotient * divisor + remainder == value with
// 0 <= remainder < divisor. The divisor must be positive and the remainder
// in range ("bas/math_utils" 454).
struct FloorDivision {
    int quotient;
    int remainder;
};
FloorDivision floorDivide(int value, int divisor);

// A size that must be a whole multiple of a positive count, such as a
// partial table over several strings ("bas/math_utils" 402).
void requireMultipleOf(std::size_t size, std::size_t count);

}  // namespace qndl
