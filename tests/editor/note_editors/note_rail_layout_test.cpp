// SPDX-License-Identifier: GPL-3.0-or-later
// The note rail: piano widths, the outer keys of 88, widening, the rail
// without key data, equal cells and the change report.
#include "editor/note_editors/note_rail_layout.h"
#include "params/engine/engine_status.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Builds synthetic engine statuses and checks the key rectangles that RailLayout::update derives
// from them for a given width. The helper keys supplies the notes, the octave division and the
// index of the reference key, while rail supplies the nominal width, margins and minimum cell.
// Each test calls update first and then reads the keys and sizes it left in the layout; its return
// value tells whether anything changed.
EngineStatus keys(int count, float firstNote, int perOctave, int reference) {
    EngineStatus status;
    for (int i = 0; i < count; ++i) {
        // With 12 to the octave the notes lie a semitone apart; with 19 the step is 12 / 19, about
        // 0.63 of a semitone.
        status.pitchPerKey.push_back(firstNote + static_cast<float>(i) * 12.0f / static_cast<float>(perOctave));
        status.frequencyPerKey.push_back(440.0f);
        status.inharmonicityPerKey.push_back(0.0001f);
    }
    status.scaleSize = perOctave;
    status.notesBelowBase = reference;
    return status;
}

RailLayout rail(int nominal, int minimum = 6) {
    RailLayout layout;
    layout.nominalWidth = nominal;
    layout.leftMargin = layout.rightMargin = 1;
    layout.minimumKeyWidth = minimum;
    return layout;
}

// Both ends belong to the key, so a key from 1 to 7 is 7 wide.
int width(const RailKey& key) { return key.x1 - key.x0 + 1; }

TEST(RailLayout, PianoOctavesAndTheOuterKeysOf88) {
    RailLayout layout = rail(600);
    EXPECT_TRUE(layout.update(keys(88, 21, 12, 39), 600));
    ASSERT_EQ(layout.keys.size(), 88u);
    // The twelve widths add up to 77, the distance between octaves checked below. Index 39 is the
    // reference key, note 21 + 39 = 60.
    const int octave[12] = {7, 6, 7, 6, 7, 7, 6, 6, 6, 6, 6, 7};
    for (int pc = 0; pc < 12; ++pc) EXPECT_EQ(width(layout.keys[static_cast<size_t>(39 + pc)]), octave[pc]) << pc;
    EXPECT_EQ(layout.keys[39 + 12].x0 - layout.keys[39].x0, 77);
    // By the octave pattern, keys 0 and 1 would be 6 wide; at the edge they get 7. The total is 3
    // * 7 + 7 * 77 + 7 = 567.
    for (const int index : {0, 1, 2, 87}) EXPECT_EQ(width(layout.keys[static_cast<size_t>(index)]), 7) << index;
    EXPECT_EQ(layout.keys[0].x0, 1);
    EXPECT_EQ(layout.keys.back().x1, 567);  // 567 columns: 569 with both margins
    EXPECT_TRUE(layout.keys[40].black);
    EXPECT_EQ(layout.keys[40].pitchClass, 1);
    // Key 0 lies 39 below the reference, and -39 / 12 is rounded down to -4, not toward zero to
    // -3.
    EXPECT_EQ(layout.keys[0].octave, -4);
    EXPECT_EQ(layout.railHeight, 8);
    EXPECT_EQ(layout.keyWidth, 8);
}

TEST(RailLayout, WideningByWholePixelsPerKey) {
    struct Case {
        int available, widening;
    };
    // The spare width is divided by 88 and rounded down: 87 gives 0, 88 gives 1, 181 gives 2. A
    // width below the nominal 600 does not narrow the keys.
    for (const Case& c : {Case{600 + 87, 0}, Case{600 + 88, 1}, Case{600 + 2 * 88 + 5, 2}, Case{500, 0}}) {
        RailLayout layout = rail(600);
        layout.update(keys(88, 21, 12, 39), c.available);
        EXPECT_EQ(layout.railHeight, 8 + c.widening) << c.available;
        EXPECT_EQ(layout.keyWidth, 8 + c.widening) << c.available;
        EXPECT_EQ(width(layout.keys[39]), 7 + c.widening) << c.available;
    }
}

TEST(RailLayout, WithoutKeyDataCountsTwelveFromSixty) {
    RailLayout layout = rail(600);
    EngineStatus status = keys(5, 58, 12, 0);
    // A scale size of zero stands for absent key data, so the reference index 0 given above is
    // ignored as well.
    status.scaleSize = 0;
    layout.update(status, 600);
    EXPECT_EQ(layout.referenceKey, 60);
    EXPECT_EQ(layout.keysPerOctave, 12);
    // Losing the keys counts as a change, and the old rectangles must not remain.
    EXPECT_TRUE(layout.update(EngineStatus{}, 600));
    EXPECT_TRUE(layout.keys.empty());
}

TEST(RailLayout, EqualCellsShrinkToTheMinimumAndMayOverflow) {
    struct Case {
        int count, available, minimum, cell;
    };
    // 600 / 38 gives 15 and 600 / 76 gives 7. For 190 keys the quotient is 3, which the minimum
    // lifts to 6, so the keys need 1140 columns and overflow; a minimum of 1 lets the 3 stand. Ten
    // keys in 1200 stop at 30.
    for (const Case& c : {Case{19 * 2, 600, 6, 15}, Case{19 * 5, 600, 6, 6}, Case{19 * 4, 600, 6, 7},
                          Case{19 * 10, 600, 6, 6}, Case{19 * 10, 600, 1, 3}, Case{10, 1200, 6, 30}}) {
        RailLayout layout = rail(600, c.minimum);
        layout.update(keys(c.count, 21, 19, 0), c.available);
        EXPECT_EQ(layout.keyWidth, c.cell) << c.count << " " << c.available;
        EXPECT_EQ(width(layout.keys.back()), c.cell);
        EXPECT_EQ(layout.keys.back().x0, 1 + (c.count - 1) * c.cell);
        EXPECT_FALSE(layout.keys[1].black);
        EXPECT_EQ(layout.railHeight, c.available == 600 ? 8 : c.cell);
    }
}

TEST(RailLayout, ReportsOnlyChanges) {
    RailLayout layout = rail(600);
    const EngineStatus status = keys(88, 21, 12, 39);
    EXPECT_TRUE(layout.update(status, 600));
    EXPECT_FALSE(layout.update(status, 600));
    // One more pixel moves no key, since 1 / 88 rounds down to 0, yet the new width is reported.
    EXPECT_TRUE(layout.update(status, 601));
    EngineStatus detuned = status;
    detuned.inharmonicityPerKey[10] = 0.0002f;
    EXPECT_TRUE(layout.update(detuned, 601));
    EXPECT_FALSE(layout.update(detuned, 601));
}

}  // namespace
}  // namespace qndl
