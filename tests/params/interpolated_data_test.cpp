// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/interpolated_data.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

InterpolatedData threePoints() {
    InterpolatedData c;
    // The keys are unevenly spaced and the values rise and then fall by 0.2 per unit, so a weight
    // taken from the wrong segment gives a wrong result. The points get the ids 1, 2 and 3.
    c.setFloatPoints({10.0f, 20.0f, 40.0f}, {1.0f, 3.0f, -1.0f});
    return c;
}

TEST(InterpolatedData, EvaluatesAtBetweenAndBeyondKeysInEveryMode) {
    const InterpolatedData c = threePoints();
    struct Case {
        float x;
        // The mode decides only what happens beyond the end keys. Between them, x = 15 gives 1 +
        // 0.5 * 2 = 2 and x = 35 gives 3 - 0.75 * 4 = 0 in any mode. The end keys themselves count
        // as inside.
        int mode;
        float expected;
    } cases[] = {
        {10.0f, kCurveZeroOutside, 1.0f}, {20.0f, kCurveZeroOutside, 3.0f}, {40.0f, kCurveZeroOutside, -1.0f},
        {15.0f, kCurveZeroOutside, 2.0f}, {30.0f, kCurveHoldEnds, 1.0f},    {35.0f, kCurveHoldEnds, 0.0f},
        {5.0f, kCurveZeroOutside, 0.0f},  {50.0f, kCurveZeroOutside, 0.0f}, {5.0f, kCurveHoldEnds, 1.0f},
        {50.0f, kCurveHoldEnds, -1.0f},   {5.0f, kCurveHoldLow, 1.0f},      {50.0f, kCurveHoldLow, 0.0f},
        {5.0f, kCurveHoldHigh, 0.0f},     {50.0f, kCurveHoldHigh, -1.0f},
    };
    for (const Case& k : cases)
        EXPECT_FLOAT_EQ(c.evaluate(k.x, k.mode), k.expected) << "x=" << k.x << " mode=" << k.mode;
}

TEST(InterpolatedData, ConstantEmptyAndDuplicateKeys) {
    InterpolatedData c;
    EXPECT_EQ(c.evaluate(3.0f), 0.0f);  // no values: nothing to evaluate, no stop
    // A constant is stored as one value without keys. With no keys there is no outside, so even
    // the zero-outside mode returns 2.5 for every x.
    c.setConstant(2.5f);
    EXPECT_TRUE(c.isConstant());
    EXPECT_EQ(c.dimension, 1);
    EXPECT_FLOAT_EQ(c.evaluate(-100.0f, kCurveZeroOutside), 2.5f);
    EXPECT_FLOAT_EQ(c.getConstantValue(), 2.5f);

    // A step: two points on the same key; the later one holds from the key on.
    InterpolatedData step;
    // The two points at key 1 enclose a segment of zero width. Choosing the later one at x = 1
    // avoids dividing by that width.
    step.setFloatPoints({0.0f, 1.0f, 1.0f, 2.0f}, {0.0f, 0.0f, 5.0f, 5.0f});
    EXPECT_FLOAT_EQ(step.evaluate(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(step.evaluate(1.0f), 5.0f);
    EXPECT_FLOAT_EQ(step.evaluate(1.5f), 5.0f);
}

TEST(InterpolatedData, LogKeysInterpolateInLogSpace) {
    InterpolatedData c;
    // With logKeys set the stored keys are natural logarithms, while evaluate still takes the
    // plain x. For x = 1000 the logarithm lies halfway between those of 100 and 10000, hence 5.
    c.setFloatPoints({std::log(100.0f), std::log(10000.0f)}, {0.0f, 10.0f});
    c.logKeys = true;
    EXPECT_NEAR(c.evaluate(1000.0f), 5.0f, 1e-4);  // geometric middle
    EXPECT_NEAR(c.evaluate(100.0f), 0.0f, 1e-5);
    // Zero and negative numbers have no usable logarithm, so they are treated as lying below the
    // first key and not passed on as infinity or NaN.
    EXPECT_FLOAT_EQ(c.evaluate(0.0f, kCurveHoldEnds), 0.0f);  // below every key
    EXPECT_FLOAT_EQ(c.evaluate(-5.0f, kCurveZeroOutside), 0.0f);
    EXPECT_FLOAT_EQ(c.evaluate(1e6f, kCurveHoldEnds), 10.0f);
}

TEST(InterpolatedData, VectorCurvesAndConstantVectors) {
    InterpolatedData c;
    // The dimension follows from the counts: 6 values over 2 keys make 3 per point. They are
    // stored point by point, {0, 10, 100} and then {2, 20, 200}, so the middle gives 1, 15 and
    // 150.
    c.setFloatPoints({0.0f, 1.0f}, {0.0f, 10.0f, 100.0f, 2.0f, 20.0f, 200.0f});
    EXPECT_EQ(c.dimension, 3);
    std::vector<float> out;
    c.evaluateVector(0.5f, out, 3);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 15.0f);
    EXPECT_FLOAT_EQ(out[2], 150.0f);
    // Without a mode argument the end points are held, so the last point's values come back. The
    // call after it asks for zero outside instead.
    c.evaluateVector(7.0f, out, 3);
    EXPECT_FLOAT_EQ(out[2], 200.0f);
    c.evaluateVector(7.0f, out, 3, kCurveZeroOutside);
    EXPECT_FLOAT_EQ(out[2], 0.0f);

    InterpolatedData k;
    k.setConstantVector({4.0f, 5.0f});
    EXPECT_EQ(k.dimension, 2);
    k.evaluateVector(123.0f, out, 2);
    EXPECT_EQ(out, (std::vector<float>{4.0f, 5.0f}));
}

TEST(InterpolatedData, InsertRemoveAndIds) {
    InterpolatedData c;
    // Returns the index at which the point was put, which keeps the keys ascending. The id is
    // chosen separately and does not follow the position.
    EXPECT_EQ(c.insertPoint(5.0f, 1.0f), 0);
    EXPECT_EQ(c.ids, (std::vector<int32_t>{1}));
    EXPECT_EQ(c.insertPoint(1.0f, 2.0f), 0);
    EXPECT_EQ(c.insertPoint(5.0f, 3.0f), 2);  // after the equal key
    EXPECT_EQ(c.keys, (std::vector<float>{1.0f, 5.0f, 5.0f}));
    EXPECT_EQ(c.ids, (std::vector<int32_t>{2, 1, 3}));
    // The ids are 2, 1, 3 in key order: all of them are in use, but not in rising order from 1.
    EXPECT_FALSE(c.hasSequentialIds());
    c.removePoint(1);  // frees id 1
    c.removePoint(7);  // out of range: nothing
    EXPECT_EQ(c.ids, (std::vector<int32_t>{2, 3}));
    // The freed id 1 goes to this new point. An id kept from before a removal may therefore name a
    // different point later.
    EXPECT_EQ(c.insertPoint(3.0f, 4.0f), 1);
    EXPECT_EQ(c.idAt(1), 1);  // smallest unused id
    EXPECT_EQ(c.indexOfId(3), 2);
    EXPECT_EQ(c.indexOfId(9), -1);
    EXPECT_EQ(c.idAt(-1), -1);
    EXPECT_TRUE(c.hasId(2));
    c.checkValid();

    // Inserting into a constant curve replaces the constant.
    InterpolatedData k;
    k.setConstant(7.0f);
    // The constant has no key, so it cannot stay on as a point: the 7 is dropped and the curve
    // holds just the new point.
    k.insertPoint(2.0f, 3.0f);
    EXPECT_EQ(k.values, (std::vector<float>{3.0f}));
    EXPECT_EQ(k.ids, (std::vector<int32_t>{1}));
}

TEST(InterpolatedData, SortKeepsPointsTogether) {
    InterpolatedData c = threePoints();
    // keyAt hands out a reference, so the write does not reorder anything. The keys are now 30,
    // 20, 40 until sortPoints is called.
    c.keyAt(0) = 30.0f;  // an edited key out of order
    EXPECT_FALSE(c.keysAreSorted());
    c.sortPoints();
    EXPECT_TRUE(c.keysAreSorted());
    EXPECT_EQ(c.keys, (std::vector<float>{20.0f, 30.0f, 40.0f}));
    EXPECT_EQ(c.values, (std::vector<float>{3.0f, 1.0f, -1.0f}));
    // The ids move along with their points, so a point can still be found by its id after the
    // sort.
    EXPECT_EQ(c.ids, (std::vector<int32_t>{2, 1, 3}));
}

TEST(InterpolatedData, SettersAndEquality) {
    InterpolatedData line;
    // Takes two keys and then their two values, so key 1 goes with 5 and key 0 with 3. The points
    // are stored by ascending key and numbered in that order.
    line.setLine(1.0f, 0.0f, 5.0f, 3.0f);
    EXPECT_EQ(line.keys, (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(line.values, (std::vector<float>{3.0f, 5.0f}));
    EXPECT_EQ(line.ids, (std::vector<int32_t>{1, 2}));

    InterpolatedData pts;
    // The bits of -1 read as unsigned are 4294967295, which as a float rounds to 4294967296.
    pts.setPoints({-1, 3}, {1.0f, 2.0f});
    EXPECT_FLOAT_EQ(pts.keys[0], 4294967295.0f);  // unsigned reading

    InterpolatedData asc;
    // 500 does not exceed the key before it, so that point is dropped together with its value 3
    // and the first two remain.
    asc.setAscendingPoints({100.0f, 1000.0f, 500.0f}, {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(asc.keys, (std::vector<float>{100.0f, 1000.0f}));
    EXPECT_EQ(asc.ids, (std::vector<int32_t>{1, 2}));

    InterpolatedData a = threePoints();
    InterpolatedData b = a;
    b.dimension = 7;  // not compared
    EXPECT_EQ(a, b);
    b.logKeys = true;
    EXPECT_NE(a, b);
    b = a;
    // The ids take part in equality: two curves of the same shape are unequal if their points are
    // numbered differently.
    b.ids[0] = 9;
    EXPECT_NE(a, b);
}

TEST(InterpolatedData, ValidityOfStoredShapes) {
    // Each invalid row breaks one rule, so a failure names the rule. A constant needs neither keys
    // nor ids. An empty curve is valid with dimension 0 but not with -1.
    struct Case {
        const char* what;
        std::vector<float> keys;
        std::vector<float> values;
        std::vector<int32_t> ids;
        int dimension;
        bool valid;
    } cases[] = {
        {"two points", {1, 2}, {1, 2}, {1, 2}, 1, true},
        {"constant", {}, {1}, {}, 1, true},
        {"empty", {}, {}, {}, 0, true},
        {"unset dimension", {}, {}, {}, -1, false},
        {"value count", {1, 2}, {1, 2, 3}, {1, 2}, 1, false},
        {"id count", {1, 2}, {1, 2}, {1}, 1, false},
        {"descending", {2, 1}, {1, 2}, {1, 2}, 1, false},
        {"nan key", {NAN, 1}, {1, 2}, {1, 2}, 1, false},
        {"inf value", {1, 2}, {1, INFINITY}, {1, 2}, 1, false},
        {"id 0", {1, 2}, {1, 2}, {0, 2}, 1, false},
        {"id too big", {1, 2}, {1, 2}, {1, 1000000}, 1, false},
        {"id repeated", {1, 2}, {1, 2}, {2, 2}, 1, false},
    };
    for (const Case& k : cases) {
        InterpolatedData c;
        // The fields are written directly because the setters stop the process on some of these
        // shapes.
        c.keys = k.keys;
        c.values = k.values;
        c.ids = k.ids;
        c.dimension = k.dimension;
        // isValid only reports, which suits data from outside. checkValid stops the process on a
        // malformed curve, as the next test shows.
        EXPECT_EQ(c.isValid(), k.valid) << k.what;
    }
}

TEST(InterpolatedDataDeath, MalformedCurvesBuiltByCodeAreFatal) {
    InterpolatedData c;
    EXPECT_DEATH(c.setFloatPoints({1.0f, 2.0f}, {}), "interpolated_data:158: failed assertion");
    // Three values cannot be shared out evenly over two keys, so no dimension fits.
    EXPECT_DEATH(c.setFloatPoints({1.0f, 2.0f}, {1.0f, 2.0f, 3.0f}), "interpolated_data:158");
    EXPECT_DEATH(c.setAscendingPoints({1.0f}, {1.0f, 2.0f}), "params/records/interpolated_data\\.cpp:[0-9]+: failed assertion `!newKeys\\.empty\\(\\) && newKeys\\.size\\(\\) == newValues\\.size\\(\\)'");

    InterpolatedData d = threePoints();
    // Four values over three keys. Each death statement runs in a child process, so d stays as it
    // is and can be used for both checks.
    d.values.push_back(1.0f);
    EXPECT_DEATH(d.updateDimension(), "ipdata:221");
    EXPECT_DEATH(d.checkValid(), "ipdata:193");
    // Starts again from a good curve, as the surplus value would trip the earlier check first. The
    // same holds for each reset below.
    d = threePoints();
    d.ids.pop_back();
    EXPECT_DEATH(d.updateDimension(), "ipdata:222");
    EXPECT_DEATH(d.checkValid(), "ipdata:196");
    d = threePoints();
    // The keys are now 10, 50, 40, which breaks the ascending order.
    d.keys[1] = 50.0f;
    EXPECT_DEATH(d.checkValid(), "ipdata:209");
    d = threePoints();
    // The ids are now 1, 2, 1, so the first and last points share one.
    d.ids[2] = 1;
    EXPECT_DEATH(d.checkValid(), "ipdata:213");

    EXPECT_DEATH(d.keyAt(3), "params/records/interpolated_data\\.cpp:[0-9]+: failed assertion `index >= 0 && static_cast<size_t>\\(index\\) < keys\\.size\\(\\)'");
    EXPECT_DEATH(threePoints().getConstantValue(), "params/records/interpolated_data\\.cpp:[0-9]+: failed assertion `isConstant\\(\\)'");
    InterpolatedData v;
    v.setConstantVector({1.0f, 2.0f});
    EXPECT_DEATH(v.evaluate(0.0f), "params/records/interpolated_data\\.cpp:[0-9]+: failed assertion `isScalarCurve\\(\\)'");
    std::vector<float> out;
    // Asks for three components where the constant holds two. The size must match exactly: missing
    // components are not filled in.
    EXPECT_DEATH(v.evaluateVector(0.0f, out, 3), "params/records/interpolated_data\\.cpp:[0-9]+: failed assertion `dim > 0 && values\\.size\\(\\) == dim \\* \\(keys\\.empty\\(\\) \\? 1u : keys\\.size\\(\\)\\)'");
}

TEST(InterpolatedSurfaceData, FindBracketBetweenAndBeyondKeys) {
    InterpolatedSurfaceData s;
    const InterpolatedData* lo = nullptr;
    const InterpolatedData* hi = nullptr;
    float w = -1.0f;
    // A surface without curves has nothing to point at, so the call returns false and the caller
    // must not use the pointers.
    EXPECT_FALSE(s.findBracket(1.0f, &lo, &hi, &w));
    EXPECT_EQ(lo, nullptr);

    s.setConstant(3.0f);
    ASSERT_TRUE(s.findBracket(60.0f, &lo, &hi, &w));
    // With a single curve both ends of the bracket are the same and the weight is 0, so a caller
    // can blend without a special case.
    EXPECT_EQ(lo, &s.curves[0]);
    EXPECT_EQ(hi, &s.curves[0]);
    EXPECT_EQ(w, 0.0f);

    s.keys = {20.0f, 60.0f, 100.0f};
    // The curves must be brought up to the number of keys. Resizing may move them, so lo and hi
    // from the calls above are not to be used until findBracket sets them again.
    s.curves.resize(3);
    s.findBracket(30.0f, &lo, &hi, &w);
    EXPECT_EQ(lo, &s.curves[0]);
    EXPECT_EQ(hi, &s.curves[1]);
    // The weight is the share of the upper curve: (30 - 20) / (60 - 20) = 0.25.
    EXPECT_FLOAT_EQ(w, 0.25f);
    s.findBracket(60.0f, &lo, &hi, &w);
    // Exactly on a key, that key's curve is the lower end and gets the full weight.
    EXPECT_EQ(lo, &s.curves[1]);
    EXPECT_FLOAT_EQ(w, 0.0f);
    // Beyond the first or last key the nearest curve is used for both ends, so the surface holds
    // its edge and is not extended.
    s.findBracket(10.0f, &lo, &hi, &w);
    EXPECT_EQ(lo, &s.curves[0]);
    EXPECT_EQ(hi, &s.curves[0]);
    s.findBracket(500.0f, &lo, &hi, &w);
    EXPECT_EQ(lo, &s.curves[2]);
    EXPECT_EQ(hi, &s.curves[2]);
    EXPECT_EQ(w, 0.0f);

    // More keys than curves: the extra keys are ignored.
    s.curves.resize(2);
    // There are three keys but two curves now, so only keys 20 and 60 count and 500 falls back on
    // the curve at index 1.
    s.findBracket(500.0f, &lo, &hi, &w);
    EXPECT_EQ(hi, &s.curves[1]);

    InterpolatedSurfaceData t = s;
    EXPECT_EQ(s, t);
    // Equality has to look into the curves: the keys and the number of curves are still the same
    // here.
    t.curves[1].setConstant(2.0f);
    EXPECT_NE(s, t);
}

}  // namespace
}  // namespace qndl
