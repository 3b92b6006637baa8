// SPDX-License-Identifier: GPL-3.0-or-later
// What each engine event does to the controllers, keys and voices.
#include "tests/support/engine_rig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qndl;
using namespace qndl::test;

TEST(Dispatch, NoteOffReleasesTheVoiceOfItsChannel) {
    EngineRig rig;
    ASSERT_TRUE(rig.note(60, 0.5f, 0, 3));
    rig.render(64);
    ASSERT_TRUE(rig.noteOff(60, 0.0f, 0, 2));  // another channel: nothing
    rig.render(64);
    // -1 is the test voice's initial value, so no note off has reached it.
    EXPECT_EQ(rig.voiceOf(60)->lastRelease, -1.0f);
    // Release velocity 0 takes the note-off curve's value at 0.5.
    ASSERT_TRUE(rig.noteOff(60, 0.0f, 0, 3));
    rig.render(64);
    EXPECT_FLOAT_EQ(rig.voiceOf(60)->lastRelease, rig.manager().applyResponseCurve(0.5f, 1));
    // Slots are indexed by channel and keys from the rig's first note, so this is the slot the
    // note on channel 3 took.
    EXPECT_FALSE(rig.manager().keys()[60 - kRigFirstNote].slots[3].held());
}

TEST(Dispatch, PitchBendReachesTheVoicesOfItsChannel) {
    struct Case {
        int channel;
        float onChannel0;
        float onChannel1;
    };
    // Channel -1 bends the voices of both channels, while channel 0 leaves the voice on channel 1
    // at 0 cents.
    for (const Case c : {Case{-1, 200.0f, 200.0f}, Case{0, 200.0f, 0.0f}}) {
        EngineRig rig;
        ASSERT_TRUE(rig.note(60, 0.5f, 0, 0));
        ASSERT_TRUE(rig.note(64, 0.5f, 0, 1));
        // Both voices must already sound, since the bend is meant to reach running voices and not
        // just the start of new ones.
        rig.render(64);
        ASSERT_TRUE(rig.post(kEngineEventPitchBend, 200.0f, 0, 0, c.channel));
        rig.render(64);
        EXPECT_EQ(rig.voiceOf(60)->pitchCents(), c.onChannel0) << c.channel;
        EXPECT_EQ(rig.voiceOf(64)->pitchCents(), c.onChannel1) << c.channel;
        // The global bend takes the value in both cases, even when the event names one channel.
        EXPECT_EQ(rig.manager().controllers().globalPitchBend, 200.0f);
    }
}

TEST(Dispatch, SostenutoCapturesTheHeldKeysAtTheHalfwayCrossingOnly) {
    EngineRig rig;
    const auto& keys = rig.manager().keys();
    ASSERT_TRUE(rig.note(60, 0.5f));
    // 0.3 and 0.45 both lie below the halfway point, so moving between them captures nothing
    // although the key is held.
    ASSERT_TRUE(rig.post(kEngineEventSostenuto, 0.3f));
    ASSERT_TRUE(rig.post(kEngineEventSostenuto, 0.45f));
    rig.render(64);
    EXPECT_FALSE(keys[60 - kRigFirstNote].sostenutoHeld);
    // The step from 0.45 to 0.55 crosses halfway. It shares a render with the next note, so the
    // order of the two posts decides that key 62 comes too late.
    ASSERT_TRUE(rig.post(kEngineEventSostenuto, 0.55f));
    ASSERT_TRUE(rig.note(62, 0.5f));  // pressed after the capture
    rig.render(64);
    EXPECT_TRUE(keys[60 - kRigFirstNote].sostenutoHeld);
    EXPECT_FALSE(keys[62 - kRigFirstNote].sostenutoHeld);
    // A captured key keeps its damper lifted after its note off.
    ASSERT_TRUE(rig.noteOff(60, 1.0f));
    rig.renderSeconds(0.05);
    EXPECT_FALSE(rig.voiceOf(60)->engaged());
    // Falling back below halfway lets go of the captured keys.
    ASSERT_TRUE(rig.post(kEngineEventSostenuto, 0.2f));
    rig.render(64);
    EXPECT_FALSE(keys[60 - kRigFirstNote].sostenutoHeld);
}

// A key whose damper came to rest (and whose update is passed by from then
// on) follows its next note, and the sostenuto, again.
TEST(Dispatch, AKeyAtRestFollowsItsNextNoteAndTheSostenuto) {
    EngineRig rig;
    const KeyRecord& key = rig.manager().keys()[60 - kRigFirstNote];
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(rig.note(60, 0.5f));
        // The pedal goes down after the note, so the key is held at the crossing and gets
        // captured. Posted before the note, it would capture nothing.
        if (round == 1) ASSERT_TRUE(rig.post(kEngineEventSostenuto, 0.8f));
        rig.renderSeconds(0.01);  // the damper update of the blocks after the note
        ASSERT_NE(rig.voiceOf(60), nullptr) << round;
        EXPECT_FALSE(rig.voiceOf(60)->engaged()) << round;
        EXPECT_EQ(key.slots[key.activeHead].lift, 1.0f) << round;
        ASSERT_TRUE(rig.noteOff(60, 1.0f));
        rig.renderSeconds(0.05);
        // Caught by the sostenuto in the second round, the damper stays up.
        EXPECT_EQ(key.slots[key.activeHead].lift, round == 1 ? 1.0f : 0.0f) << round;
        if (round == 1) {
            // The key is already up, so releasing the pedal is what lets the damper fall.
            ASSERT_TRUE(rig.post(kEngineEventSostenuto, 0.0f));
            rig.renderSeconds(0.05);
            EXPECT_EQ(key.slots[key.activeHead].lift, 0.0f);
        }
        // An engaged test voice falls 1200 dB per second and ends below 1e-6, from 0.5 after about
        // 0.1 s. Two seconds therefore leave the key without voices, and the next round starts
        // from rest.
        rig.renderSeconds(2.0);
        EXPECT_EQ(key.voices, nullptr) << round;
    }
}

TEST(Dispatch, ResetAndAllSoundsOffKeepWhatTheyShould) {
    EngineRig rig;
    ASSERT_TRUE(rig.post(kEngineEventSustain, 0.8f));
    ASSERT_TRUE(rig.post(kEngineEventMute, 0.3f));
    ASSERT_TRUE(rig.post(kEngineEventStrikePoint, 0.2f));
    ASSERT_TRUE(rig.post(kEngineEventSoft, 0.7f));
    ASSERT_TRUE(rig.post(kEngineEventWahPedal, 0.6f));
    ASSERT_TRUE(rig.post(kEngineEventHarmonic, 0.4f));
    // Posted last, so every controller already has its value when this event clears some of them.
    ASSERT_TRUE(rig.post(kEngineEventAllSoundsOff, 0.0f));
    rig.render(64);
    // A reference to the live state, so the checks after the second event see its effect without
    // fetching it again.
    const ControllerState& c = rig.manager().controllers();
    EXPECT_EQ(c.sustainRaw, 0.8f);
    EXPECT_EQ(c.mute, 0.3f);
    EXPECT_EQ(c.strikePoint, 0.2f);
    EXPECT_EQ(c.soft, 0.0f);
    EXPECT_EQ(c.wahPedal, 0.0f);
    EXPECT_EQ(c.harmonicRaw, 0.0f);
    ASSERT_TRUE(rig.post(kEngineEventResetControllers, 0.0f));
    rig.render(64);
    // Resetting the controllers also clears the sustain, which the first event kept; the mute and
    // the strike point survive both.
    EXPECT_EQ(c.sustainRaw, 0.0f);
    EXPECT_EQ(c.sustain, 0.0f);
    EXPECT_EQ(c.mute, 0.3f);
    EXPECT_EQ(c.strikePoint, 0.2f);
}

TEST(Dispatch, AllSoundsOffFadesOverItsTimeAndReseedsTheGenerator) {
    // At 44100 Hz the long fade takes 4410 steps and the short one 264.6, rounded up to 265. The
    // value 0.99 shows that being close to 1 isn't enough for the long fade.
    struct Case {
        float value;
        std::uint32_t steps;
    };
    // ceil(0.1 R) when the value is exactly 1, else ceil(0.006 R).
    for (const Case c : {Case{1.0f, 4410}, Case{0.0f, 265}, Case{0.99f, 265}}) {
        EngineRig rig;
        ASSERT_TRUE(rig.note(60, 0.5f));
        rig.render(64);
        ASSERT_TRUE(rig.post(kEngineEventAllSoundsOff, c.value, 200));
        rig.render(64);  // applied after the block's internal block
        EXPECT_EQ(rig.manager().updateFade().stepsLeft(), c.steps) << c.value;
        EXPECT_TRUE(rig.manager().stopPending());
        // The generator's three state words must hold these fixed values whatever was drawn
        // before, so that what follows the stop is repeatable.
        const TauswortheState& r = rig.manager().random();
        EXPECT_EQ(r.s1, 0x1745d12du);
        EXPECT_EQ(r.s2, 0x249248edu);
        EXPECT_EQ(r.s3, 0x333332f9u);
        // The fade ends, every voice stops and the gain is back at 1.
        rig.renderSeconds(c.steps / 44100.0 + 0.01);
        EXPECT_FALSE(rig.manager().stopPending());
        EXPECT_EQ(rig.voicesInUse(), 0u);
        EXPECT_EQ(rig.manager().updateFade().current(), 1.0f);
    }
}

TEST(Dispatch, AnUnknownEventTypeIsFatal) {
    EngineRig rig;
    rig.render(64);
    // Posting accepts the unknown type; the failure comes only when a render dispatches the event.
    ASSERT_TRUE(rig.post(13, 0.0f));
    // The render runs in a child process, so the abort doesn't end the test program. The text is
    // matched against what the child writes to stderr.
    EXPECT_DEATH(rig.render(64), "manager:1338");
}

TEST(Dispatch, TheStrikePointOfANoteIsTheLiveOneTimesItsFineCurveWithinItsRange) {
    struct Case {
        float live;
        float expected;
    };
    // The range is 0.001 to 0.5: 0.9 comes down to 0.5, while 0 and -3 come up to 0.001. NaN must
    // land on the lower bound too, although every ordering comparison with it is false. 0.125
    // passes unchanged, so the fine curve's factor is 1 here.
    for (const Case c :
         {Case{0.125f, 0.125f}, Case{0.9f, 0.5f}, Case{0.0f, 0.001f}, Case{-3.0f, 0.001f}, Case{NAN, 0.001f}}) {
        EngineRig rig;
        // The strike point goes first because the note takes the live value when it starts.
        ASSERT_TRUE(rig.post(kEngineEventStrikePoint, c.live));
        ASSERT_TRUE(rig.note(60, 0.5f));
        rig.render(64);
        EXPECT_FLOAT_EQ(rig.voiceOf(60)->lastStart.strikePoint, c.expected) << c.live;
    }
}
