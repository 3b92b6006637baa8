// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/piano_model_builder.h"

#include "params/records/user_values.h"
#include "synth/samples/sample_manager.h"
#include "tests/support/synthetic_instrument.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace qndl {
namespace {

// The synthetic instrument with its samples acquired.
struct Built {
    Built() {
        // The set is a copy, so acquiring fills the buffers here and leaves piano.samples as bare
        // references. The death test at the end depends on that difference.
        set = piano.samples;
        EXPECT_TRUE(manager.acquireSampleSet(set));
    }
    // A destructor body runs before the members are destroyed, so the manager and the set are both
    // still alive for the release that pairs with the constructor's acquire.
    ~Built() { manager.releaseSampleSet(set); }
    void build(PianoModel& m) { buildPianoModel(m, piano.param, set); }

    test::SyntheticInstrument piano;
    SampleManager manager;
    SampleSet set;
    PianoModel model;
};

// Both ends count as inside, which gives the synthetic instrument 72 - 48 + 1 = 25 notes.
bool inRange(const Param& p, int key) { return key >= p.lowestNote() && key <= p.highestNote(); }

// Every note's modes, value by value.
void expectSameModes(const PianoModel& a, const PianoModel& b) {
    // The loop indexes both lists by the size of the first, so a difference in length has to end
    // the helper here.
    ASSERT_EQ(a.notes.size(), b.notes.size());
    for (size_t i = 0; i < a.notes.size(); ++i) {
        const auto& x = a.notes[i].modes;
        const auto& y = b.notes[i].modes;
        // Vector equality on floats has no tolerance: one differing value fails, and so would a
        // NaN, since it is unequal to itself.
        EXPECT_EQ(x.frequencies.values, y.frequencies.values) << a.notes[i].key;
        EXPECT_EQ(x.decays.values, y.decays.values) << a.notes[i].key;
        EXPECT_EQ(x.amplitudes.values, y.amplitudes.values) << a.notes[i].key;
        EXPECT_EQ(x.phases.values, y.phases.values) << a.notes[i].key;
    }
}

TEST(PianoModelBuilder, BuildsACompleteModel) {
    Built b;
    b.build(b.model);
    const PianoModel& m = b.model;
    ASSERT_FALSE(m.notes.empty());
    int updated = 0;
    for (const NoteModel& n : m.notes) {
        if (inRange(b.piano.param, n.key)) {
            EXPECT_EQ(n.sharedParams, &m.shared);
            EXPECT_GT(n.modes.frequencies.rows, 0);
            EXPECT_FALSE(n.noteProfile.empty());
            EXPECT_GT(n.frequency.value(), 0.0f);
            ++updated;
        } else {
            // A note outside the range may stand in the list but stays unprepared, so its shared
            // parameters must be checked for null before use.
            EXPECT_EQ(n.sharedParams, nullptr);
            EXPECT_EQ(n.attackSamples[0], nullptr);
        }
    }
    EXPECT_EQ(updated, test::SyntheticInstrument::kHighestNote - test::SyntheticInstrument::kLowestNote + 1);
    EXPECT_EQ(m.instrumentName, "Synthetic");
    EXPECT_EQ(m.instrumentCode, b.piano.data.info.category);
    // Kind 1 with key 0 looks up the one recording shared by all notes, while kind 0 further down
    // takes the key of an attack recording.
    EXPECT_EQ(m.shared.sharedRecording, b.set.findBuffer(1, 0));
    ASSERT_EQ(m.micPaths.outputCount, 2);
    EXPECT_EQ(m.micPaths.configs.size(), 1u);
    EXPECT_FALSE(m.resonanceData.resonatorFrequencies.empty());
    EXPECT_GT(m.shared.meanMicDistance, 0.0f);
    EXPECT_EQ(m.shared.meanMicDistance, m.micPaths.meanMicDistance());
    // The attack recordings reached the notes beside them.
    const NoteModel* low = nullptr;
    for (const NoteModel& n : m.notes)
        if (n.key == test::SyntheticInstrument::kAttackKeys[0]) low = &n;
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->attackSamples[0], b.set.findBuffer(0, test::SyntheticInstrument::kAttackKeys[0]));
}

// The strings' coupling randomness is the model's own: a model built again,
// or two built at once on two threads, comes out the same to the bit
// whatever else drew random numbers in between.
TEST(PianoModelBuilder, TheSameSetBuildsTheSameModelOnAnyThread) {
    Built b;
    b.piano.data.couplingRandomDepth = 0.2f;
    b.piano.refresh();
    b.build(b.model);
    PianoModel again, left, right;
    // These draws move the C library's global generator on. A build that took its randomness from
    // there would differ from the first one.
    for (int i = 0; i < 100; ++i) (void)std::rand();
    b.build(again);
    // Both threads use the same parameter set and samples at once, but each has a model of its own
    // to fill. The joins must come before the comparisons read those models.
    std::thread one([&] { b.build(left); });
    std::thread two([&] { b.build(right); });
    one.join();
    two.join();
    expectSameModes(b.model, again);
    expectSameModes(b.model, left);
    expectSameModes(b.model, right);
    // The randomness is there: the strings of one note do not all part
    // alike from the nominal decay.
    const NoteModel* note = nullptr;
    // Only a note with several strings can show its strings parting from each other, so a
    // single-string note is no use here.
    for (const NoteModel& n : b.model.notes)
        if (n.modes.frequencies.rows > 1) note = &n;
    ASSERT_NE(note, nullptr);
    PianoModel plain;
    b.piano.data.couplingRandomDepth = 0.0f;
    b.piano.refresh();
    b.build(plain);
    // The note pointer leads into b.model.notes, which building the plain model leaves alone. Its
    // distance from data() is therefore the index of the same note in the plain model.
    EXPECT_NE(plain.notes[static_cast<size_t>(note - b.model.notes.data())].modes.decays.values,
              note->modes.decays.values);
}

TEST(PianoModelBuilder, RebuildWithTheSameSetRecomputesNoModes) {
    Built b;
    b.build(b.model);
    std::vector<ModelStamp> stamps;
    for (const NoteModel& n : b.model.notes) stamps.push_back(n.modes.stamp());
    b.build(b.model);
    // The second build went into the same model, so a recomputed note would show a newer stamp
    // than the one saved before it.
    for (size_t i = 0; i < stamps.size(); ++i) EXPECT_EQ(b.model.notes[i].modes.stamp(), stamps[i]);
    // A new tuning does reach the modes.
    b.piano.param.userValues().diapason = 442.0f;
    b.piano.refresh();
    b.build(b.model);
    // One changed stamp is enough to pass: the test asks that the new tuning reaches the modes,
    // not that it reaches each note.
    size_t changed = 0;
    for (size_t i = 0; i < stamps.size(); ++i) changed += b.model.notes[i].modes.stamp() != stamps[i];
    EXPECT_GT(changed, 0u);
}

TEST(PianoModelBuilder, SharedParamsPointIntoTheirOwnModel) {
    // Two models are built from one instrument in turn, so a pointer carried over from the first
    // build would show up in the second model.
    Built b;
    auto current = std::make_unique<PianoModel>();
    auto spare = std::make_unique<PianoModel>();
    b.build(*current);
    b.build(*spare);
    for (const PianoModel* m : {current.get(), spare.get()})
        for (const NoteModel& n : m->notes)
            if (n.sharedParams) EXPECT_EQ(n.sharedParams, &m->shared);
}

TEST(PianoModelBuilder, AttackRecordingsAscendAndTheSharedRecordingMayBeAbsent) {
    Built b;
    // The references go in back to front and without kind 1, so one set covers both the ascending
    // order and the null shared recording. The copied references keep their acquired buffers,
    // without which attackRecordings would stop the program.
    SampleSet reversed;
    for (auto it = b.set.references.rbegin(); it != b.set.references.rend(); ++it)
        if (it->kind != 1) reversed.references.push_back(*it);
    const AttackRecordings list = attackRecordings(reversed);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].first, test::SyntheticInstrument::kAttackKeys[0]);
    EXPECT_EQ(list[1].first, test::SyntheticInstrument::kAttackKeys[1]);
    buildPianoModel(b.model, b.piano.param, reversed);
    EXPECT_EQ(b.model.shared.sharedRecording, nullptr);
}

TEST(PianoModelBuilderDeathTest, AnAttackRecordingThatIsNotLoadedStops) {
    Built b;
    SampleSet unloaded = b.piano.samples;  // references without buffers
    // The call runs in a child process, so the test program survives it, and the text is searched
    // for in what the child writes to standard error.
    EXPECT_DEATH(attackRecordings(unloaded), "frrbmp:1349");
}

}  // namespace
}  // namespace qndl
