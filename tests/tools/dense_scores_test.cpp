// SPDX-License-Identifier: GPL-3.0-or-later
// The dense pieces of the tests' data: the files in tests/data hold what
// demo_midi writes today, and each piece is as busy as it promises (notes a
// second, pedal changes, range, every note released).
#include "tests/support/test_data.h"
#include "tools/demo_midi/dense_scores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace qndl {
namespace {

// Compares each stored MIDI file with a fresh run of its score function, then reads the stored
// bytes back and measures the music in them. A row holds the file, the function that makes its
// score and the limits it must meet. The byte comparison catches a stale file, and the
// measurements catch a score that has itself become too thin, too short or too long.
struct DensePiece {
    const char* file;
    std::function<DemoScore()> make;
    double minSeconds, maxSeconds;
    double minNotesPerSecond;
    int minSustainPresses, maxSustainPresses;
};

TEST(DenseScoresTest, TheTestsDataFilesHoldThePiecesAsWritten) {
    const DensePiece pieces[] = {
        {test::kDensePedalledSong, makePedalledSongScore, 40.0, 55.0, 12.0, 38, 41},
        {test::kFourVoiceFugue, makeFugueScore, 55.0, 75.0, 8.0, 3, 3},
    };
    for (const DensePiece& piece : pieces) {
        SCOPED_TRACE(piece.file);
        const juce::File stored(juce::String::fromUTF8(test::testsDataFile(piece.file).c_str()));
        juce::MemoryBlock bytes;
        ASSERT_TRUE(stored.loadFileAsData(bytes));
        juce::MemoryOutputStream again;
        ASSERT_TRUE(demoMidiFile(piece.make()).writeTo(again, 1));
        EXPECT_TRUE(bytes == again.getMemoryBlock()) << "rewrite it with demo_midi --piece";

        // The stream reads the block in place without a copy, so bytes must outlive it.
        juce::MemoryInputStream in(bytes, false);
        juce::MidiFile file;
        // The flag pairs note-ons with their note-offs; without it every note would count as
        // unmatched below.
        ASSERT_TRUE(file.readFrom(in, true));
        // Times are in ticks until this call, and the limits are in seconds.
        file.convertTimestampTicksToSeconds();
        const double seconds = file.getLastTimestamp();
        EXPECT_GT(seconds, piece.minSeconds);
        EXPECT_LT(seconds, piece.maxSeconds);
        int notes = 0, unmatched = 0, lowest = 127, highest = 0, presses = 0, lifts = 0;
        for (const juce::MidiMessageSequence::MidiEventHolder* event : *file.getTrack(1)) {
            const juce::MidiMessage& m = event->message;
            if (m.isNoteOn()) {
                ++notes;
                lowest = std::min(lowest, m.getNoteNumber());
                highest = std::max(highest, m.getNoteNumber());
                // A note that ends at or before its own start counts as unmatched too.
                if (event->noteOffObject == nullptr ||
                    event->noteOffObject->message.getTimeStamp() <= m.getTimeStamp())
                    ++unmatched;
            } else if (m.isControllerOfType(64)) {
                (m.getControllerValue() == 0 ? lifts : presses) += 1;
            }
        }
        EXPECT_GT(notes / seconds, piece.minNotesPerSecond);
        EXPECT_EQ(unmatched, 0);
        EXPECT_GE(lowest, 21);
        EXPECT_LE(highest, 108);
        EXPECT_GT(highest - lowest, 48);
        EXPECT_GE(presses, piece.minSustainPresses);
        EXPECT_LE(presses, piece.maxSustainPresses);
        EXPECT_EQ(lifts, presses);  // the last press lifted at the end
    }
}

}  // namespace
}  // namespace qndl
