// SPDX-License-Identifier: GPL-3.0-or-later
// The speed measurements' pieces as kept in tests/data: the very bytes
// demo_midi writes, and each as busy as its measurement needs (notes a
// second, keys held at once, pedalling, range and loudness), with no key
// struck while it is still held.
#include "tools/demo_midi/test_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace qndl {
namespace {

// Holds the generated pieces to their kept copies and to limits on how busy they are. written()
// composes a named piece and serialises it in memory; one test compares those bytes with the file
// on disk, the other reads them back as MIDI. measure() then walks the piano track once and
// gathers a PieceFigures, whose lowest and highest values start at the opposite end of their range
// so that the first note replaces them.
struct PieceFigures {
    double seconds = 0.0;
    int notes = 0, lowest = 127, highest = 0, softest = 127, loudest = 0;
    int mostKeysDown = 0, sustainPresses = 0, restruckWhileHeld = 0;
    // Stays at 1e9 when no key is struck twice, so such a piece fails an upper limit instead of
    // slipping under it.
    double shortestRestrike = 1e9;  // seconds between two strikes of one key
};

// Works on a copy, since the conversion to seconds rewrites the timestamps in place. Notes and
// pedal are read from the track at index 1 only, so the file must have at least two tracks.
PieceFigures measure(const juce::MidiFile& read) {
    juce::MidiFile file = read;
    file.convertTimestampTicksToSeconds();
    PieceFigures f;
    f.seconds = file.getLastTimestamp();
    std::map<int, double> lastStrike;
    int down = 0;
    bool held[128] = {};
    const juce::MidiMessageSequence& piano = *file.getTrack(1);
    for (const juce::MidiMessageSequence::MidiEventHolder* event : piano) {
        const juce::MidiMessage& m = event->message;
        // JUCE treats a note-on with velocity 0 as a note-off here, so it releases the key and
        // stays out of the velocity extremes.
        if (m.isNoteOn()) {
            const int key = m.getNoteNumber();
            ++f.notes;
            f.lowest = std::min(f.lowest, key);
            f.highest = std::max(f.highest, key);
            f.softest = std::min(f.softest, static_cast<int>(m.getVelocity()));
            f.loudest = std::max(f.loudest, static_cast<int>(m.getVelocity()));
            if (held[key]) ++f.restruckWhileHeld;
            held[key] = true;
            f.mostKeysDown = std::max(f.mostKeysDown, ++down);
            // Measured from strike to strike, not from the release. The lookup with count comes
            // first because operator[] would add a missing key with time 0.
            if (lastStrike.count(key)) f.shortestRestrike = std::min(f.shortestRestrike, m.getTimeStamp() - lastStrike[key]);
            lastStrike[key] = m.getTimeStamp();
        } else if (m.isNoteOff()) {
            // A note-off for a key that is already up leaves the count alone, so it cannot fall
            // below zero.
            if (held[m.getNoteNumber()]) --down;
            held[m.getNoteNumber()] = false;
        } else if (m.isControllerOfType(64) && m.getControllerValue() >= 64) {
            ++f.sustainPresses;
        }
    }
    return f;
}

// Failures are recorded with EXPECT because the fatal ASSERT forms need a function that returns
// void. The 1 passed to writeTo asks for a type 1 MIDI file.
juce::MemoryBlock written(const std::string& name) {
    DemoScore score;
    EXPECT_TRUE(makeTestPiece(name, score));
    juce::MemoryOutputStream bytes;
    EXPECT_TRUE(demoMidiFile(score).writeTo(bytes, 1));
    return bytes.getMemoryBlock();
}

TEST(TestPiecesTest, TheKeptFilesAreTheWrittenOnes) {
    for (const std::string& name : testPieceNames()) {
        SCOPED_TRACE(name);
        juce::MemoryBlock kept;
        ASSERT_TRUE(juce::File(juce::String::fromUTF8(LUMO_TESTS_DATA_DIR))
                        .getChildFile(juce::String("speed_") + name + ".mid")
                        .loadFileAsData(kept));
        EXPECT_TRUE(kept == written(name));
    }
    DemoScore unused;
    EXPECT_FALSE(makeTestPiece("demo", unused));
}

TEST(TestPiecesTest, EachPieceIsAsBusyAsItsMeasurementNeeds) {
    struct Row {
        const char* name;
        double fewestPerSecond, mostPerSecond;
        int mostKeysDown;  // at most
        int softest, loudest;  // velocities within
        bool pedalled;
    };
    // A limit of 127 keys, or velocities 1 to 127, leaves that figure practically open; only
    // counterpoint is held to four keys at once.
    const Row rows[] = {
        {"counterpoint", 10.0, 12.0, 4, 64, 96, false},
        {"pedalled", 15.0, 25.0, 127, 1, 127, true},
        {"repeated", 20.0, 60.0, 127, 100, 127, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The true makes the stream keep its own copy, since the block from written() is a
        // temporary that is gone after this statement.
        juce::MemoryInputStream in(written(row.name), true);
        juce::MidiFile file;
        int type = -1;
        ASSERT_TRUE(file.readFrom(in, true, &type));
        EXPECT_EQ(type, 1);
        const PieceFigures f = measure(file);
        EXPECT_GT(f.seconds, 40.0);
        EXPECT_LT(f.seconds, 70.0);
        const double perSecond = f.notes / f.seconds;
        std::printf("%-12s %5.1f s, %4d notes (%4.1f a second), at most %3d keys down, velocities %d-%d\n", row.name,
                    f.seconds, f.notes, perSecond, f.mostKeysDown, f.softest, f.loudest);
        EXPECT_GE(perSecond, row.fewestPerSecond);
        EXPECT_LE(perSecond, row.mostPerSecond);
        EXPECT_LE(f.mostKeysDown, row.mostKeysDown);
        EXPECT_GE(f.softest, row.softest);
        EXPECT_LE(f.loudest, row.loudest);
        EXPECT_EQ(f.sustainPresses > 0, row.pedalled);
        EXPECT_EQ(f.restruckWhileHeld, 0);
    }
    juce::MemoryInputStream pedalledIn(written("pedalled"), true);
    juce::MidiFile pedalled;
    ASSERT_TRUE(pedalled.readFrom(pedalledIn));
    const PieceFigures p = measure(pedalled);
    EXPECT_EQ(p.lowest, 21);
    EXPECT_EQ(p.highest, 108);
    EXPECT_GE(p.sustainPresses, 20);  // one a bar
    EXPECT_GE(p.loudest - p.softest, 60);

    juce::MemoryInputStream repeatedIn(written("repeated"), true);
    juce::MidiFile repeated;
    ASSERT_TRUE(repeated.readFrom(repeatedIn));
    // One such note lasts 60 / 132 / 4, about 0.114 s, just inside the limit.
    EXPECT_LT(measure(repeated).shortestRestrike, 0.12);  // sixteenths at 132 a minute
}

}  // namespace
}  // namespace qndl
