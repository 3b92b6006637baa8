// SPDX-License-Identifier: GPL-3.0-or-later
// The demo performance as the build wrote it, read back with JUCE's own
// MIDI file reader: a type-1 file of about a minute over the whole
// keyboard, pianissimo to fortissimo, with sustain and soft pedalling and
// every key released; and the same bytes at every build.
#include "tools/demo_midi/demo_score.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qndl {
namespace {

TEST(DemoMidiTest, TheBuiltDemoCoversTheKeyboardTheDynamicsAndThePedals) {
    juce::FileInputStream in(juce::File(juce::String::fromUTF8(LUMO_DEMO_MIDI)));
    ASSERT_TRUE(in.openedOk());
    juce::MidiFile file;
    int type = -1;
    ASSERT_TRUE(file.readFrom(in, true, &type));
    EXPECT_EQ(type, 1);
    ASSERT_EQ(file.getNumTracks(), 2);
    file.convertTimestampTicksToSeconds();
    const double seconds = file.getLastTimestamp();
    EXPECT_GT(seconds, 55.0);
    EXPECT_LT(seconds, 70.0);

    int lowest = 127, highest = 0, softest = 127, loudest = 0, notes = 0;
    int sustainDown = 0, sustainUp = 0, halfPedal = 0, soft = 0, unmatched = 0;
    const juce::MidiMessageSequence& piano = *file.getTrack(1);
    for (const juce::MidiMessageSequence::MidiEventHolder* event : piano) {
        const juce::MidiMessage& m = event->message;
        if (m.isNoteOn()) {
            ++notes;
            lowest = std::min(lowest, m.getNoteNumber());
            highest = std::max(highest, m.getNoteNumber());
            softest = std::min(softest, static_cast<int>(m.getVelocity()));
            loudest = std::max(loudest, static_cast<int>(m.getVelocity()));
            if (event->noteOffObject == nullptr || event->noteOffObject->message.getTimeStamp() <= m.getTimeStamp())
                ++unmatched;
        } else if (m.isControllerOfType(64)) {
            const int v = m.getControllerValue();
            (v == 0 ? sustainUp : v == 127 ? sustainDown : halfPedal) += 1;
        } else if (m.isControllerOfType(67)) {
            ++soft;
        }
    }
    EXPECT_EQ(lowest, 21);
    EXPECT_EQ(highest, 108);
    EXPECT_LE(softest, 35);
    EXPECT_GE(loudest, 115);
    EXPECT_GT(notes, 200);
    EXPECT_EQ(unmatched, 0);
    EXPECT_GE(sustainDown, 15);
    EXPECT_EQ(sustainUp, sustainDown + halfPedal);  // every press lifted, the last at the end
    EXPECT_GT(halfPedal, 0);
    EXPECT_EQ(soft, 2);

    juce::MemoryOutputStream again;
    ASSERT_TRUE(demoMidiFile(makeDemoScore()).writeTo(again, 1));
    EXPECT_EQ(juce::File(juce::String::fromUTF8(LUMO_DEMO_MIDI)).getSize(),
              static_cast<juce::int64>(again.getDataSize()));
    juce::MemoryBlock built;
    juce::File(juce::String::fromUTF8(LUMO_DEMO_MIDI)).loadFileAsData(built);
    EXPECT_TRUE(built == again.getMemoryBlock());
}

}  // namespace
}  // namespace qndl
