// SPDX-License-Identifier: GPL-3.0-or-later
// Note records built from a parameter set over a small synthetic
// instrument: modes measured against the string law, the soft handling of
// bad instrument data, stamps, and the resonance data of the whole model.
#include "model/modal_solver.h"
#include "model/note_physics.h"
#include "model/resonance_data.h"

#include "bas/notices.h"
#include "params/engine/engine_description.h"
#include "params/records/instrument_data.h"
#include "params/records/user_values.h"
#include "tests/support/synthetic_instrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace qndl;

namespace {

// The shared synthetic instrument (notes 48 to 72: one string below 55,
// two below 62, three above) made measurable: a resistive bridge of
// 1000 kg/s without roll-off or loss, 40 flat partials per key, no bump, and
// a level profile of -6 to -12 dB (soft) and 0 to -6 dB (hard) from 100 Hz
// to 10 kHz.
struct ModelFixture {
    test::SyntheticInstrument piano;
    InstrumentData& instrument = piano.data;
    RParam& set = piano.param;
    std::unique_ptr<PianoModel> model = std::make_unique<PianoModel>();

    ModelFixture() {
        InstrumentData& d = instrument;
        d.impedanceSections = {1000.0f, 1000.0f, 1000.0f};
        d.cutoffSections = {1e9f, 1e9f, 1e9f};
        d.qFactorSections = {0.0f, 0.0f, 0.0f};
        d.instrumentCurveSet.surface.setConstant(0.0f);
        d.partialSpectra.assign(108, std::vector<float>(40, 1.0f));
        d.envelopeSlopes.assign(108, 0.0f);
        d.maxModeFrequency = 20000.0f;
        d.slowModeDecayRatio = 3.0f;
        d.resonanceGainsDb = {0.0f, 0.0f};
        d.curveSetBValues = {100.0f, 10000.0f};
        d.curveSetBCurves[0].setConstantVector({-6.0f, -12.0f});
        d.curveSetBCurves[1].setConstantVector({0.0f, -6.0f});
        piano.refresh();
        model->shared.dynamicsDb = 40.0f;
        model->shared.dynamicsRatio = 10.0f;
        model->shared.velocityCurve.setConstant(0.0f);
        model->shared.lossCurves.set(d.instrumentCurveSet.surface);
    }
    // The instrument's notes in equal temperament with B = 3e-4.
    void layOutNotes() {
        const int low = test::SyntheticInstrument::kLowestNote, high = test::SyntheticInstrument::kHighestNote;
        model->notes.resize(static_cast<size_t>(high - low + 1));
        for (int key = low; key <= high; ++key) {
            NoteModel& n = note(key);
            n.index = key - low;
            n.key = key;
            n.pitch = static_cast<float>(key);
            n.frequency.set(440.0f * std::pow(2.0f, static_cast<float>(key - 69) / 12.0f));
            n.inharmonicity.set(3e-4f);
            n.sharedParams = &model->shared;
        }
    }
    void updateAll() {
        for (NoteModel& n : model->notes) n.update(set, {});
    }
    NoteModel& note(int key) {
        return model->notes[static_cast<size_t>(key - test::SyntheticInstrument::kLowestNote)];
    }
};

TEST(NoteUpdate, SingleStringModesAreTheStiffStringOnAResistiveBridge) {
    ModelFixture f;
    f.layOutNotes();
    const int before = warningCount();
    f.updateAll();
    EXPECT_EQ(warningCount(), before);  // complete data builds silently
    const NoteModel& n = f.note(50);
    ASSERT_EQ(n.modes.frequencies.rows, 1);
    ASSERT_EQ(n.modes.frequencies.columns, 40);
    const double f0 = n.frequency.value(), b = n.inharmonicity.value();
    const double m = f.set.impedanceAt(50.0f);
    for (int c = 0; c < 40; ++c) {
        const double k = c + 1.0;
        EXPECT_NEAR(n.modes.frequencies.at(0, c), k * f0 * std::sqrt((1 + b * k * k) / (1 + b)), 1e-4 * k * f0);
        EXPECT_NEAR(n.modes.decays.at(0, c), 2.0 * f0 / m, 1e-6);
    }
    // Level profiles over log frequency, in nepers.
    ASSERT_EQ(n.partialLevelsSoft.size(), 40u);
    const double x = std::log(n.modes.frequencies.at(0, 9) / 100.0) / std::log(100.0);
    EXPECT_NEAR(n.partialLevelsSoft[9], (-6.0 - 6.0 * x) * std::log(10.0) / 20.0, 1e-4);
    EXPECT_NEAR(n.partialLevelsHard[9], (-6.0 * x) * std::log(10.0) / 20.0, 1e-4);
}

TEST(NoteUpdate, UnisonNotesSplitEveryPartialAndNormaliseTheirAmplitudes) {
    ModelFixture f;
    f.layOutNotes();
    f.updateAll();
    for (int key : {58, 65, 72}) {
        const NoteModel& n = f.note(key);
        const int strings = key < 62 ? 2 : 3;
        ASSERT_EQ(n.modes.frequencies.rows, strings) << key;
        ASSERT_GT(n.modes.frequencies.columns, 0) << key;
        float largest = 0.0f;
        for (int c = 0; c < n.modes.frequencies.columns; ++c) {
            for (int r = 1; r < strings; ++r) EXPECT_GE(n.modes.decays.at(0, c), n.modes.decays.at(r, c));
            for (int r = 0; r < strings; ++r) largest = std::max(largest, std::fabs(n.modes.amplitudes.at(r, c)));
        }
        EXPECT_NEAR(largest, 1.0f, 1e-6f) << key;
    }
    // The top note stops below 0.99 min(R / 2, maximum mode frequency).
    const NoteModel& top = f.note(72);
    const int last = top.modes.frequencies.columns - 1;
    ASSERT_LT(last, 39);
    const double limit = 0.99 * std::min(f.set.engineSampleRate() / 2.0, 20000.0), b = 3e-4;
    EXPECT_LT(top.modes.frequencies.at(0, last) * std::sqrt(1 + b), limit * 1.001);
    const double next = (last + 2.0) * top.frequency.value() * std::sqrt(1 + b * (last + 2.0) * (last + 2.0));
    EXPECT_GE(next, limit);
}

TEST(NoteUpdate, CurvesOfAnotherDimensionCountAsNeutralWithOneWarning) {
    ModelFixture f;
    f.instrument.strikePointCurve.setConstantVector({0.3f, 0.2f});
    f.model->shared.velocityCurve.setConstantVector({6.0f, 6.0f, 6.0f});
    f.layOutNotes();
    const int before = warningCount();
    f.updateAll();
    f.updateAll();
    EXPECT_EQ(warningCount(), before + 1);  // the strike point; the velocity curve is read on the audio side
    EXPECT_FLOAT_EQ(f.note(60).modelStrikePoint, 0.125f);
    InterpolatedData flat;
    flat.setConstant(0.0f);
    EXPECT_EQ(f.model->shared.velocityGain(0.6f), velocityGain(0.6f, 40.0f, 10.0f, 0, flat));
    EXPECT_TRUE(std::isfinite(f.note(60).keyReleaseSampleGain));
}

TEST(NoteUpdate, UncomputableNoteDropsItsPartialsAndTheRestBuilds) {
    ModelFixture f;
    f.instrument.partialSpectra[59].clear();             // key 60 has no spectrum
    f.instrument.partialSpectra[51][3] = std::nanf("");  // key 52 gives NaN amplitudes
    f.layOutNotes();
    const int before = warningCount();
    f.updateAll();
    EXPECT_EQ(warningCount(), before + 2);  // one warning per failed note
    EXPECT_EQ(f.note(60).modes.frequencies.rows, 2);
    EXPECT_EQ(f.note(60).modes.frequencies.columns, 0);
    EXPECT_EQ(f.note(52).modes.frequencies.columns, 0);
    EXPECT_GT(f.note(61).modes.frequencies.columns, 0);
    EXPECT_GT(f.note(51).modes.frequencies.columns, 0);
    EXPECT_TRUE(f.note(60).partialLevelsSoft.empty());
    // The model around them still builds its resonance data.
    buildResonanceData(f.set, *f.model);
    EXPECT_GT(f.model->resonanceData.resonatorFrequencies.size(), 0u);
    EXPECT_TRUE(f.model->resonanceData.noteResonators[60 - 48].empty());
}

TEST(NoteUpdate, ModesRecomputeOnlyWhenAnInputChanged) {
    ModelFixture f;
    f.layOutNotes();
    f.updateAll();
    const ModelStamp first = f.note(60).modes.stamp();
    const float decay = f.note(50).modes.decays.at(0, 0);
    f.updateAll();
    EXPECT_EQ(f.note(60).modes.stamp(), first);
    // Twice the bridge impedance: half the single string's decay.
    f.set.userValues().impedance *= 2.0f;
    f.updateAll();
    EXPECT_GT(f.note(60).modes.stamp(), first);
    EXPECT_NEAR(f.note(50).modes.decays.at(0, 0), 0.5f * decay, 1e-6f);
}

TEST(NoteUpdate, DampersSendsAndFadeIns) {
    ModelFixture f;
    f.layOutNotes();
    f.set.userValues().lastDamper = -1.0f;  // the instrument's 66
    f.instrument.fadeInKeys = {30, 60};
    f.instrument.fadeInSoft = {2.0f, 8.0f};
    f.instrument.fadeInHard = {1.0f, 4.0f};
    f.instrument.subModels.resize(3, f.instrument.subModels[0]);
    f.updateAll();
    EXPECT_TRUE(f.note(66).hasDamper);
    EXPECT_FALSE(f.note(67).hasDamper);
    // Soft extends its end segment, hard holds it.
    EXPECT_NEAR(f.note(72).fadeInPeriodsSoft, 10.4f, 1e-4f);
    EXPECT_FLOAT_EQ(f.note(72).fadeInPeriodsHard, 4.0f);
    // Note duration linear from 30 s at key 21 to 3 s at key 108.
    EXPECT_NEAR(f.note(48).maxNoteDuration, 30.0f - 27.0f * 27.0f / 87.0f, 1e-4f);
    EXPECT_NEAR(f.note(72).maxNoteDuration, 30.0f - 51.0f * 27.0f / 87.0f, 1e-4f);
    // Stereo output: one send per board; without positions the stored paths
    // give a single one, and without those either the fallback listener
    // keeps one per board.
    EXPECT_EQ(f.note(60).outputSendWeights.size(), 3u);
    f.instrument.stereoPositions = {};
    f.updateAll();
    EXPECT_EQ(f.note(60).outputSendWeights.size(), 3u);
    InstrumentSubModel& board = f.instrument.subModels[0];
    board.vector3 = {0.01f};
    board.vector5 = {0.2f};
    board.vector6 = {0.3f};
    f.updateAll();
    EXPECT_EQ(f.note(60).outputSendWeights.size(), 1u);
    f.set.engineSettings().groupRendering = 0;
    f.set.userValues().outputMode = 3;
    f.updateAll();
    EXPECT_EQ(f.note(60).outputSendWeights.size(), 3u);
    for (float w : f.note(60).outputSendWeights) EXPECT_EQ(w, 0.0f);
}

TEST(NoteUpdate, BrokenTablesAreNeutralWithOneWarningEach) {
    ModelFixture f;
    f.instrument.fadeInSoft = {2.0f};  // one value short
    f.instrument.envelopeLevels.resize(50);
    f.instrument.quadraticEffectCurves[1].setConstantVector({1.0f, 2.0f});
    f.instrument.instrumentCurveSet.curves5to8[0].setConstantVector({10.0f, 20.0f});  // bridge phase
    f.layOutNotes();
    const int before = warningCount();
    f.updateAll();
    f.updateAll();
    EXPECT_EQ(warningCount(), before + 4);
    EXPECT_GT(f.note(60).modes.frequencies.columns, 0);  // a resistive bridge then
    EXPECT_EQ(f.note(60).fadeInPeriodsSoft, 0.0f);
    EXPECT_GT(f.note(60).fadeInPeriodsHard, 0.0f);
    EXPECT_EQ(f.note(60).envelopeLevel.value(), 1.0f);
    EXPECT_EQ(f.note(60).outputFilterCorners.value(), std::vector<float>(3, 0.0f));
}

TEST(NoteUpdate, ResonanceDataOfTheWholeModel) {
    ModelFixture f;
    f.set.userValues().sympatheticResonance = 0.5f;
    f.set.userValues().duplexScaleResonance = kDuplexScaleResonanceUnset;
    f.layOutNotes();
    f.updateAll();
    buildResonanceData(f.set, *f.model);
    const ResonanceData& r = f.model->resonanceData;
    ASSERT_GT(r.resonatorFrequencies.size(), r.firstAlwaysFreeResonator);  // duplex twins above 988 Hz
    ASSERT_EQ(r.noteResonators.size(), f.model->notes.size());
    double sumOfSquares = 0.0;
    for (size_t i = 0; i < r.resonatorInputGains.size(); ++i) {
        const double scale = i < r.firstAlwaysFreeResonator ? sympatheticCoupling(0.5f) : 1.0;
        sumOfSquares += std::pow(r.resonatorInputGains[i] / scale, 2);
    }
    EXPECT_NEAR(std::sqrt(sumOfSquares), f.instrument.instrumentExtras.resonanceGainNorm, 1e-6);
    for (const auto& list : r.noteResonators)
        for (unsigned i : list) EXPECT_LT(i, r.firstAlwaysFreeResonator);
    // A damped note's resonators fall by 90 dB over its damping time.
    const NoteModel& n = f.note(48);
    ASSERT_TRUE(n.hasDamper);
    const double q = 207.23265836946413 / (20.0 * n.modes.decays.at(0, 0) * n.dampingDuration);
    EXPECT_NEAR(r.resonatorDampedDecays[0] / r.resonatorFreeDecays[0], q, 1e-3 * q);
}

// The shared synthetic instrument through the model's parts in build
// order: every note of its range gets one row per string, at most its four
// partials, finite modes with a largest amplitude of 1, and the resonance
// data lists only string resonators.
TEST(NoteUpdate, SyntheticInstrumentBuildsEveryNote) {
    test::SyntheticInstrument piano;
    auto model = std::make_unique<PianoModel>();
    model->inharmonicityTables.update(piano.param);
    model->tuning.update(piano.param, *model);  // the note list and its tuning
    // As the build driver does: only the notes of the instrument's range.
    const auto inRange = [](const NoteModel& n) {
        return n.key >= test::SyntheticInstrument::kLowestNote && n.key <= test::SyntheticInstrument::kHighestNote;
    };
    for (NoteModel& n : model->notes)
        if (inRange(n)) n.sharedParams = &model->shared;
    model->profiles.update(piano.param, *model);
    model->shared.update(piano.param, nullptr);
    const AttackRecordings none;
    int updated = 0;
    for (NoteModel& n : model->notes)
        if (inRange(n)) {
            n.update(piano.param, none);
            ++updated;
        }
    EXPECT_EQ(updated, test::SyntheticInstrument::kHighestNote - test::SyntheticInstrument::kLowestNote + 1);

    for (const NoteModel& n : model->notes) {
        if (!inRange(n)) continue;
        const ModeleFDP& m = n.modes;
        ASSERT_EQ(m.frequencies.rows, static_cast<int>(n.stringCount.value())) << n.key;
        ASSERT_GE(m.frequencies.columns, 1) << n.key;
        ASSERT_LE(m.frequencies.columns, test::SyntheticInstrument::kPartials) << n.key;
        float largest = 0.0f;
        for (float a : m.amplitudes.values) {
            ASSERT_TRUE(std::isfinite(a)) << n.key;
            largest = std::max(largest, std::fabs(a));
        }
        EXPECT_NEAR(largest, 1.0f, 1e-6f) << n.key;
        for (size_t i = 0; i < m.frequencies.values.size(); ++i) {
            EXPECT_TRUE(std::isfinite(m.frequencies.values[i]) && std::isfinite(m.decays.values[i])) << n.key;
            EXPECT_GT(m.frequencies.values[i], 0.0f) << n.key;
        }
        // The fundamental stays within a few per cent of the note.
        EXPECT_NEAR(m.frequencies.at(0, 0), n.frequency.value(), 0.05f * n.frequency.value()) << n.key;
    }
    buildResonanceData(piano.param, *model);
    const ResonanceData& r = model->resonanceData;
    EXPECT_GT(r.firstAlwaysFreeResonator, 0u);
    ASSERT_EQ(r.noteResonators.size(), model->notes.size());
    for (const auto& list : r.noteResonators)
        for (unsigned i : list) EXPECT_LT(i, r.firstAlwaysFreeResonator);
}

}  // namespace
