// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/midi_input_signal.h"

#include <gtest/gtest.h>

#include <vector>

namespace qndl {
namespace {

// Feeds raw bytes to an input signal and records, for each slot, the decoded messages and their
// offsets in order of arrival. One call can emit none, one or several messages.
struct Slot : sigslot::HasSlots {
    void onMessage(const MidiMsg& msg, unsigned offset) {
        messages.push_back(msg);
        offsets.push_back(offset);
    }
    std::vector<MidiMsg> messages;
    std::vector<unsigned> offsets;
};

TEST(MidiInputSignal, EmitsEveryDecodedMessageToEverySlotWithTheOffset) {
    MidiInputSignal signal;
    Slot first;
    Slot second;
    signal.connect(&first, &Slot::onMessage);
    signal.connect(&second, &Slot::onMessage);
    signal.connect(&first, &Slot::onMessage);  // already connected: nothing added

    const uint8_t note[] = {0x91, 0x40, 0x50};
    signal.emitRawMessage(note, sizeof note, 17);
    // This single system exclusive message retunes keys 0x3C and 0x3D, so it decodes into two
    // messages that share offset 99. A doubled connection would have given the first slot six
    // messages instead of three.
    const uint8_t tuning[] = {0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00, 0x02,
                              0x3C, 0x3C, 0x00, 0x00, 0x3D, 0x3D, 0x00, 0x00, 0xF7};
    signal.emitRawMessage(tuning, sizeof tuning, 99);

    for (const Slot* slot : {&first, &second}) {
        ASSERT_EQ(slot->messages.size(), 3u);
        EXPECT_EQ(slot->messages[0], MidiMsg(MidiMsg::NoteOn, 64, 80, 7, 1));
        EXPECT_EQ(slot->messages[1].number, 60);
        EXPECT_EQ(slot->messages[2].number, 61);
        EXPECT_EQ(slot->offsets, (std::vector<unsigned>{17, 99, 99}));
    }
}

TEST(MidiInputSignal, IgnoredEventsEmitNothing) {
    MidiInputSignal signal;
    Slot slot;
    signal.connect(&slot, &Slot::onMessage);
    const uint8_t clock[] = {0xF8};
    signal.emitRawMessage(clock, sizeof clock, 0);
    signal.emitRawMessage(nullptr, 0, 0);
    EXPECT_TRUE(slot.messages.empty());
    // The decoder does note the clock byte's status, and the empty call after it leaves that
    // status unchanged.
    EXPECT_EQ(signal.decoder().lastStatus(), 0xF8);
}

}  // namespace
}  // namespace qndl
