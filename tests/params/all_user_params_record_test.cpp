// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/sync/all_user_params_record.h"
#include "params/table/param_ref.h"
#include "params/table/param_table.h"
#include "tests/params/params_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace qndl;

TEST(Aup, MaskLocksExactlyItsLevelsAndNests) {
    Aup aup;
    for (int level = 0; level < 4; ++level) EXPECT_EQ(aup.lockCount(level), 0);
    {
        AupLock outer(aup, 5);  // levels 0 and 2
        EXPECT_EQ(aup.lockCount(0), 1);
        EXPECT_EQ(aup.lockCount(1), 0);
        EXPECT_EQ(aup.lockCount(2), 1);
        EXPECT_EQ(aup.lockCount(3), 0);
        {
            // Levels 0 and 2 are already held by this thread, so their counts go to 2, while
            // levels 1 and 3 go from 0 to 1.
            AupLock inner(aup, aup_level::kAll | 0x30);  // recursive; unknown bits ignored
            EXPECT_EQ(aup.lockCount(0), 2);
            EXPECT_EQ(aup.lockCount(1), 1);
            EXPECT_EQ(aup.lockCount(3), 1);
            // The accessors stop the process unless their level is held, so these calls also show
            // that the inner lock covers levels 0, 1 and 3.
            aup.userValues().volume = -3.0f;
            aup.mappingSet();
            aup.engineStatus().totalVoices = 4;
        }
        // The inner lock gives back one count per level it took: level 1 becomes free, while level
        // 0 only drops from 2 to 1.
        EXPECT_EQ(aup.lockCount(1), 0);
        EXPECT_EQ(aup.lockCount(0), 1);
        // Level 2 is still held by the outer lock, so the accessor must go through after the inner
        // one has ended.
        aup.pedalValues().sustainPedal = 1.0f;
    }
    for (int level = 0; level < 4; ++level) EXPECT_EQ(aup.lockCount(level), 0);
}

TEST(Aup, LevelsAreTakenLowestFirst) {
    // While another thread holds level 0, a request for levels 0 and 1 waits
    // at level 0 and has not taken level 1.
    Aup aup;
    aup.lock(aup_level::kValues);
    std::atomic<bool> started{false}, locked{false};
    std::thread t([&] {
        // Set before the lock call, since the call itself blocks until the main thread lets go of
        // level 0.
        started = true;
        aup.lock(aup_level::kValues | aup_level::kLists);
        locked = true;
        aup.unlock(aup_level::kValues | aup_level::kLists);
    });
    while (!started) std::this_thread::yield();
    // Gives the thread time to arrive at the blocked lock. A thread that is slower than this
    // cannot fail the test, because the two expectations below hold before it gets there too.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(locked);
    // If the levels were taken in another order, level 1 would be held here while level 0 is
    // awaited, and two threads with overlapping masks could then block each other for good.
    EXPECT_EQ(aup.lockCount(1), 0);
    aup.unlock(aup_level::kValues);
    // The join comes before the last check, so the thread has finished its lock and unlock by
    // then.
    t.join();
    EXPECT_TRUE(locked);
}

TEST(Aup, CopyLevelsFromCopiesOnlyTheSelectedLevels) {
    Aup source, destination;
    {
        // All levels are needed because the lines below write through the accessors of several of
        // them. The scope ends before the copy, which takes the levels it needs itself.
        AupLock hold(source, aup_level::kAll);
        source.userValues().volume = -7.0f;
        source.presetInfo().name = "Bright";
        source.pedalValues().softPedal = 0.5f;
        source.engineStatus().instrumentName = "Grand";
    }
    // Levels 1 and 2 are left out of the mask. The preset name still arrives, so it travels with
    // the selected levels and not with the lists.
    Aup::copyLevelsFrom(destination, source, aup_level::kValues | aup_level::kStatus);
    // Taken only after the copy, to read the result through the accessors.
    AupLock hold(destination, aup_level::kAll);
    EXPECT_EQ(destination.userValues().volume, -7.0f);
    EXPECT_EQ(destination.presetInfo().name, "Bright");
    EXPECT_EQ(destination.engineStatus().instrumentName, "Grand");
    EXPECT_EQ(destination.pedalValues().softPedal, 0.0f);  // level 2 not copied
    EXPECT_EQ(source.lockCount(0), 0);                     // released again
}

// A copy of level 0 also holds level 2 of both records, under which the
// engine front writes the live user values. The copy clones the mapping set
// while it holds the levels, which lets the set look at the counters.
TEST(Aup, CopyOfTheValuesHoldsThePedalLevel) {
    // Static because the member functions of a local class cannot use the automatic variables of
    // the function around it.
    static Aup* records[2];
    static int pedalLocks[2];
    struct Probe : test::NamedSet {
        Probe() : NamedSet("probe") {}
        std::unique_ptr<IMappingSet> clone() const override {
            // Runs in the middle of the copy and notes how often level 2 of each record is held at
            // that moment.
            for (int i = 0; i < 2; ++i) pedalLocks[i] = records[i]->lockCount(2);
            return std::make_unique<Probe>();
        }
    };
    Aup source, destination;
    // Both pointers must be set before a Probe is stored, since any clone reads through them.
    records[0] = &source;
    records[1] = &destination;
    {
        AupLock hold(source, aup_level::kLists);
        // Puts the probe into the source, so that copying level 1 has to clone it.
        source.mappingSet().assign(Probe());
    }
    Aup::copyLevelsFrom(destination, source, aup_level::kValues | aup_level::kLists);
    // The mask names only levels 0 and 1, yet level 2 is held once in each record during the
    // clone. Without it the engine front could write the user values while they are being copied.
    EXPECT_EQ(pedalLocks[0], 1);
    EXPECT_EQ(pedalLocks[1], 1);
    EXPECT_EQ(source.lockCount(2), 0);
    EXPECT_EQ(destination.lockCount(2), 0);
}

TEST(Aup, EngineStatusLinkIsTheLevelThreeMutex) {
    Aup aup;
    // Can be fetched without holding a level. The lock is needed only for access through the
    // status pointer.
    EngineStatusLink link = aup.engineStatusLink();
    ASSERT_NE(link.status, nullptr);
    EXPECT_EQ(link.lock, &aup.levelMutex(3));
    EXPECT_EQ(link.status->instrumentCode, -1);  // a cleared status
    EXPECT_EQ(link.status->limiterGain, 1.0f);
    link.lock->lock();
    // Locking through the link counts as holding level 3, because it is the very mutex that
    // AupLock uses for that level.
    EXPECT_EQ(aup.lockCount(3), 1);
    link.status->totalVoices = 9;
    link.lock->unlock();
    AupLock hold(aup, aup_level::kStatus);
    // The 9 was written through the link, so the link and the accessor reach the same status
    // object and not two copies.
    EXPECT_EQ(aup.engineStatus().totalVoices, 9);
}

// Parameter sync holds the real-time copy's levels while it takes the same
// levels of the message-thread copies; the real-time copy's own masks nest.
TEST(Aup, RealTimeCopyIsRankedAndTheOthersAreNot) {
    Aup realTime(AupCopy::kRealTime), editor;
    EXPECT_EQ(realTime.levelMutex(0).rank(), LockRank::kAupValueLevels);
    EXPECT_EQ(realTime.levelMutex(2).rank(), LockRank::kAupValueLevels);
    EXPECT_EQ(realTime.levelMutex(3).rank(), LockRank::kStatus);
    EXPECT_EQ(editor.levelMutex(3).rank(), LockRank::kNone);
    AupLock outer(realTime, aup_level::kValues | aup_level::kPedals);
    // Takes levels 0 and 2 a second time and level 3 for the first time. Locking again what this
    // thread already holds must not count as a break of the lock order.
    AupLock inner(realTime, aup_level::kAll);
    // The editor's value levels are taken while the status lock of the real-time copy is held.
    // That is allowed only because the editor's mutexes have no rank.
    AupLock other(editor, aup_level::kAll);
    Aup::copyLevelsFrom(editor, realTime, aup_level::kAll);
    // The outer lock did not include level 3, so this single count belongs to the inner lock. The
    // copy has given back its own.
    EXPECT_EQ(realTime.lockCount(3), 1);
}

#ifndef NDEBUG
// The value levels must be taken before the status level and never while it is held. The order is
// checked by an assertion, so this test exists only in builds without NDEBUG.
TEST(AupDeathTest, ValueLevelsUnderTheStatusLockBreakTheLockOrder) {
    Aup realTime(AupCopy::kRealTime);
    AupLock status(realTime, aup_level::kStatus);
    // The failing call runs in a child process, so the parent goes on holding just the status
    // level and releases it normally.
    EXPECT_DEATH(realTime.lock(aup_level::kValues), "bas/mutex.cpp:[0-9]+: failed assertion `noHigherRankHeld");
}
#endif

TEST(AupDeathTest, AccessorWithoutItsLevelIsFatal) {
    Aup aup;
    // Each accessor is matched by a number of its own, so a pass also shows which accessor stopped
    // the process.
    EXPECT_DEATH(aup.userValues(), "\\./aup:122: failed assertion");
    EXPECT_DEATH(aup.engineSettings(), "\\./aup:126: failed assertion");
    EXPECT_DEATH(aup.presetInfo(), "\\./aup:131: failed assertion");
    EXPECT_DEATH(aup.mappingSet(), "\\./aup:144: failed assertion");
    EXPECT_DEATH(aup.engineStatus(), "\\./aup:148: failed assertion");
    // Holding another level does not help.
    AupLock hold(aup, aup_level::kAll & ~aup_level::kPedals);
    EXPECT_DEATH(aup.pedalValues(), "\\./aup:146: failed assertion");
}

// No level is held while the first calls are made. Each call takes what it needs and gives it
// back, which the loop over the four counts confirms.
TEST(AupParamRef, TypedAccessTakesTheValueLevelsItself) {
    ParamTableHolder table;
    Aup aup;
    EXPECT_TRUE(ParamRef::setFloat(ParamRef(1), &aup, 1.0f));   // Sustain Pedal: level 2
    EXPECT_TRUE(ParamRef::setFloat(ParamRef(6), &aup, -12.0f)); // Volume: level 0
    float f = 0.0f;
    EXPECT_TRUE(ParamRef::getFloat(ParamRef(6), &aup, &f));
    EXPECT_EQ(f, -12.0f);
    int i = 0;
    EXPECT_TRUE(ParamRef::setInt(ParamRef(87), &aup, 3));
    EXPECT_TRUE(ParamRef::getInt(ParamRef(87), &aup, &i));
    EXPECT_EQ(i, 3);
    EXPECT_TRUE(ParamRef::existsIn(ParamRef({88, 4096 + 4, 91}), &aup));
    // The path differs from the one above only in its middle part, 5 in place of 4, and that
    // element does not exist.
    EXPECT_FALSE(ParamRef::existsIn(ParamRef({88, 4096 + 5, 91}), &aup));
    float unit = -1.0f;
    // The output starts at -1 to show that a failed call still writes to it: without a record it
    // returns false and stores 0.
    EXPECT_FALSE(ParamRef::getUnitValue(ParamRef(1), nullptr, &unit));
    EXPECT_EQ(unit, 0.0f);
    for (int level = 0; level < 4; ++level) EXPECT_EQ(aup.lockCount(level), 0);
    AupLock hold(aup, aup_level::kAll);
    EXPECT_EQ(aup.pedalValues().sustainPedal, 1.0f);
    EXPECT_EQ(aup.userValues().outputMode, 3);
    // Nested under a held level: the recursive mutexes let it through.
    EXPECT_TRUE(ParamRef::getFloat(ParamRef(1), &aup, &f));
    // Back to the one count of the lock above, so the nested call released no more than it took.
    EXPECT_EQ(aup.lockCount(0), 1);
}
