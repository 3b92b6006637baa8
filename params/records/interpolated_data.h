// SPDX-License-Identifier: GPL-3.0-or-later
// Curves: piecewise-linear functions over ascending keys, optionally
// vector-valued, and surfaces made of such curves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qndl {

// Evaluation modes of InterpolatedData::evaluate. Bit 0 holds the first
// value below the first key, bit 1 the last value above the last key; a
// side whose bit is clear gives 0 there.
enum : int {
    kCurveZeroOutside = 0,
    kCurveHoldLow = 1,
    kCurveHoldHigh = 2,
    kCurveHoldEnds = 3,
};

// A curve: point ids, ascending keys and key-major values (value d of key i
// at i * dimension + d). Without keys the values are key independent: one
// value is a constant curve, n values a constant vector of dimension n.
// The dimension is -1 while unset. With `logKeys` set the keys hold natural
// logarithms of the abscissa: evaluate() takes x in linear units and looks
// up ln(x) (x <= 0 lies below every key).
//
// Point ids are the handles a ParamRef uses to address one point; they are
// unique and lie in 1..999999. Copies are plain value copies.
struct InterpolatedData {
    std::vector<int32_t> ids;
    std::vector<float> keys;
    std::vector<float> values;
    int32_t dimension = -1;
    bool logKeys = false;

    // Keys, values, ids and the log-keys flag equal (the dimension is not
    // compared).
    bool operator==(const InterpolatedData& other) const;
    bool operator!=(const InterpolatedData& other) const { return !(*this == other); }

    size_t pointCount() const { return keys.size(); }
    bool isConstant() const { return keys.empty() && values.size() == 1; }
    // A curve that evaluate() accepts: dimension 1 with at least one value.
    bool isScalarCurve() const;

    // No keys, the single value v, dimension 1.
    void setConstant(float v);
    // No keys, the vector as a key-independent value of dimension n.
    void setConstantVector(const std::vector<float>& v);
    // Two points (x0, y0), (x1, y1), swapped so that the keys ascend; ids
    // 1, 2; dimension 1.
    void setLine(float x0, float x1, float y0, float y1);
    // Replaces keys and values, renumbers the ids 1..n and recomputes the
    // dimension. Empty values, or a value count that is not a multiple of a
    // non-zero key count, is a broken invariant.
    void setFloatPoints(const std::vector<float>& newKeys, const std::vector<float>& newValues);
    // As setFloatPoints, each key the unsigned 32-bit reading of the int.
    void setPoints(const std::vector<int32_t>& newKeys, const std::vector<float>& newValues);
    // Keys and values non-empty and of equal length (broken invariant
    // otherwise). Takes the points in order up to, not including, the first
    // key smaller than its predecessor; ids 1..n, dimension 1.
    void setAscendingPoints(const std::vector<float>& newKeys, const std::vector<float>& newValues);

    // Inserts after the points of equal key, with the smallest unused id;
    // dimension 1; returns the new point's index. On a curve without keys
    // the point becomes the only one, with id 1.
    int insertPoint(float key, float value);
    // Erases the point at index (nothing for an index out of range).
    void removePoint(int index);

    // References to a point's key and value (dimension 1 for valueAt);
    // an index at or past the key count is a broken invariant.
    float& keyAt(int index);
    float keyAt(int index) const;
    float& valueAt(int index);
    float valueAt(int index) const;
    // Id of the point at index, -1 outside.
    int idAt(int index) const;
    // Index of the point with that id, -1 when absent.
    int indexOfId(int id) const;
    bool hasId(int id) const { return indexOfId(id) >= 0; }
    // The value of a constant curve (broken invariant otherwise).
    float getConstantValue() const;

    // Sorts the points by key (stable), keeping ids and values with them.
    void sortPoints();
    bool keysAreSorted() const;
    // True when id i equals i + 1 for every i (true for no ids).
    bool hasSequentialIds() const;
    // Ids resized to the key count and set to 1..n.
    void resetIds();
    // Dimension = values / keys (values when there are no keys). A value
    // count that is not a multiple of the key count, or an id count other
    // than the key count, is a broken invariant.
    void updateDimension();

    // The conditions checkValid() asserts, as a plain test for data that
    // comes from outside: value count = dimension x keys (= dimension when
    // there are no keys), id count = key count, keys and values finite, ids
    // in 1..999999 and unique, keys non-decreasing.
    bool isValid() const;
    // Broken invariant unless isValid().
    void checkValid() const;

    // The curve at x: linear between neighbouring keys, the constant for a
    // constant curve, 0 for a curve without values. The curve must have
    // dimension 1 (broken invariant otherwise).
    float evaluate(float x, int mode = kCurveHoldEnds) const;
    // evaluate() for ascending xs into out (resized to xs).
    void evaluateMany(const std::vector<float>& xs, std::vector<float>& out,
                      int mode = kCurveHoldEnds) const;
    // The vector-valued curve at x into n values (out resized to n). The
    // dimension must be n (broken invariant otherwise); a curve without
    // values gives n zeros.
    void evaluateVector(float x, std::vector<float>& out, int n, int mode = kCurveHoldEnds) const;
};

// A list of curves over keys (curve i belongs to key i), blended linearly
// between neighbouring keys.
struct InterpolatedSurfaceData {
    std::vector<float> keys;
    std::vector<InterpolatedData> curves;

    bool operator==(const InterpolatedSurfaceData& other) const;
    bool operator!=(const InterpolatedSurfaceData& other) const { return !(*this == other); }

    // No keys and one curve holding the constant v.
    void setConstant(float v);

    // The two curves whose keys bracket x and the linear weight of the
    // upper one. Beyond the keys both are the nearest end curve, without
    // keys both are the first curve, with weight 0. False, with null
    // curves, when the surface holds no curve. Keys beyond the curve count
    // (and curves beyond the key count) are ignored.
    bool findBracket(float x, const InterpolatedData** lower, const InterpolatedData** upper,
                     float* weight) const;
};

}  // namespace qndl
