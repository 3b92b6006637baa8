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
using test::leavesOf;

namespace {

struct FieldCase {
    int group;
    std::function<void(UserValues&)> change;
};

ParamGroupMask only(int code) {
    ParamGroupMask m;
    m.setGroup(code, true);
    return m;
}

ParamGroupMask allBut(int code) {
    ParamGroupMask m;
    m.setGroup(group::kAllUserValues, true);
    m.setGroup(code, false);
    return m;
}

void bump(InterpolatedData& curve) { curve.setConstant(0.75f); }

// One representative field or more of each user-value group.
const std::vector<FieldCase>& fieldCases() {
    static const std::vector<FieldCase> cases = {
        {0, [](UserValues& v) { v.instrument.name = "Upright"; }},
        {0, [](UserValues& v) { v.instrument.label = "x"; }},
        {1, [](UserValues& v) { v.diapason = 415.0f; }},
        {2, [](UserValues& v) { v.temperament = 3; }},
        {3, [](UserValues& v) { v.microtonalTuning.enabled = 1; }},
        {4, [](UserValues& v) { bump(v.detune); }},
        {5, [](UserValues& v) { v.octaveStretching += 0.5f; }},
        {6, [](UserValues& v) { bump(v.unisonFine); }},
        {7, [](UserValues& v) { v.unisonExtra += 1.0f; }},
        {8, [](UserValues& v) { v.directSoundDuration += 1.0f; }},
        {9, [](UserValues& v) { bump(v.impedanceFine); }},
        {10, [](UserValues& v) { v.cutoff += 1.0f; }},
        {11, [](UserValues& v) { bump(v.qFactorFine); }},
        {12, [](UserValues& v) { bump(v.noteResonance); }},
        {13, [](UserValues& v) { v.character += 1.0f; }},
        {14, [](UserValues& v) { v.pickupSymmetry += 0.25f; }},
        {15, [](UserValues& v) { bump(v.pickupDistanceFine); }},
        {16, [](UserValues& v) { v.clavinetHighMic = -1.0f; }},
        {17, [](UserValues& v) { bump(v.hammerNoiseFine); }},
        {18, [](UserValues& v) { v.hammerHardnessPiano += 0.5f; }},
        {19, [](UserValues& v) { bump(v.hammerHardnessMezzoFine); }},
        {20, [](UserValues& v) { v.hammerHardnessForte += 0.5f; }},
        {21, [](UserValues& v) { v.softLevel += 0.5f; }},
        {22, [](UserValues& v) { v.spectrumProfile.assign(8, 3.0f); }},
        {23, [](UserValues& v) { v.strikePoint = 0.2f; }},
        {24, [](UserValues& v) { bump(v.strikePointFine); }},
        {25, [](UserValues& v) { v.strikePointRandomRange.enabled = 1; }},
        {26, [](UserValues& v) { v.dynamics += 3.0f; }},
        {27, [](UserValues& v) { v.velocityLaw = 1 - v.velocityLaw; }},
        {28, [](UserValues& v) { v.quadraticEffect += 1.0f; }},
        {29, [](UserValues& v) { v.equalizer.setLine(100.0f, 1000.0f, 3.0f, -3.0f); }},
        {30, [](UserValues& v) { v.sustainVelocity.setLine(0.0f, 1.0f, 0.2f, 0.8f); }},
        {31, [](UserValues& v) { v.stringLength += 0.5f; }},
        {32, [](UserValues& v) { v.reverbSwitch = 1 - v.reverbSwitch; }},
        {33, [](UserValues& v) { v.reverbDuration += 1.0f; }},
        {34, [](UserValues& v) { v.reverbWeight += 1.0f; }},
        {35, [](UserValues& v) { v.roomDimensions += 1.0f; }},
        {36, [](UserValues& v) { v.pianoSize += 0.5f; }},
        {37, [](UserValues& v) { v.soundSpeed += 10.0f; }},
        {37, [](UserValues& v) { v.levelOffsetIndex += 1; }},
        {38, [](UserValues& v) { v.duplexScaleResonance = 0.5f; }},
        {39, [](UserValues& v) { v.lidPosition = 0.25f; }},
        {40, [](UserValues& v) { bump(v.volumeFine); }},
        {41, [](UserValues& v) { v.dampingDuration += 1.0f; }},
        {42, [](UserValues& v) { v.actionNoisesSwitch = 1 - v.actionNoisesSwitch; }},
        {43, [](UserValues& v) { v.damperNoise -= 3.0f; }},
        {44, [](UserValues& v) { bump(v.damperPositionFine); }},
        {45, [](UserValues& v) { v.lastDamper = 80.0f; }},
        {46, [](UserValues& v) { v.mute = 0.5f; }},
        {47, [](UserValues& v) { bump(v.muteFine); }},
        {48, [](UserValues& v) { v.pedalNoise -= 3.0f; }},
        {49, [](UserValues& v) { bump(v.keyReleaseNoiseFine); }},
        {50, [](UserValues& v) { v.sampleGainRandomRange.high += 1.0f; }},
        {51, [](UserValues& v) { v.tremoloSwitch = 1 - v.tremoloSwitch; }},
        {55, [](UserValues& v) { v.tremoloSync = 7; }},
        {58, [](UserValues& v) { v.wahPedal = 0.5f; }},
        {61, [](UserValues& v) { v.wahDepth = 0.1f; }},
        {65, [](UserValues& v) { v.limiterGain += 1.0f; }},
        {66, [](UserValues& v) { v.outputMode = 3; }},
        {67, [](UserValues& v) { v.mics.at(2).levels.at(1) = -3.0f; }},
        {67, [](UserValues& v) { v.micDelayCompensation = 1 - v.micDelayCompensation; }},
        {68, [](UserValues& v) { v.head.at(2) += 0.5f; }},
        {69, [](UserValues& v) { v.controlNotes.push_back(100.0f); }},
    };
    return cases;
}

}  // namespace

TEST(ParamGroupCopy, EachFieldBelongsToExactlyItsGroup) {
    const ParamGroupMask all = only(group::kAllUserValues);
    for (const FieldCase& c : fieldCases()) {
        UserValues a, b;
        c.change(b);
        ParamGroupMask diff;
        EXPECT_FALSE(all.compareUserValues(a, b, diff)) << "group " << c.group;
        EXPECT_EQ(leavesOf(diff), std::set<int>({c.group})) << "group " << c.group;

        // Not selected: no difference reported, true.
        ParamGroupMask none;
        EXPECT_TRUE(allBut(c.group).compareUserValues(a, b, none)) << "group " << c.group;
        EXPECT_TRUE(none.isEmpty());

        // Copying every other group leaves the difference in place.
        UserValues c1 = a;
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
        if (float* f = b.floatSlot(id)) *f += 1.0f;
        else if (int32_t* i = b.intSlot(id)) *i += 1;
        else if (InterpolatedData* c = b.curveSlot(id)) c->setConstant(c->values.at(0) + 1.0f);
        else if (std::vector<float>* v = b.floatVectorSlot(id)) v->at(0) += 1.0f;
        else continue;
        SCOPED_TRACE(id);
        ParamGroupMask diff;
        EXPECT_FALSE(all.compareUserValues(a, b, diff));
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
    only(94).copyUserValues(b, a);
    ParamGroupMask diff;
    only(group::kAllUserValues).compareUserValues(a, b, diff);
    EXPECT_EQ(leavesOf(diff), std::set<int>({53}));
}

// A NaN stored in any kind of field must not make its group look changed at
// every comparison (parameter sync would copy it and rebuild on every tick).
TEST(ParamGroupCopy, NanValuesCompareEqual) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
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
        AupLock hold(aup, aup_level::kValues);
        only(26).copyUserValues(from, aup);
        EXPECT_EQ(aup.userValues().dynamics, 12.0f);
    }
    EXPECT_DEATH(only(26).copyUserValues(from, aup), "\\./aup:122: failed assertion");
}
