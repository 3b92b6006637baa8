// SPDX-License-Identifier: GPL-3.0-or-later
// The latest MIDI events (the last 100) and the CPU-load ring.
#include "editor/latest_midi_events.h"
#include "params/sync/all_user_params_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace qndl {
namespace {

// Events numbered from `first`, the number carried as the arrival time.
std::vector<TimedMidiMsg> batch(int first, int count) {
    std::vector<TimedMidiMsg> events;
    for (int i = 0; i < count; ++i)
        events.push_back({MidiMsg(MidiMsg::NoteOn, 60, 100, 0, 0), static_cast<double>(first + i)});
    return events;
}

TEST(LatestMidiEventsTest, KeepsTheLastHundredOrAWholeLargerBatch) {
    struct Step {
        int count;
        std::size_t size;  // after the batch
        double oldest;     // time of the first event then
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"60 then 50: the 10 oldest go", {{60, 60, 0}, {50, 100, 10}}},
        {"150 replace everything", {{60, 60, 0}, {150, 150, 60}}},
        {"after 150, one more keeps the newest 99", {{150, 150, 0}, {1, 100, 51}}},
        {"exactly 100 fill the list", {{40, 40, 0}, {100, 100, 40}}},
        {"an empty batch changes nothing", {{30, 30, 0}, {0, 30, 0}}},
    };
    for (const Case& c : cases) {
        LatestMidiEvents latest;
        int next = 0;
        for (const Step& s : c.steps) {
            latest.add(batch(next, s.count));
            next += s.count;
            ASSERT_EQ(latest.events().size(), s.size) << c.what;
            if (s.size == 0) continue;
            EXPECT_EQ(latest.events().front().time, s.oldest) << c.what;
            EXPECT_EQ(latest.events().back().time, next - 1) << c.what;  // the batch last, in its order
        }
    }
}

TEST(CpuLoadHistoryTest, OneSlotPerNewerTimeStampWithTheExtremesSinceTheLast) {
    CpuLoadHistory history;
    history.fold(4, 0.0, 0.2f, 0.4f);  // the clock did not advance: accumulates
    history.fold(2, 0.0, 0.1f, 0.3f);
    EXPECT_EQ(history.writeIndex(), 0);
    EXPECT_EQ(history.samplesInSlot(), 6);
    history.fold(3, 0.01, 0.15f, 0.6f);
    EXPECT_EQ(history.writeIndex(), 1);
    EXPECT_FLOAT_EQ(history.minima()[0], 0.1f);
    EXPECT_FLOAT_EQ(history.maxima()[0], 0.6f);
    EXPECT_EQ(history.samplesInSlot(), 0);

    history.fold(0, 0.02, 0.9f, 0.9f);  // no measurements: a slot of zeros, the figures ignored
    EXPECT_EQ(history.writeIndex(), 2);
    EXPECT_EQ(history.minima()[1], 0.0f);
    EXPECT_EQ(history.maxima()[1], 0.0f);

    history.fold(1, 0.01, 0.5f, 0.5f);  // an older stamp only accumulates ...
    history.fold(1, 0.015, 0.7f, 0.8f);  // ... and is newer than the one before it
    EXPECT_EQ(history.writeIndex(), 3);
    EXPECT_FLOAT_EQ(history.minima()[2], 0.5f);
    EXPECT_FLOAT_EQ(history.maxima()[2], 0.8f);

    double t = 1.0;
    for (int i = 3; i < CpuLoadHistory::kSlots; ++i) history.fold(1, t += 0.01, 0.3f, 0.35f);
    EXPECT_EQ(history.writeIndex(), 0);  // wrapped
    history.fold(1, t += 0.01, 0.05f, 0.95f);
    EXPECT_EQ(history.writeIndex(), 1);
    EXPECT_FLOAT_EQ(history.maxima()[0], 0.95f);  // the oldest overwritten
    EXPECT_FLOAT_EQ(history.maxima()[1], 0.0f);   // the next oldest still there
}

TEST(CpuLoadHistoryTest, CollectReadsAndClearsTheEditorSideFigures) {
    Aup aup;
    {
        AupLock lock(aup, aup_level::kStatus);
        EngineStatus& s = aup.engineStatus();
        s.loadSamples = 5;
        s.engineClock = 2.5;
        s.loadMin = 0.25f;
        s.loadMax = 0.75f;
    }
    CpuLoadHistory history;
    history.collect(aup);
    EXPECT_EQ(history.writeIndex(), 1);
    EXPECT_FLOAT_EQ(history.minima()[0], 0.25f);
    EXPECT_FLOAT_EQ(history.maxima()[0], 0.75f);
    AupLock lock(aup, aup_level::kStatus);
    EXPECT_EQ(aup.engineStatus().loadSamples, 0);
    EXPECT_EQ(aup.engineStatus().loadMin, 0.0f);
    EXPECT_EQ(aup.engineStatus().loadMax, 0.0f);
    EXPECT_EQ(aup.engineStatus().engineClock, 2.5);  // the clock is the engine's
}

}  // namespace
}  // namespace qndl
