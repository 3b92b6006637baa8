// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/midi_blackboard.h"

#include "tests/support/allocation_counter.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Checks the bounded store that collects MIDI messages between ticks: record() accepts messages up
// to a fixed room and counts the rest as dropped, and take() hands over what was kept and empties
// the store.
MidiMsg note(int i) { return MidiMsg(MidiMsg::NoteOn, i % 128, 1 + i % 127, 7, 0); }

TEST(RtBlackboardTest, KeepsTheFirst1024OfATickWithoutAllocating) {
    RtBlackboard board;
    int kept = 0;
    {
        test::AllocationCounter counter;
        for (int i = 0; i < 2000; ++i) kept += board.record(note(i), i * 0.001) ? 1 : 0;
        EXPECT_EQ(counter.allocations(), 0);
    }
    EXPECT_EQ(kept, 1024);
    // Of 2000 messages 1024 fit, which leaves 2000 - 1024 = 976.
    EXPECT_EQ(board.dropped(), 976u);

    const std::vector<TimedMidiMsg>& received = board.take();
    ASSERT_EQ(received.size(), 1024u);
    // First, middle and last kept: the last is note(1023), key 127 with velocity 8 at 1.023 s, so
    // the overflow replaced nothing.
    for (int i : {0, 511, 1023}) {
        EXPECT_EQ(received[static_cast<size_t>(i)].message, note(i));
        EXPECT_DOUBLE_EQ(received[static_cast<size_t>(i)].time, i * 0.001);
    }

    // The next tick starts empty and has its full room again, still
    // without allocating.
    {
        test::AllocationCounter counter;
        for (int i = 0; i < 1024; ++i) EXPECT_TRUE(board.record(note(i), 0.0));
        EXPECT_EQ(counter.allocations(), 0);
    }
    EXPECT_EQ(board.take().size(), 1024u);
    EXPECT_TRUE(board.take().empty());
}

}  // namespace
}  // namespace qndl
