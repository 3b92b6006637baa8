// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/math_utils.h"

#include "bas/notices.h"

#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace qndl {
namespace {

constexpr const char* kAssertSource = "bas/math_utils";

}  // namespace

float unitFromRand(int r) {
    // The product is exact in double, but the conversion to float can round up: 2147483647 gives a
    // value just below 1 that becomes 1.0f, which the next line replaces.
    const float value = static_cast<float>(static_cast<double>(r) * (1.0 / 2147483648.0));
    return value < 1.0f ? value : std::nextafter(1.0f, 0.0f);
}

float frand() { return unitFromRand(std::rand()); }

float* randomScale() {
    static float scale = 1.0f;
    return &scale;
}

namespace {

// The straight line through breakpoints a and b of the table, at x; a
// segment of equal breakpoints holds the value at b.
template <typename Key>
float segmentValue(const std::vector<Key>& xs, const std::vector<float>& ys, size_t a, size_t b, Key x) {
    const double x0 = static_cast<double>(xs[a]);
    const double x1 = static_cast<double>(xs[b]);
    // Equal breakpoints would divide by zero below.
    if (x1 == x0) return ys[b];
    // The keys are widened before the subtraction, so unsigned ones do not wrap when x lies below
    // x0. With breakpoints 10 and 20, values 1 and 3 and x = 5, t is -0.5 and the result 0.
    const double t = (static_cast<double>(x) - x0) / (x1 - x0);
    return static_cast<float>(ys[a] + (static_cast<double>(ys[b]) - ys[a]) * t);
}

}  // namespace

template <typename Key>
float piecewiseLinear(const std::vector<Key>& xs, const std::vector<float>& ys, Key x, bool clamp) {
    const size_t n = xs.size();
    QNDL_SPEC_ASSERT(kAssertSource, 261, n > 0);
    // Equal neighbours pass. The binary search below depends on this order.
    for (size_t i = 1; i < n; ++i) QNDL_SPEC_ASSERT(kAssertSource, 270, xs[i - 1] <= xs[i]);
    QNDL_SPEC_ASSERT(kAssertSource, 285, ys.size() == n);

    if (n == 1) {
        if constexpr (std::is_same_v<Key, float>) return ys[0];
        return clamp || x == xs[0] ? ys[0] : 0.0f;
    }
    // At the first breakpoint itself clamp matters when the table opens with equal keys: for xs
    // {1, 1, 2} and x = 1 it gives ys[0], while without clamp the search below gives ys[1].
    if (clamp && x <= xs[0]) return ys[0];
    if (x < xs[0]) {
        if (xs[0] == xs[1]) return ys[0];
        return segmentValue(xs, ys, 0, 1, x);
    }
    if (x >= xs[n - 1]) {
        if (clamp || xs[n - 2] == xs[n - 1]) return ys[n - 1];
        return segmentValue(xs, ys, n - 2, n - 1, x);
    }
    // The segment [xs[i - 1], xs[i]) holding x: the first breakpoint above x.
    size_t lo = 0, hi = n - 1;
    // Keeps xs[lo] <= x < xs[hi] until the two are neighbours. Equal breakpoints push lo to the
    // last of them: for xs {0, 1, 1, 2} and x = 1, lo goes 0, 1, 2, and the segment from 2 to 3
    // gives ys[2].
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (xs[mid] <= x) lo = mid; else hi = mid;
    }
    return segmentValue(xs, ys, lo, hi, x);
}

// The template's body is in this source file, so other units can link only to the key types
// instantiated here; a further type needs its own line.
template float piecewiseLinear<float>(const std::vector<float>&, const std::vector<float>&, float, bool);
template float piecewiseLinear<unsigned>(const std::vector<unsigned>&, const std::vector<float>&, unsigned, bool);

namespace {

template <typename T>
T distance(const std::vector<T>& a, const std::vector<T>& b) {
    QNDL_SPEC_ASSERT(kAssertSource, 194, a.size() == b.size());
    T sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const T d = a[i] - b[i];
        sum += d * d;
    }
    return std::sqrt(sum);
}

}  // namespace

bool allFinite(const std::vector<float>& values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

float euclideanDistance(const std::vector<float>& a, const std::vector<float>& b) { return distance(a, b); }

double euclideanDistance(const std::vector<double>& a, const std::vector<double>& b) { return distance(a, b); }

void assignVector2(std::vector<float>& v, float a, float b) { v.assign({a, b}); }

void assignVector3(std::vector<float>& v, float a, float b, float c) { v.assign({a, b, c}); }

void assignVector4(std::vector<float>& v, float a, float b, float c, float d) { v.assign({a, b, c, d}); }

FloorDivision floorDivide(int value, int divisor) {
    QNDL_SPEC_ASSERT(kAssertSource, 454, divisor > 0);
    int quotient = value / divisor;
    int remainder = value % divisor;
    // Division in C++ rounds towards zero, so a negative remainder is moved up by one divisor and
    // the quotient down by one: -7 by 3 first gives -2 and -1, then -3 and 2.
    if (remainder < 0) {
        remainder += divisor;
        --quotient;
    }
    QNDL_SPEC_ASSERT(kAssertSource, 454, remainder >= 0 && remainder < divisor);
    return {quotient, remainder};
}

void requireMultipleOf(std::size_t size, std::size_t count) {
    // The count is tested first, so a count of 0 never reaches the modulo. A size of 0 passes with
    // any positive count.
    QNDL_SPEC_ASSERT(kAssertSource, 402, count > 0 && size % count == 0);
}

}  // namespace qndl
