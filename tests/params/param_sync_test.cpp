// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_sync.h"
#include "params/table/param_table.h"
#include "tests/params/params_test_support.h"
#include "tests/support/allocation_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace qndl;
using test::FieldCase;
using test::fieldCases;
using test::leavesOf;
using test::NamedSet;

namespace {

// Checks how a ParamSync tick merges the records of the real-time side and the editor side, with a
// third, last-synchronised copy beside them. Most tests attach an editor, write one or both sides
// through edit, call sync() and compare the leaves reported in editorChanges, realTimeChanges and
// allChanges with the expected group numbers. The reports describe the latest tick alone, so a
// further sync() without new writes has to leave them empty. Records are read and written under an
// AupLock, and the tests let go of their locks before they call sync() again.
template <typename Fn>
void edit(Aup& aup, Fn&& fn) {
    // Taken at every level, so the callback may touch any part of the record. The lock ends with
    // this function, which lets a test call sync() right after an edit without still holding the
    // record.
    AupLock hold(aup, aup_level::kAll);
    fn(aup);
}

// Starts each test with an attached pair of records. Member order matters: sync is built from the
// address of realTime and is destroyed before both records, because members are destroyed in
// reverse order of declaration.
struct SyncFixture : ::testing::Test {
    Aup realTime, editor;
    ParamSync sync{&realTime};
    void SetUp() override {
        // Written before the attach, and no sync() follows in SetUp, so a test that finds -6 on
        // the editor side knows that attaching carried it there.
        edit(realTime, [](Aup& a) { a.userValues().volume = -6.0f; });
        sync.attachEditor(&editor);
    }
    // T cannot be deduced from the arguments, so callers name it, as in read<float>. With a plain
    // value type the result is copied out before the lock is released.
    template <typename T, typename Get>
    T read(Aup& aup, Get get) {
        AupLock hold(aup, aup_level::kAll);
        return get(aup);
    }
};

}  // namespace

TEST_F(SyncFixture, AttachMakesTheThreeCopiesEqualAndNothingChanges) {
    // No tick has run yet: the value can have reached the editor and the last-synchronised copy
    // only through attachEditor.
    EXPECT_EQ(read<float>(editor, [](Aup& a) { return a.userValues().volume; }), -6.0f);
    EXPECT_EQ(read<float>(sync.lastSynchronised(), [](Aup& a) { return a.userValues().volume; }),
              -6.0f);
    // A difference left between the copies by the attach would surface here as a reported change.
    sync.sync();
    EXPECT_TRUE(sync.allChanges().isEmpty());
}

// Five groups are written, three by the editor and two by the real-time side, with no group in
// common. Each side's report names its own groups and allChanges is their union.
TEST_F(SyncFixture, ChangesOfDifferentGroupsOnBothSidesAreBothKept) {
    edit(editor, [](Aup& a) {
        a.userValues().reverbDuration = 4.0f;        // 33
        a.presetInfo().name = "Edited";              // 80
        a.pedalValues().sustainPedal = 1.0f;         // 79
    });
    edit(realTime, [](Aup& a) {
        a.userValues().tremoloRate = 6.0f;           // 53
        a.engineSettings().hostOutputChannels = 2;   // 72
    });
    sync.sync();
    EXPECT_EQ(leavesOf(sync.editorChanges()), std::set<int>({33, 79, 80}));
    EXPECT_EQ(leavesOf(sync.realTimeChanges()), std::set<int>({53, 72}));
    EXPECT_EQ(leavesOf(sync.allChanges()), std::set<int>({33, 53, 72, 79, 80}));
    // The last-synchronised copy is checked with the two sides: if it kept the old values, the
    // next tick could take the same edits for new ones. Volume was written by neither side here
    // and must come through the merge unchanged.
    for (Aup* side : {&realTime, &editor, &sync.lastSynchronised()}) {
        AupLock hold(*side, aup_level::kAll);
        EXPECT_EQ(side->userValues().reverbDuration, 4.0f);
        EXPECT_EQ(side->userValues().tremoloRate, 6.0f);
        EXPECT_EQ(side->engineSettings().hostOutputChannels, 2);
        EXPECT_EQ(side->presetInfo().name, "Edited");
        EXPECT_EQ(side->pedalValues().sustainPedal, 1.0f);
        EXPECT_EQ(side->userValues().volume, -6.0f);
    }
    sync.sync();  // settled
    EXPECT_TRUE(sync.allChanges().isEmpty());
}

// The merge decides by group, not by field. The editor writes unisonWidth and the real-time side
// writes unisonFine, yet both lie in group 6, so the real-time version of the whole group wins and
// the editor's 3.0 is lost. Its reverb edit, in group 33, survives the same tick.
TEST_F(SyncFixture, SameGroupChangedOnBothSidesTakesTheRealTimeValue) {
    // Reverb Switch and Reverb Duration are different groups; Unison Width
    // and Unison Fine share group 6.
    edit(editor, [](Aup& a) {
        a.userValues().unisonWidth = 3.0f;
        a.userValues().reverbDuration = 5.0f;
    });
    edit(realTime, [](Aup& a) { a.userValues().unisonFine.setConstant(0.5f); });
    sync.sync();
    EXPECT_EQ(leavesOf(sync.realTimeChanges()), std::set<int>({6}));
    // The overridden edit is not reported either: group 6 appears for the real-time side only.
    EXPECT_EQ(leavesOf(sync.editorChanges()), std::set<int>({33}));
    for (Aup* side : {&realTime, &editor, &sync.lastSynchronised()}) {
        AupLock hold(*side, aup_level::kAll);
        EXPECT_NE(side->userValues().unisonWidth, 3.0f);  // the editor's edit is overridden
        // setConstant leaves a curve with a single value, hence a vector of one element.
        EXPECT_EQ(side->userValues().unisonFine.values, std::vector<float>({0.5f}));
        EXPECT_EQ(side->userValues().reverbDuration, 5.0f);
    }
}

TEST_F(SyncFixture, MappingSetAndUserParamListTravelAsGroups81And82) {
    // Keeps the parameter table held while the user parameter list is built and compared.
    ParamTableHolder table;
    edit(editor, [](Aup& a) { a.mappingSet().assign(NamedSet("Full-featured")); });
    edit(realTime, [](Aup& a) { AllUserParams::build(a.userParams()); });
    sync.sync();
    EXPECT_EQ(leavesOf(sync.editorChanges()), std::set<int>({group::kMappingSet}));
    EXPECT_EQ(leavesOf(sync.realTimeChanges()), std::set<int>({group::kUserParamList}));
    // Where a test locks both sides at once, it takes the real-time record first and the editor
    // second. Keep that order in new tests.
    AupLock hold(realTime, aup_level::kAll);
    AupLock holdEditor(editor, aup_level::kAll);
    // An ASSERT, so that the test stops here instead of reading a name through an empty mapping
    // set.
    ASSERT_FALSE(realTime.mappingSet().empty());
    // The cast is valid only if the synchronised copy keeps the concrete type, NamedSet, that the
    // editor assigned.
    EXPECT_EQ(static_cast<const NamedSet*>(realTime.mappingSet().get())->name, "Full-featured");
    EXPECT_NE(realTime.mappingSet().get(), editor.mappingSet().get());  // its own copy
    EXPECT_EQ(editor.userParams().size(), 35u);
}

// Status figures travel from the real-time side to the editor, whose own status edits are neither
// kept nor reported. The two load words are swapped instead of copied: 4410 and 0.5 go to the
// editor, and the editor's zeros come back, which restarts the count on the real-time side.
TEST_F(SyncFixture, EngineStatusGoesOneWayWithTheLoadWordsExchanged) {
    edit(realTime, [](Aup& a) {
        EngineStatus& s = a.engineStatus();
        s.totalVoices = 3;
        s.loadSamples = 4410;
        s.loadMax = 0.5f;
    });
    edit(editor, [](Aup& a) { a.engineStatus().instrumentName = "ignored"; });
    sync.sync();
    EXPECT_EQ(leavesOf(sync.realTimeChanges()), std::set<int>({group::kStatusFigures}));
    EXPECT_TRUE(sync.editorChanges().isEmpty());
    {
        // The inner block releases both status locks before collect and the next sync() run.
        AupLock hold(realTime, aup_level::kStatus);
        AupLock holdEditor(editor, aup_level::kStatus);
        EXPECT_EQ(editor.engineStatus().totalVoices, 3);
        EXPECT_EQ(editor.engineStatus().loadSamples, 4410);
        EXPECT_EQ(editor.engineStatus().loadMax, 0.5f);
        EXPECT_EQ(editor.engineStatus().instrumentName, "");  // the engine's, not the editor's
        EXPECT_EQ(realTime.engineStatus().loadSamples, 0);    // the editor's words went back
        EXPECT_EQ(realTime.engineStatus().totalVoices, 3);
    }
    // The editor reads and clears its load words between ticks.
    auto collect = [this] {
        // Needed before a tick because of the swap: an uncleared 4410 on the editor side would be
        // handed back to the real-time record as if it had been measured there.
        edit(editor, [](Aup& a) {
            a.engineStatus().loadSamples = 0;
            a.engineStatus().loadMax = 0.0f;
        });
    };
    // New key tables mark 84, which editor refreshes (105) hear; figures alone do not.
    collect();
    edit(realTime, [](Aup& a) { a.engineStatus().noteToKey.assign(128, -1); });
    sync.sync();
    EXPECT_TRUE(sync.realTimeChanges().leaf(group::kStatusKeyData));
    // The wider group contains the key data leaf, so testGroup is true here. After the outputLevel
    // edit below only the figures leaf is set, and the same call has to be false.
    EXPECT_TRUE(sync.realTimeChanges().testGroup(group::kAllButStatusFigures));
    collect();
    edit(realTime, [](Aup& a) { a.engineStatus().outputLevel = 0.25f; });
    sync.sync();
    EXPECT_EQ(leavesOf(sync.realTimeChanges()), std::set<int>({group::kStatusFigures}));
    EXPECT_FALSE(sync.realTimeChanges().testGroup(group::kAllButStatusFigures));
    collect();
    sync.sync();
    EXPECT_TRUE(sync.allChanges().isEmpty());
}

// Once the editor side holds tables of the engine's sizes, a tick with new
// figures and new table values allocates nothing.
TEST_F(SyncFixture, StatusSyncReusesTheEditorSidesStorage) {
    // Builds an edit whose table sizes and name are the same on each call while the values follow
    // the argument. The name is long enough to need heap storage, so reuse of string storage is
    // covered as well as reuse of vectors.
    auto fill = [](float value) {
        return [value](Aup& a) {
            EngineStatus& s = a.engineStatus();
            s.instrumentName = "A grand with a name too long for a short string";
            s.pitchPerKey.assign(88, value);
            s.frequencyPerKey.assign(88, value);
            s.inharmonicityPerKey.assign(88, value);
            s.keyActivity.assign(88, KeyActivity{1, true, false});
            s.noteToKey.assign(128, 3);
            s.loadSamples = 64;
            s.outputLevel = value;
        };
    };
    // This first tick may allocate: it gives the editor side its name and tables.
    edit(realTime, fill(1.0f));
    sync.sync();
    edit(realTime, fill(2.0f));
    // Created after the second edit, so that only allocations made from here on, during sync(),
    // are counted.
    test::AllocationCounter counter;
    sync.sync();
    EXPECT_EQ(counter.allocations(), 0);
    // Shows that the counted tick did carry new tables; an idle tick would also allocate nothing
    // and prove little.
    EXPECT_TRUE(sync.realTimeChanges().leaf(group::kStatusKeyData));
    AupLock hold(editor, aup_level::kStatus);
    EXPECT_EQ(editor.engineStatus().pitchPerKey[87], 2.0f);
    EXPECT_EQ(editor.engineStatus().loadSamples, 64);
}

// A NaN is carried once, then no longer looks like a change: otherwise the
// processor would rebuild the engine and refresh the editor at every tick.
TEST_F(SyncFixture, NanValuesAreCarriedOnce) {
    // NaN compares unequal even to itself, so a plain == between the copies would report these
    // groups at each tick. The values cover a range, a key table, a status figure and, from the
    // editor, a tuning step.
    edit(realTime, [](Aup& a) {
        a.userValues().strikePointRandomRange.low = NAN;           // 25
        a.engineStatus().inharmonicityPerKey.assign(3, NAN);      // 84
        a.engineStatus().outputLevel = NAN;                       // 83
    });
    edit(editor, [](Aup& a) { a.userValues().microtonalTuning.steps[0] = NAN; });  // 3
    sync.sync();
    EXPECT_EQ(leavesOf(sync.allChanges()), std::set<int>({3, 25, 83, 84}));
    sync.sync();
    EXPECT_TRUE(sync.allChanges().isEmpty());
}

// Every user-value group, every engine setting and the preset information,
// changed on one side at a time: that side reports exactly that group and
// the next tick reports nothing.
TEST(ParamSync, EachSideReportsExactlyTheGroupItChanged) {
    // Written out by hand because the fieldCases changes act on user values only. A new entry must
    // write something other than the value a fresh Aup holds, or no group will be reported.
    const std::vector<std::pair<int, std::function<void(Aup&)>>> recordCases = {
        {71, [](Aup& a) { a.engineSettings().requestedEngineRate = 48000; }},
        {72, [](Aup& a) { a.engineSettings().hostOutputChannels = 5; }},
        {73, [](Aup& a) { a.engineSettings().polyphony = 96; }},
        {74, [](Aup& a) { a.engineSettings().hostSampleRate = 96000.0f; }},
        {75, [](Aup& a) { a.engineSettings().cpuOverloadDetection = 0; }},
        {76, [](Aup& a) { a.engineSettings().groupRendering = 0; }},
        {77, [](Aup& a) { a.engineSettings().blockSize = 32; }},
        {78, [](Aup& a) { a.engineSettings().text = "notes"; }},
        {80, [](Aup& a) { a.presetInfo().name = "Renamed"; }},
    };
    std::vector<std::pair<int, std::function<void(Aup&)>>> all;
    // The case is captured by copy, since the stored function is called after this loop and its
    // reference have ended.
    for (const FieldCase& c : fieldCases()) all.emplace_back(c.group, [c](Aup& a) { c.change(a.userValues()); });
    all.insert(all.end(), recordCases.begin(), recordCases.end());
    for (const auto& [g, change] : all) {
        for (const bool onEditor : {true, false}) {
            SCOPED_TRACE(testing::Message() << "group " << g << (onEditor ? " editor" : " real-time"));
            // New records for each case and side, so an earlier change cannot hide or add a group.
            Aup rt, ed;
            ParamSync fresh(&rt);
            fresh.attachEditor(&ed);
            edit(onEditor ? ed : rt, change);
            fresh.sync();
            const std::set<int> expected{g};
            EXPECT_EQ(leavesOf(fresh.editorChanges()), onEditor ? expected : std::set<int>());
            EXPECT_EQ(leavesOf(fresh.realTimeChanges()), onEditor ? std::set<int>() : expected);
            fresh.sync();
            EXPECT_TRUE(fresh.allChanges().isEmpty());
        }
    }
}

// Per-key curves as a loaded instrument has them: a change in the last key
// is reported; a zero of the other sign or a NaN of another payload is the
// same value and is not.
TEST_F(SyncFixture, CurveChangesAreReportedByValueNotByBytes) {
    std::vector<float> keys(88), values(88, 0.0f);
    // Keys run from 21 for index 0 to 108 for index 87.
    for (int k = 0; k < 88; ++k) keys[k] = static_cast<float>(21 + k);
    // Gives the "other NaN" case below a NaN to be compared with.
    values[40] = NAN;
    edit(realTime, [&](Aup& a) { a.userValues().detune.setFloatPoints(keys, values); });  // 4
    sync.sync();
    ASSERT_EQ(leavesOf(sync.realTimeChanges()), std::set<int>({4}));
    // The cases run in order on the same records, each starting from what the previous one left.
    // Key 10 still holds +0.0 when -0.0 is written, and key 40 still holds its NaN when the
    // negated one arrives.
    const struct {
        const char* what;
        int key;
        float value;
        bool reported;
    } cases[] = {
        {"last key", 87, 0.5f, true},
        {"negative zero", 10, -0.0f, false},
        {"other NaN", 40, -std::numeric_limits<float>::quiet_NaN(), false},
        {"first key", 0, 1.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edit(editor, [&](Aup& a) { a.userValues().detune.values.at(c.key) = c.value; });
        sync.sync();
        EXPECT_EQ(leavesOf(sync.editorChanges()), c.reported ? std::set<int>({4}) : std::set<int>());
        // An editor edit must not come back as a real-time change in the same tick.
        EXPECT_TRUE(sync.realTimeChanges().isEmpty());
    }
}

// The lists are merged only after a write: every way of writing them, on
// either side, after ticks that found nothing, is still carried and
// reported once; a write that changes nothing reports nothing.
TEST(ParamSync, ListWritesAfterQuietTicksAreCarried) {
    ParamTableHolder table;
    const struct {
        const char* what;
        int group;  // -1: nothing to report
        bool editorSide;
        std::function<void(Aup& rt, Aup& ed)> write;
    } cases[] = {
        {"real-time parameter list", group::kUserParamList, false,
         [](Aup& rt, Aup&) { edit(rt, [](Aup& a) { AllUserParams::build(a.userParams()); }); }},
        {"editor parameter list", group::kUserParamList, true,
         [](Aup&, Aup& ed) { edit(ed, [](Aup& a) { AllUserParams::build(a.userParams()); }); }},
        {"real-time mapping set", group::kMappingSet, false,
         [](Aup& rt, Aup&) { edit(rt, [](Aup& a) { a.mappingSet().assign(NamedSet("Live")); }); }},
        {"editor mapping set", group::kMappingSet, true,
         [](Aup&, Aup& ed) { edit(ed, [](Aup& a) { a.mappingSet().assign(NamedSet("Edited")); }); }},
        {"copy into the real-time record", group::kMappingSet, false,
         [](Aup& rt, Aup&) {
             // This case reaches the real-time record through copyLevelsFrom instead of edit, so a
             // write by that route has to be noticed too.
             Aup source;
             edit(source, [](Aup& a) { a.mappingSet().assign(NamedSet("Copied")); });
             Aup::copyLevelsFrom(rt, source, aup_level::kLists);
         }},
        {"written without a change", -1, true, [](Aup&, Aup& ed) { edit(ed, [](Aup& a) { a.mappingSet() = {}; }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Aup rt, ed;
        ParamSync sync(&rt);
        sync.attachEditor(&ed);
        // Quiet ticks come first so that the write arrives when the lists have already been found
        // unchanged several times.
        for (int tick = 0; tick < 3; ++tick) {
            sync.sync();
            EXPECT_TRUE(sync.allChanges().isEmpty());
        }
        c.write(rt, ed);
        sync.sync();
        // A negative group stands for an empty report on both sides.
        const std::set<int> expected = c.group < 0 ? std::set<int>() : std::set<int>{c.group};
        EXPECT_EQ(leavesOf(sync.editorChanges()), c.editorSide ? expected : std::set<int>());
        EXPECT_EQ(leavesOf(sync.realTimeChanges()), c.editorSide ? std::set<int>() : expected);
        sync.sync();
        EXPECT_TRUE(sync.allChanges().isEmpty());
        // Only the lists are compared, so their level is enough. All three locks stay held through
        // both comparisons.
        AupLock a(rt, aup_level::kLists), b(ed, aup_level::kLists), l(sync.lastSynchronised(), aup_level::kLists);
        EXPECT_TRUE(rt.mappingSet() == ed.mappingSet() && ed.mappingSet() == sync.lastSynchronised().mappingSet());
        EXPECT_TRUE(rt.userParams() == ed.userParams() &&
                    ed.userParams() == sync.lastSynchronised().userParams());
    }
}

// Without an editor a tick has nothing to merge with: the volume written on the real-time side is
// not reported, and editor() stays null.
TEST(ParamSync, NothingHappensBeforeAnEditorIsAttached) {
    Aup realTime;
    ParamSync sync(&realTime);
    edit(realTime, [](Aup& a) { a.userValues().volume = 1.0f; });
    sync.sync();
    EXPECT_TRUE(sync.allChanges().isEmpty());
    EXPECT_EQ(sync.editor(), nullptr);
}

TEST(ParamSyncDeathTest, SecondAttachIsFatal) {
    Aup realTime, editor, other;
    ParamSync sync(&realTime);
    sync.attachEditor(&editor);
    // The statement runs in a child process, so the parent's sync keeps its first editor. The
    // expected text includes the position of the assertion and must be updated when that moves.
    EXPECT_DEATH(sync.attachEditor(&other), "param_sync:39: failed assertion");
}
