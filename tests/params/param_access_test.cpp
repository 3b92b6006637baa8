// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/auto_randomize_range.h"
#include "params/sync/param_group.h"
#include "params/table/param_interpolators.h"
#include "params/table/param_records.h"
#include "params/table/param_ref.h"
#include "params/table/param_table.h"
#include "params/records/pedal_values.h"
#include "params/records/user_values.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qndl;

namespace {

// Runs the static accessors of ParamRef against one user record and one pedal record, checking
// results both through the accessor and in the field itself. The records object is built from the
// addresses of the fixture's members, so a test can write a field directly and read it through a
// path, or the reverse. A path starts with a top-level id; the parts after it are member ids or
// element selectors counted from 4096. The tests cover typed access, whole curves, values mapped
// to 0..1, random ranges and defaults, then the calls that end in a failed assertion.
class ParamAccessTest : public ::testing::Test {
protected:
    // No test names this member. It is here for its lifetime: built before the records below and
    // destroyed after them.
    ParamTableHolder table;
    UserValues user;
    PedalValues pedals;
    ParamRecords records{&user, &pedals};
};

TEST_F(ParamAccessTest, FloatsOfEveryForm) {
    // The profile and its three points must exist before the cases are built, because two cases
    // keep addresses inside this list. Growing the list or resetting the spectrum later could
    // leave those pointers dangling.
    user.profilFine.push_back(NoteProfile{48.0f, {}});
    user.profilFine[0].spectrum.setFloatPoints({0, 1, 2}, {-3, 4, 5});
    // List elements are selected by 4096 plus the index: {88, 4099, 93} is position[1] of
    // microphone 3. Curve points are selected by 4096 plus the point's id, and ids start at 1, so
    // {101, 4098, 93} is point 2, stored at index 1. A member id depends on its parent: 93 is a
    // coordinate under a microphone and the value under a curve point.
    struct Case {
        const char* what;
        ParamRef ref;
        float* field;
    } cases[] = {
        {"pedal", ParamRef(3), &pedals.sostenutoPedal},
        {"user float", ParamRef(70), &user.reverbWeight},
        {"vector element", ParamRef{23, 4101}, &user.spectrumProfile[5]},
        {"head axis", ParamRef{97, 94}, &user.head[2]},
        {"mic position", ParamRef{88, 4099, 93}, &user.mics[3].position[1]},
        {"mic level", ParamRef{88, 4098, 95, 4100}, &user.mics[2].levels[4]},
        {"mic delay", ParamRef{88, 4096, 96, 4097}, &user.mics[0].delays[1]},
        {"profile note", ParamRef{24, 4096, 104}, &user.profilFine[0].noteKey},
        {"spectrum value", ParamRef{24, 4096, 105, 4098, 93}, &user.profilFine[0].spectrum.values[1]},
        {"curve value", ParamRef{101, 4098, 93}, &user.velocity.values[1]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 0.375 is 3/8, which float and double both hold exactly, so the comparisons below can be
        // exact even after widening.
        ASSERT_TRUE(ParamRef::setFloat(c.ref, records, 0.375f));
        EXPECT_EQ(*c.field, 0.375f);
        float out = 0;
        ASSERT_TRUE(ParamRef::getFloat(c.ref, records, &out));
        EXPECT_EQ(out, 0.375f);
        double d = 0;
        ASSERT_TRUE(ParamRef::getValueAsDouble(c.ref, records, &d));
        EXPECT_EQ(d, 0.375);
        EXPECT_TRUE(ParamRef::existsIn(c.ref, records));
    }
}

TEST_F(ParamAccessTest, IntsAndSwitches) {
    int out = 0;
    ASSERT_TRUE(ParamRef::setInt(ParamRef(76), records, 7));
    EXPECT_EQ(user.tremoloSync, 7);
    ASSERT_TRUE(ParamRef::setInt(ParamRef(72), records, 5));
    EXPECT_EQ(user.tremoloSwitch, 1);  // a switch holds 0 or 1
    ASSERT_TRUE(ParamRef::setInt(ParamRef{88, 4100, 91}, records, 1));
    EXPECT_EQ(user.mics[4].enabled, 1);
    // Compared with the field rather than a number, so this line checks the mapping of id 10 and
    // not its default.
    ASSERT_TRUE(ParamRef::getInt(ParamRef(10), records, &out));
    EXPECT_EQ(out, user.microtonalTuning.enabled);
    ASSERT_TRUE(ParamRef::getInt(ParamRef(87), records, &out));
    EXPECT_EQ(out, 1);
}

TEST_F(ParamAccessTest, MissingElementsDoNotResolve) {
    const ParamRef missing[] = {
        ParamRef{88, 4101, 91},              // only five microphones
        ParamRef{88, 4096, 95, 4101},        // five outputs
        ParamRef{23, 4104},                  // eight profile values
        ParamRef{24, 4096, 104},             // no note profile yet
        ParamRef{100, 4099, 92},             // the equaliser has points 1 and 2
        ParamRef{24, 4096, 105, 4096, 93},
    };
    for (const ParamRef& r : missing) {
        SCOPED_TRACE(r.getPathName(255));
        // The outputs start at values no getter would produce by chance, so a failed typed getter
        // that still wrote something would show up.
        float out = 12.5f;
        EXPECT_FALSE(ParamRef::existsIn(r, records));
        // A typed accessor called for the wrong kind fails an assertion instead of returning
        // false, so the kind has to pick which one is tried.
        if (r.getKind() == kParamKindFloat) {
            EXPECT_FALSE(ParamRef::getFloat(r, records, &out));
            EXPECT_FALSE(ParamRef::setFloat(r, records, 1.0f));
        } else {
            int i = 3;
            EXPECT_FALSE(ParamRef::getInt(r, records, &i));
            EXPECT_EQ(i, 3);
        }
        // This check must come before the unit getter, which behaves differently on failure: it
        // returns false but also sets its output to 0.
        EXPECT_EQ(out, 12.5f);
        EXPECT_FALSE(ParamRef::getUnitValue(r, records, &out));
        EXPECT_EQ(out, 0.0f);
        EXPECT_FALSE(ParamRef::setUnitValue(r, records, 0.5f));
    }
    // Pedal keys need the pedal record.
    float out = 0;
    EXPECT_FALSE(ParamRef::getFloat(ParamRef(1), ParamRecords{&user, nullptr}, &out));
    // A key that addresses nothing is not an error for the typed accessors.
    EXPECT_FALSE(ParamRef::getFloat(ParamRef{6, 4096}, records, &out));
}

TEST_F(ParamAccessTest, CurvePointsAndWholeCurves) {
    // Moving a point's key past its neighbour keeps the curve sorted and
    // the point's id with it.
    InterpolatedData eq;
    // The three points receive ids 1, 2 and 3 in key order.
    eq.setFloatPoints({100, 1000, 5000}, {1, 2, 3});
    ASSERT_TRUE(ParamRef::setCurve(ParamRef(100), records, eq));
    // Selector 4097 means id 1, the point at key 100. At 8000 it belongs last, so its id and its
    // value 1 move from index 0 to index 2 together.
    ASSERT_TRUE(ParamRef::setFloat(ParamRef{100, 4097, 92}, records, 8000.0f));
    EXPECT_EQ(user.equalizer.keys, (std::vector<float>{1000, 5000, 8000}));
    EXPECT_EQ(user.equalizer.ids, (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(user.equalizer.values, (std::vector<float>{2, 3, 1}));
    float key = 0;
    // The same path still finds the point, because the lookup goes by id and not by position.
    ASSERT_TRUE(ParamRef::getFloat(ParamRef{100, 4097, 92}, records, &key));
    EXPECT_EQ(key, 8000.0f);
    InterpolatedData out;
    ASSERT_TRUE(ParamRef::getCurve(ParamRef(100), records, &out));
    EXPECT_EQ(out, user.equalizer);
    // A profile's spectrum is a curve too.
    user.profilFine.resize(2);
    ASSERT_TRUE(ParamRef::setCurve(ParamRef{24, 4097, 105}, records, eq));
    EXPECT_EQ(user.profilFine[1].spectrum, eq);
}

TEST_F(ParamAccessTest, LogKeyedCurvesShowLinearKeys) {
    user.equalizer.setFloatPoints({std::log(100.0f), std::log(1000.0f)}, {0, 0});
    user.equalizer.logKeys = true;
    float key = 0;
    // The record stores natural logarithms, so point 2 holds about 6.9078 and is read as its
    // exponential. A float near 6.9 has steps of about 5e-7, which grow to about 5e-4 at 1000;
    // hence the wider tolerance here.
    ASSERT_TRUE(ParamRef::getFloat(ParamRef{100, 4098, 92}, records, &key));
    EXPECT_NEAR(key, 1000.0f, 1e-2);
    ASSERT_TRUE(ParamRef::setFloat(ParamRef{100, 4098, 92}, records, 2000.0f));
    EXPECT_NEAR(user.equalizer.keys[1], std::log(2000.0f), 1e-6);
    // A key whose logarithm does not exist is refused.
    EXPECT_FALSE(ParamRef::setFloat(ParamRef{100, 4098, 92}, records, 0.0f));
    EXPECT_NEAR(user.equalizer.keys[1], std::log(2000.0f), 1e-6);
}

// Numbers that would leave a record that cannot be validated or stored are
// refused, and nothing is written.
TEST_F(ParamAccessTest, NonFiniteWritesAreRefused) {
    const UserValues before = user;
    // Covers a plain float, a curve point's key and its value, a microphone level and a vector
    // element. The key matters most for order: a NaN key would have no place in a sorted curve.
    for (const ParamRef& ref : {ParamRef(6), ParamRef{100, 4097, 92}, ParamRef{100, 4097, 93},
                                ParamRef{88, 4096, 95, 4096}, ParamRef{23, 4096}})
        for (float bad : {NAN, INFINITY, -INFINITY}) EXPECT_FALSE(ParamRef::setFloat(ref, records, bad));
    EXPECT_FALSE(ParamRef::setFloat(ParamRef(1), records, NAN));
    // Pedals are checked by hand because the group comparison below looks at user values alone.
    EXPECT_EQ(pedals.sustainPedal, 0.0f);
    ParamGroupMask diff;
    ParamGroupMask all;
    all.setGroup(group::kAllUserValues, true);
    EXPECT_TRUE(all.compareUserValues(before, user, diff));
    EXPECT_EQ(UserValues::validate(user), kUserValuesOk);
}

TEST_F(ParamAccessTest, UnitValues) {
    float u = -1;
    // Floats through their scale.
    ASSERT_TRUE(ParamRef::setUnitValue(ParamRef(70), records, 0.75f));
    // 0.75 gives 25 here and 0.5 gives 0 in the next test, which fits a linear scale: -50 + 0.75 *
    // 100 = 25.
    EXPECT_FLOAT_EQ(user.reverbWeight, 25.0f);
    ASSERT_TRUE(ParamRef::getUnitValue(ParamRef(70), records, &u));
    EXPECT_FLOAT_EQ(u, 0.75f);
    // Switches are on from 0.5; ints are truncated (the top value needs the
    // top of the scale); outside 0..1 the value stays on the scale.
    const struct {
        ParamRef ref;
        float unit;
        double value;
    } writes[] = {
        {ParamRef(77), 0.5f, 1},   {ParamRef(77), 0.4999f, 0}, {ParamRef(76), 0.99f, 23},
        {ParamRef(76), 1.0f, 24},  {ParamRef(87), 0.0f, 1},    {ParamRef(5), 1.5f, 200},
        {ParamRef{88, 4096, 95, 4096}, -3.0f, -60},
    };
    // The pairs sit on the edges: 0.4999 leaves a switch off, and 0.99 on a scale that ends at 24
    // gives 23 rather than being rounded up. Id 87 yields 1 at unit 0, so its scale does not start
    // at 0. Units 1.5 and -3 are accepted and land on the ends, 200 and -60.
    for (const auto& w : writes) {
        SCOPED_TRACE(w.ref.getPathName(64));
        ASSERT_TRUE(ParamRef::setUnitValue(w.ref, records, w.unit));
        double value = 0;
        ASSERT_TRUE(ParamRef::getValueAsDouble(w.ref, records, &value));
        EXPECT_EQ(value, w.value);
    }
    // The unset strike point reads as the bottom of its scale.
    user.strikePoint = kStrikePointUnset;
    ASSERT_TRUE(ParamRef::getUnitValue(ParamRef(27), records, &u));
    EXPECT_EQ(u, 0.0f);
    // Non-scalar keys have no unit value.
    EXPECT_FALSE(ParamRef::getUnitValue(ParamRef(100), records, &u));
    // The unit accessors answer a non-scalar key with false, where the typed accessors would fail
    // an assertion.
    EXPECT_FALSE(ParamRef::setUnitValue(ParamRef(24), records, 0.5f));
}

TEST_F(ParamAccessTest, UnchangedUnitValueWritesNothing) {
    // A value off the scale whose clamped unit equals the new one is kept.
    user.reverbWeight = 80.0f;
    // 80 already reads as unit 1 after clamping, so the call succeeds without storing the top of
    // the scale. Writing back a unit that was just read therefore cannot alter an off-scale value.
    ASSERT_TRUE(ParamRef::setUnitValue(ParamRef(70), records, 1.0f));
    EXPECT_EQ(user.reverbWeight, 80.0f);
    ASSERT_TRUE(ParamRef::setUnitValue(ParamRef(70), records, 0.5f));
    EXPECT_EQ(user.reverbWeight, 0.0f);
}

TEST_F(ParamAccessTest, EveryUserParamRoundTripsItsUnitValue) {
    for (uint16_t id = 1; id <= ParamTable::kLastTopLevelId; ++id) {
        const ParamRef ref(id);
        // The filter has to leave out lists and curves: ids 24 and 100 have no unit value, and the
        // first ASSERT below would fail on them.
        if (!ref.isUserParam()) continue;
        SCOPED_TRACE(ref.getPathName(255));
        const ParamKind kind = ref.getKind();
        for (float unit : {0.0f, 0.25f, 0.6f, 1.0f}) {
            ASSERT_TRUE(ParamRef::setUnitValue(ref, records, unit));
            float back = -1;
            ASSERT_TRUE(ParamRef::getUnitValue(ref, records, &back));
            if (kind == kParamKindFloat) {
                EXPECT_NEAR(back, unit, 1e-5);
            } else if (kind == kParamKindSwitch) {
                EXPECT_EQ(back, unit >= 0.5f ? 1.0f : 0.0f);
            } else {
                EXPECT_GE(back, 0.0f);
                // Truncation can lower the unit but not raise it, hence a bound instead of
                // equality. On a linear 0..24 scale, 0.6 gives 14.4, is stored as 14 and reads
                // back as about 0.583.
                EXPECT_LE(back, unit + 1e-6);  // truncated
            }
        }
    }
}

TEST_F(ParamAccessTest, StrikePointRandomRange) {
    AutoRandomizeRange range;
    range.enabled = 1;
    range.low = 0.5f;
    range.high = 2.0f;
    // The range is kept in a field of its own, beside the strike point value. Id 28 and the longer
    // path {27, 4096} are refused below.
    ASSERT_TRUE(ParamRef::setAutoRandomizeRange(ParamRef(27), records, range));
    AutoRandomizeRange out;
    ASSERT_TRUE(ParamRef::getAutoRandomizeRange(ParamRef(27), records, &out));
    EXPECT_EQ(out, range);
    EXPECT_EQ(user.strikePointRandomRange, range);
    EXPECT_FALSE(ParamRef::getAutoRandomizeRange(ParamRef(28), records, &out));
    EXPECT_FALSE(ParamRef::setAutoRandomizeRange(ParamRef{27, 4096}, records, range));
}

TEST_F(ParamAccessTest, DescriptorDefaultsMatchNewRecords) {
    for (uint16_t id = 1; id <= ParamTable::kLastTopLevelId; ++id) {
        const ParamRef ref(id);
        double value = 0;
        if (id == 27 || id == 48) continue;  // filled from the instrument
        // Ids that do not resolve to a single number return false and are skipped, so this test
        // says nothing about the defaults of curves and lists.
        if (!ParamRef::getValueAsDouble(ref, records, &value)) continue;
        EXPECT_NEAR(ref.getDescriptor()->defaultValue, value, 1e-6) << ref.getPathName(255);
    }
}

// The suite name ends in DeathTest so that GoogleTest runs it before the ordinary suites. Each
// death statement runs in a child process, leaving this process's records untouched.
class ParamAccessDeathTest : public ParamAccessTest {};

// Asking for the wrong type is a programming error, unlike a missing element, which returns false.
// The four calls must stop at the same assertion, since the pattern includes its position.
TEST_F(ParamAccessDeathTest, WrongKindIsABrokenInvariant) {
    float f = 0;
    int i = 0;
    InterpolatedData curve;
    EXPECT_DEATH(static_cast<void>(ParamRef::getFloat(ParamRef(9), records, &f)), "param_ref.hh:368: failed assertion");
    EXPECT_DEATH(static_cast<void>(ParamRef::setInt(ParamRef(6), records, 1)), "param_ref.hh:368: failed assertion");
    EXPECT_DEATH(static_cast<void>(ParamRef::getCurve(ParamRef(6), records, &curve)), "param_ref.hh:368: failed assertion");
    EXPECT_DEATH(static_cast<void>(ParamRef::getInt(ParamRef(100), records, &i)), "param_ref.hh:368: failed assertion");
}

TEST_F(ParamAccessDeathTest, UnsortedCurveIsABrokenInvariant) {
    InterpolatedData curve;
    // Filled by hand so that the order of the keys is what is wrong: the three lists have equal
    // lengths and the ids are distinct. Callers of setCurve must pass sorted keys.
    curve.keys = {2, 1};
    curve.values = {0, 0};
    curve.ids = {1, 2};
    curve.dimension = 1;
    EXPECT_DEATH(static_cast<void>(ParamRef::setCurve(ParamRef(100), records, curve)),
                 "params/table/param_access\\.cpp:[0-9]+: failed assertion `curve\\.keysAreSorted\\(\\)'");
}

}  // namespace
