// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"
#include "tests/params/params_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <vector>

using namespace qndl;
using test::FieldCase;
using test::fieldCases;
using test::leavesOf;

namespace {

// Checks that comparing and copying records through a ParamGroupMask agree on which field belongs
// to which group. Most tests change fields in one of two records, compare them, copy selected
// groups and compare again. The compare calls return true when the selected groups match and put
// the differing ones in their last argument, which leavesOf turns into a set of numbers. Further
// tests cover NaN values, the flag for pending defaults, engine settings, preset info and the lock
// needed to copy into an Aup.
ParamGroupMask only(int code) {
    ParamGroupMask m;
    m.setGroup(code, true);
    return m;
}

// The order matters: selecting everything after clearing the code would bring it back. A composite
// code removes all of its leaves.
ParamGroupMask allBut(int code) {
    ParamGroupMask m;
    m.setGroup(group::kAllUserValues, true);
    m.setGroup(code, false);
    return m;
}

}  // namespace

TEST(ParamGroupCopy, EachFieldBelongsToExactlyItsGroup) {
    const ParamGroupMask all = only(group::kAllUserValues);
    for (const FieldCase& c : fieldCases()) {
        // Both records start equal, so the one changed field is the sole source of any difference.
        UserValues a, b;
        c.change(b);
        ParamGroupMask diff;
        EXPECT_FALSE(all.compareUserValues(a, b, diff)) << "group " << c.group;
        EXPECT_EQ(leavesOf(diff), std::set<int>({c.group})) << "group " << c.group;

        // Not selected: no difference reported, true.
        ParamGroupMask none;
        // The records do differ here, yet the result is true: a difference outside the mask is
        // neither returned nor reported.
        EXPECT_TRUE(allBut(c.group).compareUserValues(a, b, none)) << "group " << c.group;
        EXPECT_TRUE(none.isEmpty());

        // Copying every other group leaves the difference in place.
        UserValues c1 = a;
        // If another group also copied this field, the difference would vanish here and the
        // comparison below would come out empty.
        allBut(c.group).copyUserValues(b, c1);
        ParamGroupMask stillDiff;
        all.compareUserValues(c1, b, stillDiff);
        EXPECT_EQ(leavesOf(stillDiff), std::set<int>({c.group})) << "group " << c.group;

        // Copying the group alone removes it.
        only(c.group).copyUserValues(b, c1);
        ParamGroupMask after;
        EXPECT_TRUE(all.compareUserValues(c1, b, after)) << "group " << c.group;
    }
}

// Every field a parameter id reaches is compared and copied by some group:
// a field left out of the group map would never reach the other copy.
TEST(ParamGroupCopy, EveryParameterFieldHasAGroup) {
    const ParamGroupMask all = only(group::kAllUserValues);
    for (unsigned id = 6; id <= 103; ++id) {
        UserValues a, b;
        // The slot getters return null for an id of another type, so the chain finds the one that
        // fits and changes its first value by 1. Ids with none of these four slots are skipped. A
        // new kind of field needs a branch here, or its ids pass unchecked.
        if (float* f = b.floatSlot(id)) *f += 1.0f;
        else if (int32_t* i = b.intSlot(id)) *i += 1;
        else if (InterpolatedData* c = b.curveSlot(id)) c->setConstant(c->values.at(0) + 1.0f);
        else if (std::vector<float>* v = b.floatVectorSlot(id)) v->at(0) += 1.0f;
        else continue;
        SCOPED_TRACE(id);
        ParamGroupMask diff;
        EXPECT_FALSE(all.compareUserValues(a, b, diff));
        // Exactly one leaf: a field in two groups would be copied even when one of them is
        // deselected.
        EXPECT_EQ(leavesOf(diff).size(), 1u);
        all.copyUserValues(b, a);
        ParamGroupMask none;
        EXPECT_TRUE(all.compareUserValues(a, b, none));
    }
}

TEST(ParamGroupCopy, CompositeCopyTouchesOnlyItsGroups) {
    UserValues a, b;
    b.reverbDuration += 1.0f;       // 33, in 94
    b.roomDimensions += 2.0f;       // 35, in 94
    b.tremoloRate += 1.0f;          // 53, not in 94
    // The source differs in three groups. Code 94 covers 32 to 35, so 33 and 35 are copied and 53
    // must remain.
    only(94).copyUserValues(b, a);
    ParamGroupMask diff;
    only(group::kAllUserValues).compareUserValues(a, b, diff);
    EXPECT_EQ(leavesOf(diff), std::set<int>({53}));
}

// A NaN stored in any kind of field must not make its group look changed at
// every comparison (parameter sync would copy it and rebuild on every tick).
TEST(ParamGroupCopy, NanValuesCompareEqual) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Some groups appear more than once because they hold fields of different types, and each type
    // needs a comparison that handles NaN.
    const std::vector<FieldCase> cases = {
        {40, [nan](UserValues& v) { v.volume = nan; }},
        {22, [nan](UserValues& v) { v.spectrumProfile.assign(8, nan); }},
        {29, [nan](UserValues& v) { v.equalizer.values[1] = nan; }},
        {67, [nan](UserValues& v) { v.mics[2].levels[1] = nan; }},
        {25, [nan](UserValues& v) { v.strikePointRandomRange.high = nan; }},
        {50, [nan](UserValues& v) { v.sampleGainRandomRange.low = nan; }},
        {3, [nan](UserValues& v) { v.microtonalTuning.steps[4] = nan; }},
        {3, [nan](UserValues& v) { v.microtonalTuning.keyboardMapping.referenceFrequency = nan; }},
        {22, [nan](UserValues& v) { v.profilFine = {NoteProfile{nan, {}}}; v.profilFine[0].spectrum.setConstant(nan); }},
        {22, [nan](UserValues& v) {
             v.profilFine = {NoteProfile{60.0f, {}}};
             v.profilFine[0].spectrum.setFloatPoints({0.0f, 1.0f}, {nan, 2.0f});
         }},
        {69, [nan](UserValues& v) { v.controlNotes[0] = nan; }},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.group);
        UserValues a;
        c.change(a);
        // An exact copy holds the same NaN, so a reported difference can only come from NaN being
        // unequal to itself under the plain operator.
        const UserValues b = a;
        ParamGroupMask diff;
        EXPECT_TRUE(only(group::kAllUserValues).compareUserValues(a, b, diff));
        EXPECT_TRUE(diff.isEmpty());
    }
}

TEST(ParamGroupCopy, PendingDefaultsFollowTheCompletedGroups) {
    UserValues pending;  // a new record waits for instrument defaults
    ASSERT_TRUE(pending.defaultsPending);
    UserValues complete;
    // New records start with the flag set, so the complete one has to be cleared by hand.
    complete.defaultsPending = false;

    // All three completed groups copied: the flag comes from the source.
    // Some of them from a pending source: still pending; from a complete
    // source: the destination keeps waiting. None of them: unchanged.
    const struct {
        int code;
        const UserValues& from;
        const UserValues& to;
        bool pending;
    } cases[] = {
        {group::kAllUserValues, pending, complete, true}, {group::kAllUserValues, complete, pending, false},
        {group::kStrikePoint, pending, complete, true},   {group::kStrikePoint, complete, pending, true},
        {94, pending, complete, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The cases refer to the two shared records, so the copy goes into a local one; otherwise
        // one case would change the input of the next. With the strike point alone copied from
        // complete to pending, the other completed groups are still missing and the flag stays
        // true.
        UserValues to = c.to;
        only(c.code).copyUserValues(c.from, to);
        EXPECT_EQ(to.defaultsPending, c.pending);
    }
}

TEST(ParamGroupCopy, EngineSettingsAndPresetInfo) {
    EngineSettings a, b;
    b.hostOutputChannels = 2;
    b.multicore = 0;
    ParamGroupMask diff;
    ParamGroupMask settings = only(group::kAllEngineSettings);
    EXPECT_FALSE(settings.compareEngineSettings(a, b, diff));
    EXPECT_EQ(leavesOf(diff), std::set<int>({group::kHostOutputChannels, 78}));
    // Copies one of the two differing settings; multicore keeps its 1, which shows that groups are
    // separate here too.
    only(group::kHostOutputChannels).copyEngineSettings(b, a);
    EXPECT_EQ(a.hostOutputChannels, 2);
    EXPECT_EQ(a.multicore, 1);

    PresetInfo p, q;
    q.name = "Warm";
    ParamGroupMask pdiff;
    EXPECT_TRUE(only(group::kAllUserValues).comparePresetInfo(p, q, pdiff));  // 80 not selected
    EXPECT_TRUE(pdiff.isEmpty());
    EXPECT_FALSE(only(group::kPresetInfo).comparePresetInfo(p, q, pdiff));
    EXPECT_EQ(leavesOf(pdiff), std::set<int>({group::kPresetInfo}));
    // The user-value code does not include the preset group, so this copy must leave the name
    // empty.
    only(group::kAllUserValues).copyPresetInfo(q, p);
    EXPECT_EQ(p.name, "");
    only(group::kPresetInfo).copyPresetInfo(q, p);
    EXPECT_EQ(p.name, "Warm");
}

TEST(ParamGroupCopy, CopyIntoAnAupNeedsLevelZero) {
    Aup aup;
    UserValues from;
    from.dynamics = 12.0f;
    {
        // The lock is held until the end of this block. The same copy after the block has no lock
        // and must fail the assertion.
        AupLock hold(aup, aup_level::kValues);
        only(26).copyUserValues(from, aup);
        EXPECT_EQ(aup.userValues().dynamics, 12.0f);
    }
    EXPECT_DEATH(only(26).copyUserValues(from, aup), "\\./aup:122: failed assertion");
}
