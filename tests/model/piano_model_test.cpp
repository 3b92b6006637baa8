// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/piano_model.h"

#include "tests/support/synthetic_instrument.h"

#include <gtest/gtest.h>

#include <set>

namespace qndl {
namespace {

// Takes one stamp during static initialisation, before the tests run, so no model built here can
// hold the first stamp handed out. The value itself is not read.
[[maybe_unused]] const ModelStamp kFirstStampTaken = nextModelStamp();

TEST(PianoModel, FreshModelHasNoNotesAndStampedInharmonicityTables) {
    PianoModel model;
    EXPECT_TRUE(model.notes.empty());
    EXPECT_EQ(model.instrumentCode, -1);
    EXPECT_TRUE(model.instrumentName.empty());
    EXPECT_EQ(model.inharmonicityTables.stamp(), 0u);
    ASSERT_EQ(model.inharmonicityTables.inharmonicityCents.size(), 128u);
    // Every one of the 384 values has a stamp of its own, in note order.
    std::set<ModelStamp> stamps;
    bool first = true;
    ModelStamp previous = 0;
    // Keys form the outer loop and tables the inner one, so the expected stamp order is the three
    // values of key 0, then those of key 1, up to 128 x 3 = 384.
    for (int key = 0; key < kModelKeyCount; ++key) {
        for (const auto* table :
             {&model.inharmonicityTables.inharmonicityCents, &model.inharmonicityTables.inharmonicityCoefficient,
              &model.inharmonicityTables.inharmonicityTable}) {
            const StampedFloat& v = (*table)[key];
            EXPECT_EQ(v.value(), 0.0f);
            // The first value has no predecessor to be compared with, so the strict rise is
            // checked from the second one on.
            if (!first) {
                EXPECT_GT(v.stamp(), previous);
            }
            first = false;
            previous = v.stamp();
            stamps.insert(v.stamp());
        }
    }
    EXPECT_EQ(stamps.size(), 384u);
    // A fresh part is out of date against its inputs.
    EXPECT_TRUE(model.inharmonicityTables.needsUpdateFrom(model.inharmonicityTables.inharmonicityCents[0]));
}

TEST(PianoModel, TuningPartStartsWithTemperamentTablesAndNoStamps) {
    PianoModel model;
    const FrequencesInharmonicite& t = model.tuning;
    EXPECT_EQ(t.referenceFrequency.stamp(), 0u);
    // Dimension -1 is the state of a curve that has not been set yet.
    EXPECT_EQ(t.detune.value().dimension, -1);
    EXPECT_TRUE(t.fittedFrequencies.empty());
    // A table leaves out the root and ends with the octave: index 0 is the first semitone, index
    // 11 the twelfth at 1200 cents.
    for (const std::vector<float>& table : t.temperamentTables) {
        ASSERT_EQ(table.size(), 12u);
        EXPECT_FLOAT_EQ(table[11], 1200.0f);
    }
    EXPECT_FLOAT_EQ(t.temperamentTables[0][0], 100.0f);  // equal temperament
}

TEST(PianoModel, DefaultNoteIsUnplacedAndEmpty) {
    NoteModel note;
    // Index 0 belongs to the first note of a list, so an unplaced note needs -1.
    EXPECT_EQ(note.index, -1);
    EXPECT_EQ(note.key, -1);
    EXPECT_EQ(note.frequency.stamp(), 0u);
    EXPECT_EQ(note.bridge.phaseCurve.value().dimension, -1);
    EXPECT_TRUE(note.modes.frequencies.empty());
    EXPECT_EQ(note.attackSamples[0], nullptr);
    EXPECT_EQ(note.attackSamples[1], nullptr);
    EXPECT_EQ(note.sharedParams, nullptr);
    // Notes are copyable so that the note list can be resized.
    std::vector<NoteModel> notes(3);
    notes[1].frequency.set(440.0f);
    // Growing from 3 to 10 normally moves the notes to new storage, and the frequency has to
    // survive that.
    notes.resize(10);
    EXPECT_EQ(notes[1].frequency.value(), 440.0f);
}

TEST(PianoModel, ModeMatrixIsRowPerString) {
    ModeMatrix m;
    m.resize(3, 5);
    m.at(2, 4) = 7.0f;
    EXPECT_EQ(m.values.size(), 15u);
    // The last cell of 3 rows by 5 columns must be the last of 15 values: 2 x 5 + 4 = 14.
    EXPECT_EQ(m.values[14], 7.0f);
}

TEST(PianoModel, FirstBuildFillsEveryInstrumentPart) {
    test::SyntheticInstrument piano;
    PianoModel model;
    // The order matters: tuning creates the note list, and the profiles are then computed for a
    // model that already has its notes.
    model.inharmonicityTables.update(piano.param);
    model.tuning.update(piano.param, model);
    model.profiles.update(piano.param, model);
    model.shared.update(piano.param, nullptr);
    EXPECT_GT(model.inharmonicityTables.stamp(), 0u);
    EXPECT_GT(model.tuning.stamp(), 0u);
    EXPECT_GT(model.profiles.stamp(), 0u);
    EXPECT_GT(model.shared.lossCurves.stamp(), 0u);
    ASSERT_EQ(model.notes.size(), 25u);  // keys 48 to 72
    // No note's own update runs in this test, so the frequencies and profiles found here come from
    // the instrument parts alone.
    for (const NoteModel& n : model.notes) {
        EXPECT_GT(n.frequency.stamp(), 0u);
        EXPECT_FALSE(n.noteProfile.empty());
    }
}

}  // namespace
}  // namespace qndl
