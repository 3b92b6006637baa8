// SPDX-License-Identifier: GPL-3.0-or-later
// The audio thread allocates and frees nothing after set-up: notes, pedals,
// a polyphony overflow and a model swap on another thread, all counted on
// the rendering thread.
#include "bas/notices.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/engine_rig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qndl;
using namespace qndl::test;

TEST(RealTime, RenderingAllocatesNothing) {
    EngineRig::Options options;
    options.polyphony = 320;
    EngineRig rig(options);
    const int warningsBefore = warningCount();
    PedalValues pedals;
    UserValues user = rig.params.userValues();
    rig.render(256);

    // The model update runs on its own thread; it is started before the
    // count and waits for its cue.
    std::atomic<int> cue{0};
    std::thread update([&] {
        while (cue.load() == 0) std::this_thread::yield();
        rig.apply();
        cue = 2;
    });

    long allocations = 0;
    long frees = 0;
    {
        AllocationCounter counter;
        for (int step = 0; step < 40; ++step) {
            const int note = 30 + (step * 7) % 60;
            rig.note(note, 0.3f + 0.01f * static_cast<float>(step % 50), step % 3 * 20, step % 16);
            if (step % 5 == 0) rig.noteOff(note - 7, 0.6f, 10, (step + 11) % 16);
            if (step % 7 == 0) rig.post(kEngineEventSustain, step % 14 == 0 ? 1.0f : 0.0f);
            if (step % 9 == 0) rig.post(kEngineEventSostenuto, step % 18 == 0 ? 0.8f : 0.1f);
            if (step % 11 == 0) rig.post(kEngineEventPitchBend, 50.0f, 0, 0, -1);
            pedals.softPedal = 0.1f * static_cast<float>(step % 4);
            rig.render(256);
            rig.piano.postLiveControllerChanges(pedals, user);
        }
        // More notes than voices.
        for (int i = 0; i < 330; ++i) rig.note(kRigFirstNote + i % kRigNotes, 0.5f, 0, i / kRigNotes);
        rig.render(256);
        cue = 1;
        while (cue.load() != 2) {
            rig.render(64);
            std::this_thread::yield();
        }
        rig.note(64, 0.5f);
        rig.post(kEngineEventAllNotesOff, 0.0f);
        rig.post(kEngineEventAllSoundsOff, 0.0f);
        for (int i = 0; i < 20; ++i) rig.render(64);
        allocations = counter.allocations();
        frees = counter.frees();
    }
    update.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(frees, 0);
    // "Not enough voices!", shown off the audio thread (by the swap or here).
    rig.piano.deliverWarnings();
    EXPECT_EQ(warningCount() - warningsBefore, 1);
}

TEST(RealTime, TheCounterSeesTheCallingThreadOnly) {
    AllocationCounter counter;
    auto* mine = new std::vector<int>(10);
    std::thread other([] { std::vector<int> theirs(100); });
    other.join();
    delete mine;
    // The vector object and its storage (the other thread's vector is not
    // counted), then their frees.
    EXPECT_GE(counter.allocations(), 2);
    EXPECT_GE(counter.frees(), 2);
}
