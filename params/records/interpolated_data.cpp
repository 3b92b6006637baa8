// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/interpolated_data.h"

#include "bas/math_utils.h"
#include "bas/notices.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qndl {
namespace {

// Stores curves as parallel vectors and evaluates them. Setters replace the points, then renumber
// ids and derive the dimension from the counts, in that order because the dimension step asserts
// matching ids. Evaluation first locates x among the keys, then blends the two neighbouring
// points, so it relies on ascending keys; code that writes keys directly must restore that order
// with sortPoints(). Surfaces do not blend themselves: they hand back two curves and a weight for
// the caller to combine.
constexpr const char* kPointsAssertSource = "interpolated_data";
constexpr const char* kAssertSource = "ipdata";

constexpr int32_t kMaxPointId = 999999;

// Values per key that the vectors imply (all values when there are no keys).
size_t impliedDimension(const InterpolatedData& c) {
    // Derived from the counts, not from the dimension field, so it also works while that field is
    // stale. The division by the key count is why empty keys are a case of their own.
    return c.keys.empty() ? c.values.size() : c.values.size() / c.keys.size();
}

// Where x falls among the keys: below the first, above the last, or in the
// segment [lo, lo + 1] with weight t of the upper point; a key hit exactly
// at the last key counts as that point (segment of weight 0).
struct Segment {
    enum Place { Below, Inside, Above } place;
    size_t lo;
    float t;
};

// Needs at least one key, since front() and back() are read unconditionally; callers handle curves
// without keys first. With keys {0, 0.5, 1}, x = 0.75 gives hi = 2, lo = 1 and t = 0.25 / 0.5 =
// 0.5.
Segment locate(const InterpolatedData& c, float x) {
    const std::vector<float>& k = c.keys;
    float lookup = x;
    if (c.logKeys)
        lookup = x > 0.0f ? std::log(x) : -INFINITY;
    // NaN compares false with everything, so without its own test it would slip past both range
    // checks; it is treated as lying below the first key.
    if (std::isnan(lookup) || lookup < k.front())
        return {Segment::Below, 0, 0.0f};
    if (lookup > k.back())
        return {Segment::Above, k.size() - 1, 0.0f};
    // upper_bound finds the first key strictly greater than x, so among equal keys lo is the last
    // of them. The segment therefore has a non-zero width, and a step made of two equal keys
    // yields the later value at the step itself.
    const size_t hi = static_cast<size_t>(std::upper_bound(k.begin(), k.end(), lookup) - k.begin());
    if (hi >= k.size())
        return {Segment::Inside, k.size() - 1, 0.0f};
    const size_t lo = hi - 1;
    const float t = (lookup - k[lo]) / (k[hi] - k[lo]);
    return {Segment::Inside, lo, t};
}

// Component d of the curve at the located segment; the end values outside
// the keys follow the mode's bits.
float valueAtSegment(const InterpolatedData& c, const Segment& s, size_t dim, size_t d, int mode) {
    const std::vector<float>& v = c.values;
    switch (s.place) {
    case Segment::Below:
        return (mode & kCurveHoldLow) ? v[d] : 0.0f;
    case Segment::Above:
        return (mode & kCurveHoldHigh) ? v[s.lo * dim + d] : 0.0f;
    case Segment::Inside:
        break;
    }
    const float v0 = v[s.lo * dim + d];
    // Besides saving work, this return keeps an exact hit on the last key from reading a point
    // past the end of the values.
    if (s.t == 0.0f)
        return v0;
    const float v1 = v[(s.lo + 1) * dim + d];
    return v0 + s.t * (v1 - v0);
}

// Applies a permutation of point indices to keys, ids and values.
void permutePoints(InterpolatedData& c, const std::vector<size_t>& order) {
    const size_t dim = impliedDimension(c);
    std::vector<float> keys(order.size());
    std::vector<float> values(order.size() * dim);
    std::vector<int32_t> ids;
    const bool withIds = c.ids.size() == c.keys.size();
    if (withIds)
        ids.resize(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        keys[i] = c.keys[order[i]];
        if (withIds)
            ids[i] = c.ids[order[i]];
        for (size_t d = 0; d < dim; ++d)
            values[i * dim + d] = c.values[order[i] * dim + d];
    }
    c.keys.swap(keys);
    c.values.swap(values);
    if (withIds)
        c.ids.swap(ids);
}

int32_t smallestUnusedId(const std::vector<int32_t>& ids) {
    // Sorting a copy leaves the caller's id order alone. For ids {4, 1, 2} the candidate climbs to
    // 3 and the scan stops at 4, giving 3. Duplicates are smaller than the candidate by then and
    // are skipped.
    std::vector<int32_t> sorted(ids);
    std::sort(sorted.begin(), sorted.end());
    int32_t candidate = 1;
    for (int32_t id : sorted) {
        if (id == candidate)
            ++candidate;
        else if (id > candidate)
            break;
    }
    return candidate;
}

bool idsInRange(const std::vector<int32_t>& ids) {
    return std::all_of(ids.begin(), ids.end(), [](int32_t id) { return id >= 1 && id <= kMaxPointId; });
}

bool idsUnique(const std::vector<int32_t>& ids) {
    std::vector<int32_t> sorted(ids);
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

bool valueCountMatches(const InterpolatedData& c) {
    // An unset dimension is -1 and must be rejected before the cast, which would turn it into a
    // huge unsigned count.
    if (c.dimension < 0)
        return false;
    const size_t dim = static_cast<size_t>(c.dimension);
    return c.keys.empty() ? c.values.size() == dim : c.values.size() == dim * c.keys.size();
}

}  // namespace

bool InterpolatedData::operator==(const InterpolatedData& other) const {
    // Floats compare exactly, so a curve holding a NaN is unequal even to itself.
    return keys == other.keys && values == other.values && ids == other.ids && logKeys == other.logKeys;
}

bool InterpolatedData::isScalarCurve() const {
    return !values.empty() && values.size() == (keys.empty() ? 1u : keys.size());
}

// Like the other setters, leaves logKeys as it is. That has no effect here, as a curve without
// keys is never looked up, but setters that take keys expect them to be logarithms already when
// the flag is set.
void InterpolatedData::setConstant(float v) {
    keys.clear();
    ids.clear();
    values.assign(1, v);
    dimension = 1;
}

void InterpolatedData::setConstantVector(const std::vector<float>& v) {
    keys.clear();
    ids.clear();
    values = v;
    dimension = static_cast<int32_t>(v.size());
}

void InterpolatedData::setLine(float x0, float x1, float y0, float y1) {
    // The values swap along with the keys, so each point keeps its own y. Equal keys stay as two
    // points and form a step.
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    keys = {x0, x1};
    values = {y0, y1};
    ids = {1, 2};
    dimension = 1;
}

void InterpolatedData::setFloatPoints(const std::vector<float>& newKeys, const std::vector<float>& newValues) {
    QNDL_SPEC_ASSERT(kPointsAssertSource, 158, 
                !newValues.empty() && (newKeys.empty() || newValues.size() % newKeys.size() == 0));
    keys = newKeys;
    values = newValues;
    resetIds();
    updateDimension();
}

void InterpolatedData::setPoints(const std::vector<int32_t>& newKeys, const std::vector<float>& newValues) {
    std::vector<float> floatKeys(newKeys.size());
    for (size_t i = 0; i < newKeys.size(); ++i)
        floatKeys[i] = static_cast<float>(static_cast<uint32_t>(newKeys[i]));
    setFloatPoints(floatKeys, newValues);
}

void InterpolatedData::setAscendingPoints(const std::vector<float>& newKeys, const std::vector<float>& newValues) {
    QNDL_ASSERT(!newKeys.empty() && newKeys.size() == newValues.size());
    // The arguments must not be this curve's own vectors, because these are emptied before the
    // arguments are read.
    keys.clear();
    values.clear();
    for (size_t i = 0; i < newKeys.size(); ++i) {
        // Equal keys pass and only a drop ends the copy: {0, 1, 1, 0.5, 2} keeps the first three
        // points and discards the 2 as well.
        if (i > 0 && newKeys[i] < newKeys[i - 1])
            break;
        keys.push_back(newKeys[i]);
        values.push_back(newValues[i]);
    }
    resetIds();
    updateDimension();
}

int InterpolatedData::insertPoint(float key, float value) {
    // A constant's value is dropped here, not kept as a second point.
    if (keys.empty()) {
        keys.assign(1, key);
        values.assign(1, value);
        ids.assign(1, 1);
        dimension = 1;
        return 0;
    }
    QNDL_ASSERT(values.size() == keys.size() && ids.size() == keys.size());
    // The binary search requires sorted keys. Inserting 0.7 into keys {0, 0.5, 1} with ids {1, 2,
    // 3} returns index 2 and leaves ids {1, 2, 4, 3}: existing ids keep addressing their points,
    // while later indices shift by one.
    const size_t at = static_cast<size_t>(std::upper_bound(keys.begin(), keys.end(), key) - keys.begin());
    const int32_t id = smallestUnusedId(ids);
    keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), key);
    values.insert(values.begin() + static_cast<std::ptrdiff_t>(at), value);
    ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(at), id);
    dimension = 1;
    return static_cast<int>(at);
}

void InterpolatedData::removePoint(int index) {
    if (index < 0 || static_cast<size_t>(index) >= keys.size())
        return;
    // Taken before anything is erased, since it depends on the current counts. For the same reason
    // the keys go last: the id test below compares against their old count. Removing the last
    // remaining point leaves a curve without values, which evaluates to 0.
    const size_t dim = impliedDimension(*this);
    const size_t i = static_cast<size_t>(index);
    if (values.size() >= (i + 1) * dim)
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(i * dim),
                     values.begin() + static_cast<std::ptrdiff_t>((i + 1) * dim));
    if (ids.size() == keys.size())
        ids.erase(ids.begin() + index);
    keys.erase(keys.begin() + index);
}

// Writing through the reference can break the ascending order that lookups depend on; call
// sortPoints() after such an edit.
float& InterpolatedData::keyAt(int index) {
    QNDL_ASSERT(index >= 0 && static_cast<size_t>(index) < keys.size());
    return keys[static_cast<size_t>(index)];
}

float InterpolatedData::keyAt(int index) const {
    return const_cast<InterpolatedData*>(this)->keyAt(index);
}

float& InterpolatedData::valueAt(int index) {
    QNDL_ASSERT(index >= 0 && static_cast<size_t>(index) < keys.size() &&
                                   values.size() == keys.size());
    return values[static_cast<size_t>(index)];
}

float InterpolatedData::valueAt(int index) const {
    return const_cast<InterpolatedData*>(this)->valueAt(index);
}

int InterpolatedData::idAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= ids.size())
        return -1;
    return ids[static_cast<size_t>(index)];
}

int InterpolatedData::indexOfId(int id) const {
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

float InterpolatedData::getConstantValue() const {
    QNDL_ASSERT(isConstant());
    return values[0];
}

void InterpolatedData::sortPoints() {
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Sorts indices, not keys, so that one permutation can be applied to keys, ids and values
    // alike. Stability keeps points of equal key in order, which preserves the direction of a
    // step.
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return keys[a] < keys[b]; });
    permutePoints(*this, order);
}

bool InterpolatedData::keysAreSorted() const {
    return std::is_sorted(keys.begin(), keys.end());
}

bool InterpolatedData::hasSequentialIds() const {
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] != static_cast<int32_t>(i + 1))
            return false;
    return true;
}

void InterpolatedData::resetIds() {
    ids.resize(keys.size());
    std::iota(ids.begin(), ids.end(), 1);
}

void InterpolatedData::updateDimension() {
    QNDL_SPEC_ASSERT(kAssertSource, 221, keys.empty() || values.size() % keys.size() == 0);
    QNDL_SPEC_ASSERT(kAssertSource, 222, ids.size() == keys.size());
    // Without keys this is the full value count, so n values become a constant vector of dimension
    // n.
    dimension = static_cast<int32_t>(impliedDimension(*this));
}

bool InterpolatedData::isValid() const {
    // Finite keys are tested before their order, as NaN would make the ordering comparison
    // meaningless. checkValid() repeats these conditions one by one, so a new one belongs in both.
    return valueCountMatches(*this) && ids.size() == keys.size() && allFinite(keys) && allFinite(values) &&
           idsInRange(ids) && keysAreSorted() && idsUnique(ids);
}

void InterpolatedData::checkValid() const {
    QNDL_SPEC_ASSERT(kAssertSource, 193, valueCountMatches(*this));
    QNDL_SPEC_ASSERT(kAssertSource, 196, ids.size() == keys.size());
    QNDL_SPEC_ASSERT(kAssertSource, 199, allFinite(keys));
    QNDL_SPEC_ASSERT(kAssertSource, 202, allFinite(values));
    QNDL_SPEC_ASSERT(kAssertSource, 205, idsInRange(ids));
    QNDL_SPEC_ASSERT(kAssertSource, 209, keysAreSorted());
    QNDL_SPEC_ASSERT(kAssertSource, 213, idsUnique(ids));
}

float InterpolatedData::evaluate(float x, int mode) const {
    // Has to precede the assertion, because a curve without values does not count as scalar.
    if (values.empty())
        return 0.0f;
    QNDL_ASSERT(isScalarCurve());
    // Constants ignore the mode: they apply at any x, even with both hold bits clear.
    if (keys.empty())
        return values[0];
    return valueAtSegment(*this, locate(*this, x), 1, 0, mode);
}

void InterpolatedData::evaluateMany(const std::vector<float>& xs, std::vector<float>& out, int mode) const {
    out.resize(xs.size());
    // Each x is looked up independently, so the results do not depend on the order of xs.
    for (size_t i = 0; i < xs.size(); ++i)
        out[i] = evaluate(xs[i], mode);
}

void InterpolatedData::evaluateVector(float x, std::vector<float>& out, int n, int mode) const {
    QNDL_ASSERT(n >= 0);
    out.assign(static_cast<size_t>(n), 0.0f);
    if (values.empty())
        return;
    const size_t dim = static_cast<size_t>(n);
    // Checks the counts against n, not the dimension field. An n of 0 passes only for a curve
    // without values, which has already returned.
    QNDL_ASSERT(dim > 0 && values.size() == dim * (keys.empty() ? 1u : keys.size()));
    if (keys.empty()) {
        std::copy(values.begin(), values.end(), out.begin());
        return;
    }
    // One lookup serves all components, as they share the same keys.
    const Segment s = locate(*this, x);
    for (size_t d = 0; d < dim; ++d)
        out[d] = valueAtSegment(*this, s, dim, d, mode);
}

bool InterpolatedSurfaceData::operator==(const InterpolatedSurfaceData& other) const {
    return keys == other.keys && curves == other.curves;
}

void InterpolatedSurfaceData::setConstant(float v) {
    keys.clear();
    curves.assign(1, InterpolatedData());
    curves[0].setConstant(v);
}

// The returned pointers refer into curves and are valid only until that vector changes.
bool InterpolatedSurfaceData::findBracket(float x, const InterpolatedData** lower, const InterpolatedData** upper,
                                          float* weight) const {
    *weight = 0.0f;
    if (curves.empty()) {
        *lower = *upper = nullptr;
        return false;
    }
    const size_t n = std::min(keys.size(), curves.size());
    size_t lo = 0;
    size_t hi = 0;
    // At or below the first key, and for NaN, both indices stay 0. Otherwise they start at the
    // last curve, which stands unless a greater key turns up. With keys {0, 10, 20}, x = 12 picks
    // curves 1 and 2 with weight 2 / 10 = 0.2; x = 20 picks curve 2 twice with weight 0.
    if (n > 0 && x > keys[0]) {
        lo = hi = n - 1;
        for (size_t i = 0; i + 1 < n; ++i) {
            if (x < keys[i + 1]) {
                lo = i;
                hi = i + 1;
                const float span = keys[i + 1] - keys[i];
                *weight = span > 0.0f ? std::clamp((x - keys[i]) / span, 0.0f, 1.0f) : 0.0f;
                break;
            }
        }
    }
    *lower = &curves[lo];
    *upper = &curves[hi];
    return true;
}

}  // namespace qndl
