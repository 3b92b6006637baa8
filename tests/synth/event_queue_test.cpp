// SPDX-License-Identifier: GPL-3.0-or-later
// The engine event queue: capacity, order, duplicate note ons, velocity
// dither and the overload mute.
#include "synth/event_queue.h"
#include "tests/support/engine_rig.h"
#include "tests/support/held_elsewhere.h"

#include <gtest/gtest.h>

using namespace qndl;
using namespace qndl::test;

TEST(EventQueue, The513thEventOfABlockIsDroppedAndTheRestApplyInOffsetOrder) {
    EngineRig rig;
    // Strike point changes: the last one applied is the one with the
    // largest offset, and among equal offsets the one posted last.
    for (int i = 0; i < 512; ++i) ASSERT_TRUE(rig.post(kEngineEventStrikePoint, static_cast<float>(i), 511 - i));
    EXPECT_FALSE(rig.post(kEngineEventStrikePoint, 1000.0f, 600));
    EXPECT_EQ(rig.piano.droppedEvents(), 1u);
    rig.render(64);
    EXPECT_EQ(rig.manager().controllers().strikePoint, 0.0f);  // offset 511, posted first

    ASSERT_TRUE(rig.post(kEngineEventStrikePoint, 1.0f, 10));
    ASSERT_TRUE(rig.post(kEngineEventStrikePoint, 2.0f, 10));
    ASSERT_TRUE(rig.post(kEngineEventStrikePoint, 3.0f, 5));
    rig.render(64);
    EXPECT_EQ(rig.manager().controllers().strikePoint, 2.0f);
}

TEST(EventQueue, DuplicateNoteOnsWithin10MillisecondsAreDropped) {
    struct Case {
        double gapSeconds;
        float secondVelocity;
        unsigned voices;
    };
    const Case cases[] = {{0.005, 0.5f, 1}, {0.015, 0.5f, 2}, {0.005, 0.6f, 2}, {0.0, 0.5f, 1}};
    for (const Case& c : cases) {
        EngineRig rig;
        ASSERT_TRUE(rig.note(60, 0.5f));
        rig.render(64);
        rig.renderSeconds(c.gapSeconds);
        ASSERT_TRUE(rig.note(60, c.secondVelocity));
        rig.render(64);
        EXPECT_EQ(rig.voicesInUse(), c.voices) << c.gapSeconds << " s, velocity " << c.secondVelocity;
    }
}

TEST(EventQueue, VelocitiesAreRaisedByLessThanOneStep) {
    EngineRig rig;
    for (int i = 0; i < 40; ++i) {
        const float velocity = 0.25f + 0.01f * static_cast<float>(i);
        ASSERT_TRUE(rig.note(30 + i, velocity));
        rig.render(64);
        const TestVoice* voice = rig.voiceOf(30 + i);
        ASSERT_NE(voice, nullptr);
        // The default velocity curve is the identity.
        EXPECT_GE(voice->velocity(), velocity - 1e-6f);
        EXPECT_LT(voice->velocity(), velocity + 1.0f / 127.0f + 1e-6f);
    }
}

// In real time the audio thread never waits for a producer holding the
// queue: the new events wait for the next block, and what was held back
// plays first, overdue, in its order.
TEST(EventQueue, ABusyQueueInRealTimeLeavesTheNewEventsToTheNextBlock) {
    SynthEventQueue queue;
    auto event = [](int offset, float value) {
        EngineEvent e;
        e.type = kEngineEventStrikePoint;
        e.offset = offset;
        e.value = value;
        return e;
    };
    ASSERT_TRUE(queue.append(event(40, 1.0f)));
    ASSERT_TRUE(queue.append(event(10, 2.0f)));
    ASSERT_TRUE(queue.swapAndSort(false));
    ASSERT_EQ(queue.waiting(), 2u);  // both held back, say
    ASSERT_TRUE(queue.append(event(0, 3.0f)));
    {
        HeldElsewhere producer(queue.mutex());
        EXPECT_FALSE(queue.swapAndSort(false));
        ASSERT_EQ(queue.waiting(), 2u);
        EXPECT_TRUE(queue.frontIsOrdered());
        EXPECT_EQ(queue.earliest().offset, -1);
        EXPECT_EQ(queue.popEarliest().value, 2.0f);  // offset 10 came first
    }
    ASSERT_TRUE(queue.swapAndSort(false));
    ASSERT_EQ(queue.waiting(), 2u);
    EXPECT_EQ(queue.popEarliest().value, 1.0f);  // overdue first
    EXPECT_EQ(queue.popEarliest().value, 3.0f);
    EXPECT_TRUE(queue.empty());
}
