// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/piano_model.h"

#include "params/records/user_values.h"
#include "tests/support/synthetic_instrument.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

// Checks the tables a model derives from a synthetic instrument, and the stamps that show whether
// an update recomputed them. The tests change an instrument or user value, call update on a table
// and compare the result with the parameter set or with worked numbers. Stamps are compared by
// order: an equal stamp means the earlier result was kept, a greater one that it was rebuilt. The
// constant draws one stamp during static initialisation, ahead of the test bodies.
[[maybe_unused]] const ModelStamp kFirstStampTaken = nextModelStamp();

struct InstrumentTables : ::testing::Test {
    test::SyntheticInstrument piano;
    PianoModel model;
    // A reference into the parameter set of piano, so piano has to be declared first, and a write
    // through user is what the next update call sees.
    UserValues& user = piano.param.userValues();

    // Notes at the given pitches, as the note list would lay them out.
    void placeNotes(const std::vector<float>& pitches) {
        model.notes.resize(pitches.size());
        for (size_t i = 0; i < pitches.size(); ++i) {
            model.notes[i].index = static_cast<int>(i);
            model.notes[i].pitch = pitches[i];
            // lround takes halves away from zero; the pitches used in these tests are whole, so
            // key and pitch agree.
            model.notes[i].key = static_cast<int>(std::lround(pitches[i]));
        }
    }
};

TEST_F(InstrumentTables, InharmonicityFollowsTheParameterSetAndRecomputesOnlyOnChange) {
    Inharmonicite& t = model.inharmonicityTables;
    t.update(piano.param);
    // Takes in both ends of the table, 0 and 127, besides keys inside it.
    for (int key : {0, 21, 60, 108, 127}) {
        EXPECT_EQ(t.inharmonicityCents[key].value(), piano.param.inharmonicityCentsAt(static_cast<float>(key)));
        EXPECT_EQ(t.inharmonicityCoefficient[key].value(), piano.param.inharmonicityAt(static_cast<float>(key)));
        EXPECT_EQ(t.inharmonicityTable[key].value(), piano.param.inharmonicityTableAt(static_cast<float>(key)));
    }
    EXPECT_NEAR(t.inharmonicityCents[60].value(), 1.0f, 1e-3f);  // 0.5 + 0.5 at the centre note
    const ModelStamp built = t.stamp();
    const ModelStamp cents60 = t.inharmonicityCents[60].stamp();
    // Nothing has changed since the first call, so both the table's own stamp and the stamp of a
    // single entry must stay.
    t.update(piano.param);
    EXPECT_EQ(t.stamp(), built);
    EXPECT_EQ(t.inharmonicityCents[60].stamp(), cents60);

    // String length is an input of the inharmonicity, so changing it has to move both stamps
    // forward.
    user.stringLength *= 2.0f;
    t.update(piano.param);
    EXPECT_GT(t.stamp(), built);
    EXPECT_GT(t.inharmonicityCents[60].stamp(), cents60);
}

TEST_F(InstrumentTables, NoteProfilesAddInstrumentUserAndSpectrumProfiles) {
    placeNotes({48.0f, 60.0f, 72.0f});
    // Eight different values, so that a profile shifted by one partial would not pass for the
    // right one.
    user.spectrumProfile = {1, 2, 3, 4, 5, 6, 7, 8};
    // Without any note profile every note gets the 8 values of Profile.
    model.profiles.update(piano.param, model);
    for (const NoteModel& n : model.notes) {
        EXPECT_EQ(n.noteProfile, user.spectrumProfile);
    }
    // Instrument profiles at 48 (-10 dB flat) and 72 (+10 dB flat), two partials.
    piano.data.noteProfiles.resize(2);
    piano.data.noteProfiles[0].noteKey = 48.0f;
    piano.data.noteProfiles[0].spectrum.setFloatPoints({0.0f, 1.0f}, {-10.0f, -10.0f});
    piano.data.noteProfiles[1].noteKey = 72.0f;
    piano.data.noteProfiles[1].spectrum.setFloatPoints({0.0f, 1.0f}, {10.0f, 10.0f});
    model.profiles.update(piano.param, model);
    // The offsets add in dB to user.spectrumProfile. Note 48 gets 1 - 10 = -9, note 60 lies midway
    // between the profiles and gets 1 + 0 = 1, and the second partial of note 72 gets 2 + 10 = 12.
    EXPECT_FLOAT_EQ(model.notes[0].noteProfile[0], -9.0f);
    EXPECT_FLOAT_EQ(model.notes[1].noteProfile[0], 1.0f);  // halfway: 0 dB
    EXPECT_FLOAT_EQ(model.notes[2].noteProfile[1], 12.0f);
    // The instrument profiles give points for two partials only, yet the sum keeps the full eight
    // entries.
    EXPECT_EQ(model.notes[2].noteProfile.size(), 8u);
    // A user profile adds on top; far beyond +192 dB it is clamped.
    user.profilFine.resize(1);
    user.profilFine[0].noteKey = 60.0f;
    user.profilFine[0].spectrum.setFloatPoints({0.0f, 1.0f}, {500.0f, -500.0f});
    model.profiles.update(piano.param, model);
    // Unclamped, the sums at note 60 would be 1 + 0 + 500 = 501 and 2 + 0 - 500 = -498.
    EXPECT_FLOAT_EQ(model.notes[1].noteProfile[0], 192.0f);
    EXPECT_FLOAT_EQ(model.notes[1].noteProfile[1], -192.0f);
}

TEST_F(InstrumentTables, NoteProfilesRecomputeOnlyWhenAnInputOrTheTuningChanged) {
    placeNotes({60.0f});
    model.profiles.update(piano.param, model);
    const ModelStamp built = model.profiles.stamp();
    model.notes[0].noteProfile.clear();  // would be rewritten by a recomputation
    model.profiles.update(piano.param, model);
    EXPECT_EQ(model.profiles.stamp(), built);
    EXPECT_TRUE(model.notes[0].noteProfile.empty());
    model.tuning.renewStamp();  // a new temperament may have moved the pitches
    // No parameter and no pitch has changed here: the newer stamp of the tuning is enough to force
    // the recomputation.
    model.profiles.update(piano.param, model);
    EXPECT_GT(model.profiles.stamp(), built);
    EXPECT_EQ(model.notes[0].noteProfile.size(), 8u);
}

TEST_F(InstrumentTables, SharedNoteParamsCopyAndDeriveInstrumentValues) {
    SharedNoteParams& s = model.shared;
    SampleBuffer recording;
    user.softLevel = 0.5f;
    s.update(piano.param, &recording);
    EXPECT_FALSE(s.isModelTypeOne);
    EXPECT_FLOAT_EQ(s.softPedalGainFactor, 0.6f);
    EXPECT_FLOAT_EQ(s.softPedalThirdStringGain, 0.5f);
    EXPECT_FLOAT_EQ(s.softPedalThirdStringPhase, static_cast<float>(M_PI / 2));
    EXPECT_FLOAT_EQ(s.softPedalResonanceGainDb, -3.0f);  // entry 1: the soft-pedal variant
    EXPECT_FLOAT_EQ(s.softPedalResonanceFrequency, 300.0f);
    EXPECT_FLOAT_EQ(s.softPedalResonanceWidth, 150.0f);
    EXPECT_EQ(s.nonlinearityMode, 1.0f);  // truncated
    EXPECT_FLOAT_EQ(s.waveshaperRatio, 0.3f);
    EXPECT_EQ(s.releaseTimePolynomial, (std::vector<float>{25.0f, 75.0f, 0.0f, 900.0f}));
    EXPECT_EQ(s.maxPartialFrequency, piano.data.maxModeFrequency);
    EXPECT_FLOAT_EQ(s.randomPhaseAmount, 0.25f);
    EXPECT_EQ(s.engineBlockLength, piano.param.engineSettings().blockSize);
    // The table keeps the address passed to the latest update, so the buffer has to live as long
    // as it is used through the table. The null passed below replaces it.
    EXPECT_EQ(s.sharedRecording, &recording);
    EXPECT_EQ(s.mainBankLevel, 1.0f);
    EXPECT_EQ(s.lossCurves.value(), piano.data.instrumentCurveSet.surface);

    const ModelStamp loss = s.lossCurves.stamp();
    // Only the recording differs from the first call, which must not count as a change of the loss
    // curves.
    s.update(piano.param, nullptr);
    EXPECT_EQ(s.lossCurves.stamp(), loss);  // unchanged curves keep their stamp
    EXPECT_EQ(s.sharedRecording, nullptr);

    piano.data.noteStringCounts.useScalar3 = 0;  // random phase switched off
    s.update(piano.param, nullptr);
    EXPECT_EQ(s.randomPhaseAmount, 0.0f);
}

TEST_F(InstrumentTables, MainBankLevelOfTheTwoPickupModel) {
    struct Case {
        int modelMode;
        float high, low, level;
    };
    // Outside mode 3 the level is 1 whatever the two microphones are set to. In mode 3 it is their
    // root mean square: 3 and 4 give sqrt((9 + 16) / 2), about 3.54, and two zeros give silence.
    const Case cases[] = {
        {0, 3.0f, 4.0f, 1.0f},
        {1, 0.0f, 0.0f, 1.0f},
        {3, 0.0f, 0.0f, 0.0f},
        {3, 3.0f, 4.0f, std::sqrt(12.5f)},
    };
    for (const Case& c : cases) {
        piano.data.modelMode = c.modelMode;
        user.clavinetHighMic = c.high;
        user.clavinetLowMic = c.low;
        // The same model serves all cases, so each update has to overwrite the level and the flag
        // left by the case before.
        model.shared.update(piano.param, nullptr);
        EXPECT_FLOAT_EQ(model.shared.mainBankLevel, c.level) << c.modelMode << " " << c.high;
        EXPECT_EQ(model.shared.isModelTypeThree, c.modelMode == 3);
    }
}

TEST_F(InstrumentTables, BadlyShapedInstrumentVectorsGiveNeutralValuesAndAWarning) {
    // Three shapes that do not fit: two coefficients where four are expected, a gain list without
    // the entry 1 that the soft pedal reads, and an empty pair.
    piano.data.instrumentExtras.releaseTimePolynomial = {1.0f, 2.0f};
    piano.data.resonanceGainsDb = {3.0f};
    piano.data.nonlinearityPair.clear();
    test::NoticeCapture notices;
    // Only the difference is tested, since the counter may already stand above zero. As each fault
    // is reported once per process, the 3 also relies on no earlier test in the same process
    // having raised one of them.
    const int before = warningCount();
    model.shared.update(piano.param, nullptr);
    EXPECT_EQ(model.shared.releaseTimePolynomial, std::vector<float>(4, 0.0f));
    EXPECT_EQ(model.shared.softPedalResonanceGainDb, 0.0f);
    EXPECT_EQ(model.shared.nonlinearityMode, 0.0f);
    EXPECT_EQ(warningCount() - before, 3);  // one per kind of fault
    model.shared.update(piano.param, nullptr);
    EXPECT_EQ(warningCount() - before, 3);  // and only once in the process
}

}  // namespace
}  // namespace qndl
