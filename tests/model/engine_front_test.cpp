// SPDX-License-Identifier: GPL-3.0-or-later
// The engine front: what it renders before a model and while disabled, its
// locks in real time and offline, the status refresh and the live values.
#include "model/engine_front.h"

#include "bas/mutex.h"
#include "bas/thread_role.h"
#include "params/records/user_values.h"
#include "tests/support/engine_rig.h"
#include "tests/support/held_elsewhere.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qndl;
using namespace qndl::test;

namespace {
SampleChunk filledChunk(int frames) {
    SampleChunk chunk(2, frames);
    for (int c = 0; c < 2; ++c)
        for (int f = 0; f < frames; ++f) chunk.at(c, f) = 1.0f;
    return chunk;
}

}  // namespace

TEST(EngineFront, SilentBeforeTheFirstModelAndTheResetForgetsEarlyEvents) {
    Aup aup(AupCopy::kRealTime);
    VPiano piano(nullptr, aup.engineStatusLink(), &TestVoice::make);
    EngineEvent note;
    note.note = 60;
    note.value = 0.5f;
    EXPECT_TRUE(piano.postEvent(note));  // running: queued, not dispatched
    SampleChunk chunk = filledChunk(64);
    piano.render(chunk, RenderInfo{}, 0);
    EXPECT_EQ(chunk.sumOfSquares(), 0.0);
    EXPECT_TRUE(piano.isReadyForUpdate());
}

TEST(EngineFront, ResetEmptiesTheQueueBeforeTheFirstNote) {
    EngineRig rig;  // the rig resets after its model swap
    EXPECT_TRUE(rig.note(60, 0.5f));
    rig.piano.reset();
    rig.renderSeconds(0.01);
    EXPECT_EQ(rig.voicesInUse(), 0u);
}

TEST(EngineFront, DisabledTakesNoEventAndRendersSilence) {
    EngineRig rig;
    ASSERT_TRUE(rig.note(60, 0.5f));
    rig.renderSeconds(0.01);
    rig.piano.disable();
    EXPECT_FALSE(rig.note(62, 0.5f));
    EXPECT_EQ(rig.render(64).sumOfSquares(), 0.0);
    rig.piano.reset();  // does nothing while disabled
    EXPECT_EQ(rig.voicesInUse(), 1u);
}

TEST(EngineFront, ABusyRenderLockGivesSilenceInRealTimeAndWaitsOffline) {
    EngineRig rig;
    ASSERT_TRUE(rig.note(69, 0.5f));
    rig.renderSeconds(0.01);
    {
        HeldElsewhere held(rig.piano.renderLock());
        SampleChunk chunk = filledChunk(64);
        rig.piano.render(chunk, rig.info, 0);
        EXPECT_EQ(chunk.sumOfSquares(), 0.0);
    }
    HeldElsewhere held(rig.piano.renderLock());
    rig.info.realTime = false;
    std::atomic<bool> done{false};
    std::thread offline([&] {
        rig.render(64);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done);
    held.release();
    offline.join();
    EXPECT_GT(rig.host.sumOfSquares(), 0.0);
}

TEST(EngineFront, ABusyEngineLockDropsTheEventInRealTimeAndWaitsOffline) {
    EngineRig rig;
    rig.render(64);
    {
        HeldElsewhere held(rig.piano.engineLock());
        EXPECT_FALSE(rig.note(60, 0.5f));
        EXPECT_EQ(rig.piano.droppedEvents(), 1u);
    }
    rig.info.realTime = false;
    rig.render(64);  // the front now knows it renders offline
    HeldElsewhere held(rig.piano.engineLock());
    std::atomic<bool> queued{false};
    std::thread poster([&] { queued = rig.note(60, 0.5f); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(queued);
    held.release();
    poster.join();
    EXPECT_TRUE(queued);
    rig.render(64);
    EXPECT_EQ(rig.voicesInUse(), 1u);
}

TEST(EngineFront, TheStatusIsRefreshedEverySecondRenderedBlock) {
    EngineRig rig;
    auto counter = [&] {
        AupLock lock(rig.aup, aup_level::kStatus);
        return rig.aup.engineStatus().changeCounter;
    };
    const int start = counter();
    rig.render(64);  // arms
    EXPECT_EQ(counter(), start);
    rig.render(64);  // refreshes
    EXPECT_EQ(counter(), start + 1);
    for (int i = 0; i < 4; ++i) rig.render(0);  // blocks of 0 frames arm nothing
    EXPECT_EQ(counter(), start + 1);
    rig.render(64);
    rig.render(0);  // a block of any size performs an armed refresh
    EXPECT_EQ(counter(), start + 2);
    {
        HeldElsewhere held(rig.aup.levelMutex(3));
        rig.render(64);
        rig.render(64);  // the try-lock fails: skipped, and the countdown starts again
    }
    EXPECT_EQ(counter(), start + 2);
    rig.render(64);
    EXPECT_EQ(counter(), start + 2);
    rig.render(64);
    EXPECT_EQ(counter(), start + 3);
    AupLock lock(rig.aup, aup_level::kStatus);
    const EngineStatus& status = rig.aup.engineStatus();
    EXPECT_EQ(status.instrumentName, "Test");
    EXPECT_EQ(status.noteToKey[60], 39);
    EXPECT_EQ(status.keyActivity.size(), 88u);
    EXPECT_EQ(status.hostBlockMax, 64);
    EXPECT_TRUE(status.realTime);
}

TEST(EngineFront, ANoteAlwaysPlaysTheModelInForceWhenItIsDispatched) {
    EngineRig rig;
    rig.render(64);
    ASSERT_TRUE(rig.note(60, 0.5f));  // stamped with the model in force now
    rig.apply();                      // the spare model becomes current before the note is dispatched
    rig.render(64);
    const NoteStart& start = rig.voiceOf(60)->lastStart;
    EXPECT_EQ(start.model, &rig.piano.currentModel().notes[39]);
}

TEST(EngineFront, LiveControllersArePostedOnceAndChangesFromElsewhereFlowBack) {
    EngineRig rig;
    PedalValues pedals;
    UserValues user = rig.params.userValues();
    auto afterBlock = [&] {
        rig.render(64);
        rig.piano.postLiveControllerChanges(pedals, user);
    };
    afterBlock();
    // A change in the record reaches the engine.
    pedals.sustainPedal = 0.7f;
    user.mute = 0.25f;
    afterBlock();
    rig.render(64);
    EXPECT_EQ(rig.manager().controllers().sustainRaw, 0.7f);
    EXPECT_EQ(rig.manager().controllers().mute, 0.25f);
    // Changes by another road (MIDI, automation) flow back, except the
    // pitch bend.
    ASSERT_TRUE(rig.post(kEngineEventSustain, 0.9f));
    ASSERT_TRUE(rig.post(kEngineEventPitchBend, 100.0f));
    ASSERT_TRUE(rig.post(kEngineEventWahPedal, 0.4f));
    afterBlock();
    EXPECT_EQ(pedals.sustainPedal, 0.9f);
    EXPECT_EQ(pedals.pitchBend, 0.0f);
    EXPECT_EQ(user.wahPedal, 0.4f);
    EXPECT_EQ(user.mute, 0.25f);
    // And the written-back values are not posted again.
    afterBlock();
    rig.render(64);
    EXPECT_EQ(rig.manager().controllers().globalPitchBend, 100.0f);
}

TEST(EngineFront, EventsFromTheMessageThreadMeetTheRenderingSafely) {
    // Offline, so that no event is dropped for a busy engine lock.
    EngineRig rig;
    rig.info.realTime = false;
    rig.render(64);
    std::atomic<bool> done{false};
    std::atomic<int> queued{0};
    std::thread keyboard([&] {
        ScopedThreadRole message(ThreadRole::kMessage);
        for (int i = 0; i < 2000; ++i) {
            const int note = 40 + i % 30;
            // Wait while the queue of this host block is full.
            while (!rig.note(note, 0.3f + 0.0001f * static_cast<float>(i))) std::this_thread::yield();
            while (!rig.noteOff(note, 0.5f)) std::this_thread::yield();
            queued += 2;
        }
        done = true;
    });
    while (!done) rig.render(64);
    keyboard.join();
    rig.renderSeconds(1.5);
    EXPECT_EQ(queued.load(), 4000);
    // Every note was released: the dampers and the final decays of the
    // older voices of each key end every voice.
    EXPECT_EQ(rig.voicesInUse(), 0u);
}
