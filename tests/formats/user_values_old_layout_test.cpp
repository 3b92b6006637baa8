// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/user_values_record.h"

#include "tests/formats/archive_fixture.h"
#include "tests/formats/user_values_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qndl {
namespace {

using test::corrupt;
using test::oldLayoutRecord;
using test::readRecord;
using test::readUserValues;
using test::RecordBytes;
using test::StoredValues;

// The values of items 2 to 21 that no old-layout version stores.
void expectFixedValues(const UserValues& u) {
    // The name and variant are cleared, but the label is still the one dirtyUserValues put in: the
    // old layout touches only part of the identity.
    EXPECT_EQ(u.instrument.name, "");
    EXPECT_EQ(u.instrument.variant, "");
    EXPECT_EQ(u.instrument.label, "Grand (dark)");
    EXPECT_EQ(u.volumeFine, test::constantCurve(0));
    EXPECT_EQ(u.actionNoisesSwitch, 1);
    EXPECT_EQ(u.damperNoise, 0.0f);
    EXPECT_EQ(u.damperPosition, 0.0f);
    EXPECT_EQ(u.damperPositionFine, test::constantCurve(1));
    // From here on the expected fallbacks fall into two kinds. Curves become a neutral constant, 0
    // or 1 depending on the field, and scalars get a fixed number. None of them equals the dirty
    // 999 or 7, so a fallback that was never set fails.
    EXPECT_EQ(u.lastDamper, -1.0f);
    EXPECT_EQ(u.mute, 0.0f);
    EXPECT_EQ(u.muteFine, test::constantCurve(0));
    EXPECT_EQ(u.feltDamperNoiseFine, test::constantCurve(0));
    EXPECT_EQ(u.keyReleaseNoiseFine, test::constantCurve(0));
    EXPECT_EQ(u.dampingDurationFine, test::constantCurve(1));
    EXPECT_EQ(u.detune, test::constantCurve(0));
    EXPECT_EQ(u.noteResonance, test::constantCurve(1));
    EXPECT_EQ(u.characterFine, test::constantCurve(1));
    EXPECT_EQ(u.pickupSymmetry, 0.0f);
    EXPECT_EQ(u.pickupSymmetryFine, test::constantCurve(1));
    EXPECT_EQ(u.pickupDistance, 1.0f);
    EXPECT_EQ(u.pickupDistanceFine, test::constantCurve(1));
    EXPECT_EQ(u.quadraticEffectFine, test::constantCurve(1));
    // Keys and values both run from 0 to 1, so the fallback velocity curve is the straight line
    // that changes nothing.
    EXPECT_EQ(u.velocity.keys, (std::vector<float>{0, 1}));
    EXPECT_EQ(u.velocity.values, (std::vector<float>{0, 1}));
    EXPECT_EQ(u.noteOffVelocity.values, (std::vector<float>{1, 1}));
    EXPECT_EQ(u.sustainVelocity.values, (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(u.stringsLengthFine, test::constantCurve(1));
    EXPECT_EQ(u.reverbSwitch, 1);
    EXPECT_EQ(u.pianoSize, 1.2f);  // the stored String Length
    // The fixed value holds even from version 7 on, where the fixture stores 88 in this place; the
    // stored number must not come through.
    EXPECT_EQ(u.soundSpeed, 340.0f);
    // The fixture stores 77 in this place, and -1 shows that it was dropped.
    EXPECT_EQ(u.duplexScaleResonance, -1.0f);
    EXPECT_EQ(u.tremoloSwitch, 0);
    EXPECT_EQ(u.tremoloMonoSwitch, 0);
    EXPECT_EQ(u.tremoloSync, 0);
    EXPECT_EQ(u.tremoloRate, 2.5f);
    EXPECT_EQ(u.tremoloDepth, 5.0f);
    EXPECT_EQ(u.limiterSwitch, 1);
    EXPECT_NEAR(u.limiterSharpness, 0.60206f, 1e-5f);
    EXPECT_EQ(u.limiterThreshold, -6.0f);
    EXPECT_EQ(u.limiterGain, 0.0f);
    EXPECT_EQ(u.wahSwitch, 0);
    EXPECT_EQ(u.wahThreshold, -15.0f);
    EXPECT_EQ(u.wahPedal, 0.0f);
    EXPECT_EQ(u.wahMix, 1.0f);
    EXPECT_EQ(u.wahRate, 2.0f);
    EXPECT_EQ(u.wahDepth, 0.8f);
    EXPECT_EQ(u.outputMode, 1);
    // An assertion that ends this function, since the loop below indexes five microphones and the
    // dirty target starts with two.
    ASSERT_EQ(u.mics.size(), 5u);
    const float positions[5][3] = {
        {0.44f, -0.9f, 1.4f}, {0.62f, -0.9f, 1.4f}, {1.92f, -0.84f, 0.92f}, {-0.7f, 0.38f, 0.88f},
        {1.54f, 0.84f, 1.76f}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Only the first two microphones are on.
        EXPECT_EQ(u.mics[i].enabled, i < 2 ? 1 : 0);
        EXPECT_EQ(u.mics[i].position, std::vector<float>(positions[i], positions[i] + 3));
        EXPECT_EQ(u.mics[i].delays, std::vector<float>(5, 0.0f));
        for (int j = 0; j < 5; ++j) {
            // The first two microphones each feed their own channel at 0 and the others at -60:
            // microphone 1 gives -60, 0, -60, -60, -60. The last three send -12 to the first two
            // channels and -60 to the rest, so microphone 3 gives -12, -12, -60, -60, -60.
            const float level = (i < 2 && j == i) ? 0.0f : (i >= 2 && j < 2) ? -12.0f : -60.0f;
            EXPECT_EQ(u.mics[i].levels[j], level);
        }
    }
    EXPECT_EQ(u.micLevelCompensation, 1);
    EXPECT_EQ(u.micDelayCompensation, 0);
    // The same three coordinates as the first microphone. The dirty head of 9, 9, 9 must be gone.
    EXPECT_EQ(u.head, (std::vector<float>{0.44f, -0.9f, 1.4f}));
    EXPECT_EQ(u.headDiameter, 17.0f);
    EXPECT_EQ(u.headAngle, 0.0f);
    // The old layout lacks values that belong to the instrument, so the flag has to be up after
    // reading any of versions 0 to 9.
    EXPECT_TRUE(u.defaultsPending);
}

// Walks through versions 0 to 9 and moves each expectation at the version where its field enters
// the layout: 4 for the noises, 6 for the lid, 8 for the tuning and 9 for the damping duration.
TEST(UserValuesOldLayoutTest, EveryVersionReadsWithItsDefaults) {
    for (uint32_t v = 0; v <= 9; ++v) {
        SCOPED_TRACE("record version " + std::to_string(v));
        StoredValues s;
        // Versions 0 to 2 store a linear weight, which has to be positive; the fixture's usual -4
        // would be refused there.
        s.reverbWeight = v <= 2 ? 0.5f : -4.0f;
        RecordBytes b = oldLayoutRecord(v, s);
        UserValues u = test::dirtyUserValues();
        test::ReadResult r = readUserValues(u, b);
        ASSERT_EQ(r.error, "");
        // Checks the gates from the other side: a field read in the wrong version would leave
        // bytes over or run short.
        EXPECT_EQ(r.consumed, static_cast<int64_t>(b.bytes.size()));
        expectFixedValues(u);

        EXPECT_EQ(u.volume, -3.5f);
        EXPECT_EQ(u.levelOffsetIndex, 2);
        EXPECT_EQ(u.pedalNoise, v >= 4 ? -4.0f : 0.0f);
        EXPECT_EQ(u.keyReleaseNoise, v >= 4 ? -5.0f : 0.0f);
        EXPECT_EQ(u.dampingDuration, v >= 9 ? 1.5f : 1.0f);
        EXPECT_EQ(u.diapason, 442.0f);
        EXPECT_EQ(u.temperament, 3);
        // Before version 8 no tuning is stored, and the dirty target's tuning must end up as the
        // default, named "Default" and switched off.
        EXPECT_EQ(u.microtonalTuning.scaleName, v >= 8 ? "pythagorean" : "Default");
        EXPECT_EQ(u.microtonalTuning.enabled, v >= 8 ? 1 : 0);
        EXPECT_EQ(u.octaveStretching, 1.1f);
        EXPECT_EQ(u.sympatheticResonance, 0.7f);
        EXPECT_EQ(u.character, 0.8f);
        EXPECT_EQ(u.dynamics, 35.0f);
        EXPECT_EQ(u.quadraticEffect, 0.6f);
        EXPECT_EQ(u.equalizer.keys, (std::vector<float>{100.0f, 8000.0f}));
        EXPECT_EQ(u.equalizer.values, (std::vector<float>{2.0f, -2.0f}));
        EXPECT_EQ(u.stringLength, 1.2f);
        EXPECT_EQ(u.reverbDuration, 2.5f);
        // The linear 0.5 becomes 20 * log10(0.5), about -6.02. The stored -4 of version 3 on
        // passes unchanged.
        EXPECT_NEAR(u.reverbWeight, v <= 2 ? 20.0f * std::log10(0.5f) : -4.0f, 1e-5f);
        EXPECT_EQ(u.roomDimensions, 30.0f);
        EXPECT_EQ(u.lidPosition, v >= 6 ? 0.5f : 1.0f);
        EXPECT_EQ(u.unisonWidth, 1.1f);
        // The last two checks before the strike point look into the sub-records at the end, which
        // read right only if the gated fields before them were stepped over exactly.
        EXPECT_EQ(u.clavinetHighMic, 0.6f);
        EXPECT_EQ(u.strikePoint, 0.15f);
    }
}

TEST(UserValuesOldLayoutTest, EqualizerVectors) {
    struct Case {
        const char* what;
        // The lists live as long as the array because the cases are brace-initialized aggregates.
        // Giving Case a constructor would leave these members pointing at arrays that are already
        // gone.
        std::initializer_list<float> keys;
        std::initializer_list<float> values;
        std::vector<float> expectedKeys;  // empty: the 1362 error
    } cases[] = {
        {"a descending key ends the curve", {100, 1000, 500}, {1, 2, 3}, {100, 1000}},
        {"keys are clamped", {20, 20000}, {1, 2}, {60, 14000}},
        {"counts differ", {100, 1000}, {1, 2, 3}, {}},
        {"no keys", {}, {}, {}},
        {"a NaN key", {100, std::nanf("")}, {1, 2}, {}},
        {"an infinite value", {100, 1000}, {1, std::numeric_limits<float>::infinity()}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserValues u = test::dirtyUserValues();
        test::ReadResult r = readUserValues(u, oldLayoutRecord(5, StoredValues(), c.keys, c.values));
        // An empty list can stand for the error because a curve without keys is itself refused, so
        // no accepted case needs it.
        if (c.expectedKeys.empty()) {
            EXPECT_EQ(r.error, corrupt("dorevuv", 1362));
            // The target's curve stays as it was: the vectors are checked before anything is put
            // into it.
            EXPECT_EQ(u.equalizer, test::constantCurve(test::kDirtyValue));
            EXPECT_EQ(u.stringLength, test::kDirtyValue);  // reading stopped
        } else {
            ASSERT_EQ(r.error, "");
            EXPECT_EQ(u.equalizer.keys, c.expectedKeys);
            // The points are numbered from 1 in key order. In the first case three points are
            // stored, but 500 after 1000 ends the curve, leaving two.
            EXPECT_EQ(u.equalizer.ids, (std::vector<int32_t>{1, 2}));
        }
    }
}

// Versions 0 to 2 take the weight through a logarithm, so zero, negative, NaN and infinite weights
// are refused. A weight of 1 gives 0, and the version 3 case marks the boundary, where 0.5 is kept
// as stored.
TEST(UserValuesOldLayoutTest, LinearReverbWeightOfVersions0To2) {
    struct Case {
        uint32_t version;
        float stored;
        float expected;
        bool refused;
    } cases[] = {{2, 0.5f, 20.0f * std::log10(0.5f), false},
                 {0, 1.0f, 0.0f, false},
                 {2, 0.0f, 0.0f, true},
                 {1, -0.5f, 0.0f, true},
                 {2, std::nanf(""), 0.0f, true},
                 {2, std::numeric_limits<float>::infinity(), 0.0f, true},
                 {3, 0.5f, 0.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        StoredValues s;
        s.reverbWeight = c.stored;
        UserValues u = test::dirtyUserValues();
        test::ReadResult r = readUserValues(u, oldLayoutRecord(c.version, s));
        if (c.refused) {
            EXPECT_EQ(r.error, corrupt("dorevuv", 1411));
            // The room dimensions come right after the reverb weight in the layout, so the dirty
            // value shows that reading ended at the refused weight.
            EXPECT_EQ(u.roomDimensions, test::kDirtyValue);
        } else {
            EXPECT_EQ(r.error, "");
            EXPECT_NEAR(u.reverbWeight, c.expected, 1e-5f);
        }
    }
}

// The old layout applies the same check number as the current one, and 1000 itself is already
// outside the range.
TEST(UserValuesOldLayoutTest, DiapasonIsChecked) {
    StoredValues s;
    s.diapason = 1000.0f;
    UserValues u = test::dirtyUserValues();
    EXPECT_EQ(readUserValues(u, oldLayoutRecord(9, s)).error, corrupt("dorevuv", 1315));
    // The temperament is the next stored field and must not have been reached.
    EXPECT_EQ(u.temperament, test::kDirtyInt);
}

}  // namespace
}  // namespace qndl
