// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/note_list.h"

#include "model/piano_model.h"
#include "params/records/user_values.h"
#include "tests/support/synthetic_instrument.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

// Initialised ahead of the test registrations below it, so one stamp is already taken when the
// first fixture builds its model.
[[maybe_unused]] const ModelStamp kFirstStampTaken = nextModelStamp();

// Position 69 sounds the reference and 12 positions double it: with 440, position 81 gives 880.
// Computed in double, so that rounding here stays far below the 2e-6 the tests allow.
double equalTempered(double reference, double position) { return reference * std::exp2((position - 69.0) / 12.0); }

// Each test gets a new fixture. It edits the parameters through user or piano.data, calls build(),
// and then reads model.notes. The model lives on between builds of one test, and the rebuild tests
// depend on that.
struct NoteList : ::testing::Test {
    test::SyntheticInstrument piano;
    PianoModel model;
    // Refers into piano.param, so an edit is seen by the next build without copying. piano has to
    // be declared before it.
    UserValues& user = piano.param.userValues();

    // Starts from keys 12 to 108 with no stretching and no detune, so that plain equal temperament
    // is the expected result until a test changes something.
    NoteList() {
        piano.data.noteRange = {12, 108};
        user.diapason = 440.0f;
        user.temperament = 0;
        user.octaveStretching = 0.0f;
        user.detune.setConstant(0.0f);
        piano.refresh();
    }
    // The order matters: the parameters are refreshed first, and the inharmonicity tables come
    // before the tuning because each note carries the coefficient of its key from them. The tuning
    // update then fills model.notes.
    void build() {
        piano.refresh();
        model.inharmonicityTables.update(piano.param);
        model.tuning.update(piano.param, model);
    }
    // Compares within 1e-4 semitone because positions are computed floats. Gives nullptr when no
    // note lies there, so callers check before use; the pointer belongs to the current note list
    // and should not be kept across a build.
    const NoteModel* noteAt(float position) const {
        for (const NoteModel& n : model.notes) {
            if (std::fabs(n.scalePosition - position) < 1e-4f) {
                return &n;
            }
        }
        return nullptr;
    }
    // Steps are cents above degree 0, and the last one is the period at which the scale repeats.
    // Nothing changes in the model until the next build().
    void setScale(std::vector<float> steps) {
        user.microtonalTuning.enabled = 1;
        user.microtonalTuning.steps = std::move(steps);
    }
};

TEST_F(NoteList, EqualTemperamentLaysOutEveryKey) {
    for (float diapason : {440.0f, 442.0f}) {
        user.diapason = diapason;
        build();
        // Keys 12 to 108 inclusive make 97 notes; the base is key 60, so 60 - 12 = 48 notes lie
        // below it.
        ASSERT_EQ(model.notes.size(), 97u);
        EXPECT_EQ(model.notesBelowBase, 48);
        EXPECT_EQ(model.scaleSize, 12);
        for (int i = 0; i < 97; ++i) {
            const NoteModel& n = model.notes[i];
            const int key = 12 + i;
            EXPECT_EQ(n.index, i);
            EXPECT_EQ(n.key, key);
            EXPECT_FLOAT_EQ(n.scalePosition, static_cast<float>(key));
            EXPECT_FLOAT_EQ(n.pitch, static_cast<float>(key));
            EXPECT_NEAR(n.frequency.value() / equalTempered(diapason, key), 1.0, 2e-6) << key << " " << diapason;
            // Exact equality holds because the coefficient is taken from the table by key, without
            // any arithmetic on it.
            EXPECT_EQ(n.inharmonicity.value(), model.inharmonicityTables.inharmonicityCoefficient[key].value());
        }
    }
}

TEST_F(NoteList, TemperamentsGiveTheirCentsAboveTheFirstDegree) {
    for (int t = 0; t < 6; ++t) {
        user.temperament = t;
        build();
        // The table leaves out degree 0, so degree d is at cents[d - 1] and cents[11] is the
        // octave.
        const std::vector<float>& cents = model.tuning.temperamentTables[t];
        const int base = model.notesBelowBase;  // degree 0, near key 60
        EXPECT_EQ(model.notes[base].key, 60) << t;
        // Nine degrees above key 60 is key 69, which has to stay at the diapason whatever the
        // temperament; the other degrees move around it.
        EXPECT_NEAR(model.notes[base + 9].frequency.value(), 440.0f, 1e-3f) << t;  // the reference degree
        for (int d = 1; d <= 12; ++d) {
            const double measured =
                1200.0 * std::log2(model.notes[base + d].frequency.value() / model.notes[base].frequency.value());
            EXPECT_NEAR(measured, cents[d - 1], 0.01) << "temperament " << t << " degree " << d;
        }
    }
}

// Twenty-four steps of 50 cents close at 1200, so there are two notes per key and neighbouring
// positions differ by 0.5.
TEST_F(NoteList, QuarterToneScaleSpreadsPitchesBetweenKeys) {
    std::vector<float> steps;
    for (int i = 1; i <= 24; ++i) {
        steps.push_back(50.0f * i);
    }
    setScale(steps);
    build();
    EXPECT_EQ(model.scaleSize, 24);
    const NoteModel* n60 = noteAt(60.0f);
    const NoteModel* n605 = noteAt(60.5f);
    const NoteModel* n61 = noteAt(61.0f);
    ASSERT_TRUE(n60 && n605 && n61);
    EXPECT_EQ(n60->key, 60);
    // A half rounds up, so 60.5 belongs to key 61. That key is represented by 61.0, which lies
    // exactly on it, and 60.5 keeps a pitch halfway between the two keys.
    EXPECT_EQ(n605->key, 61);
    EXPECT_FLOAT_EQ(n605->pitch, 60.5f);
    EXPECT_FLOAT_EQ(n61->pitch, 61.0f);
    EXPECT_NEAR(n605->frequency.value(), equalTempered(440.0, 60.5), 1e-3);
}

TEST_F(NoteList, SpreadKeyPositionsPlacesTheMostCentralPositionOnItsKey) {
    struct Case {
        std::vector<float> positions;
        std::vector<float> pitches;
    };
    // In the third case all five positions round to key 60 and 60.0 represents it. The two after
    // it are spaced by a third of the remaining 0.4, giving 60.133 and 60.267. A lone 60.2 is
    // moved onto its key, 60.0.
    const Case cases[] = {
        {{60.0f, 61.0f, 62.0f}, {60.0f, 61.0f, 62.0f}},
        {{60.0f, 60.5f, 61.0f}, {60.0f, 60.5f, 61.0f}},
        // Two notes before the first representative, two after the last.
        {{59.6f, 59.8f, 60.0f, 60.3f, 60.4f}, {59.6f, 59.8f, 60.0f, 60.0f + 0.4f / 3, 60.0f + 0.8f / 3}},
        {{60.2f}, {60.0f}},
    };
    for (const Case& c : cases) {
        const std::vector<float> out = spreadKeyPositions(c.positions);
        ASSERT_EQ(out.size(), c.pitches.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i], c.pitches[i], 1e-5f) << i;
        }
    }
}

TEST_F(NoteList, FlatTemperamentIgnoresTheFittedCurve) {
    user.temperament = 6;
    // Full stretching is requested as well, so the plain equal-tempered frequencies checked below
    // show that temperament 6 leaves it out.
    user.octaveStretching = 1.0f;
    build();
    model.tuning.fittedFrequencies.assign(128, 1.0f);  // anything: not used
    model.tuning.update(piano.param, model);
    for (const NoteModel& n : model.notes) {
        EXPECT_NEAR(n.frequency.value() / equalTempered(440.0, n.scalePosition), 1.0, 2e-6);
    }
}

TEST_F(NoteList, NonOctaveScaleFollowsItsOwnSteps) {
    // The period is 1250 cents instead of 1200, so no octave can be assumed when working out the
    // notes.
    setScale({250.0f, 500.0f, 750.0f, 1000.0f, 1250.0f});
    build();
    // Frequencies are measured from degree 0 of this scale, not from position 69, which need not
    // be one of its notes. One step up multiplies the base frequency by 2^(2.5/12), about 1.155.
    const ScaleBase base = scaleBase(model.tuning, model.tuning.scaleSteps.value());
    for (const NoteModel& n : model.notes) {
        EXPECT_NEAR(n.frequency.value() / (base.frequency * std::exp2((n.scalePosition - base.position) / 12.0)), 1.0,
                    2e-6);
    }
    // Steps of 2.5 semitones.
    const int b = model.notesBelowBase;
    EXPECT_NEAR(model.notes[b + 1].scalePosition - model.notes[b].scalePosition, 2.5f, 1e-4f);
}

TEST_F(NoteList, RaisingTheLowestNoteDropsNotesBelowTheBase) {
    build();
    const size_t all = model.notes.size();
    const int below = model.notesBelowBase;
    // Nine keys fewer at the bottom: 97 notes become 88 and the 48 below the base become 39. The
    // base stays at key 60, and index counts from the new first note, so it is not a fixed offset
    // from the key.
    piano.data.noteRange = {21, 108};
    build();
    EXPECT_EQ(model.notes.size(), all - 9);
    EXPECT_EQ(model.notesBelowBase, below - 9);
    EXPECT_EQ(model.notes.front().key, 21);
    EXPECT_EQ(model.notes.front().index, 0);
}

TEST_F(NoteList, KeyboardMappings) {
    // A mapping with its own reference frequency sounds it on the reference key.
    user.microtonalTuning.enabled = 1;
    user.microtonalTuning.keyboardMapping.referenceFrequency = 432.0f;
    build();
    EXPECT_TRUE(model.tuning.customMapping.value());
    const NoteModel* a = nullptr;
    // Searched by key because noteAt(69) would miss it: the position has moved to 69 + 12 *
    // log2(432 / 440), about 68.68, which still rounds to key 69.
    for (const NoteModel& n : model.notes) {
        if (n.key == 69) a = &n;
    }
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(a->frequency.value(), 432.0f, 1e-3f);
    EXPECT_NEAR(a->scalePosition, 69.0 + 12.0 * std::log2(432.0 / 440.0), 1e-4);

    // An empty key map is the linear mapping: the same notes as the default one.
    user.microtonalTuning.keyboardMapping.setDefault();
    build();
    std::vector<float> linear;
    // The frequencies are copied out because the next build rewrites the notes.
    for (const NoteModel& n : model.notes) linear.push_back(n.frequency.value());
    user.microtonalTuning.keyboardMapping.keyMap.clear();
    build();
    ASSERT_EQ(model.notes.size(), linear.size());
    for (size_t i = 0; i < linear.size(); ++i) {
        EXPECT_NEAR(model.notes[i].frequency.value(), linear[i], linear[i] * 1e-6f);
    }
}

// Whatever the scale, the list must stay non-empty, inside the key range, finite and ordered,
// since these are the properties that hold without knowing the exact notes.
TEST_F(NoteList, UnusualScalesAndMappingsStayInsideTheKeyboard) {
    struct Case {
        const char* what;
        std::vector<float> steps;
        float mappingReference;
    };
    // A last step of -300 makes the period fall. A reference of 10 Hz puts key 69 about 65.5
    // semitones down, near position 3.5, which is below the lowest key, 12.
    const Case cases[] = {
        {"steps that do not ascend", {700.0f, 100.0f, 400.0f, 1200.0f}, 440.0f},
        {"a falling period", {100.0f, -300.0f}, 440.0f},
        {"a very low mapping reference", {100.0f, 200.0f, 1200.0f}, 10.0f},
    };
    for (const Case& c : cases) {
        setScale(c.steps);
        user.microtonalTuning.keyboardMapping.referenceFrequency = c.mappingReference;
        build();
        // Without this stop an empty list would pass the loop below unchecked.
        ASSERT_FALSE(model.notes.empty()) << c.what;
        for (size_t i = 0; i < model.notes.size(); ++i) {
            const NoteModel& n = model.notes[i];
            EXPECT_GE(n.key, 12) << c.what;
            EXPECT_LE(n.key, 108) << c.what;
            EXPECT_TRUE(std::isfinite(n.frequency.value())) << c.what;
            if (i > 0) {
                // Equal neighbours are allowed, for position and for pitch; only a step backwards
                // fails.
                EXPECT_GE(n.scalePosition, model.notes[i - 1].scalePosition) << c.what;
                EXPECT_GE(n.pitch, model.notes[i - 1].pitch) << c.what;
            }
        }
    }
}

TEST_F(NoteList, DetuneShiftsByItsCentsAtThePitch) {
    user.detune.setLine(12.0f, 108.0f, -10.0f, 10.0f);
    build();
    for (const NoteModel& n : model.notes) {
        // The curve is read at the note's pitch: pitch 60 gives 0 cents and pitch 84 gives -10 +
        // 20 * 72 / 96 = 5. baseFrequency is the value before detuning, so the ratio isolates the
        // shift.
        const double cents = -10.0 + 20.0 * (n.pitch - 12.0) / 96.0;
        EXPECT_NEAR(1200.0 * std::log2(n.frequency.value() / n.baseFrequency), cents, 1e-3);
    }
}

TEST_F(NoteList, UnchangedRebuildKeepsStampsAndSkipsTheFit) {
    build();
    const ModelStamp tuningStamp = model.tuning.stamp();
    const ModelStamp frequencyStamp = model.notes[40].frequency.stamp();
    // A marker for the rest of the test: while 123 is still there no fit has run, and 0 means one
    // has.
    model.tuning.fittedFrequencies[0] = 123.0f;  // a fit would reset it to 0
    build();
    EXPECT_EQ(model.tuning.stamp(), tuningStamp);
    EXPECT_EQ(model.notes[40].frequency.stamp(), frequencyStamp);
    EXPECT_EQ(model.tuning.fittedFrequencies[0], 123.0f);
    // Detune or temperament alone: new stamp, no fit.
    user.temperament = 3;
    build();
    // A changed result has to raise the stamp, because comparing stamps is how the test tells an
    // update from a build that found nothing to do.
    EXPECT_GT(model.tuning.stamp(), tuningStamp);
    EXPECT_EQ(model.tuning.fittedFrequencies[0], 123.0f);
    // Stretching: the fit runs.
    user.octaveStretching = 1.0f;
    build();
    EXPECT_EQ(model.tuning.fittedFrequencies[0], 0.0f);
}

}  // namespace
}  // namespace qndl
