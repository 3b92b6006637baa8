// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/user_values.h"

#include "params/records/instrument_data.h"
#include "params/records/pedal_values.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <new>

namespace qndl {
namespace {

// Exercises the user-value record from creation to use: the state it starts in, the validation
// codes, the guard words at its two ends, copying, the filling of unset values from an instrument,
// and lookup of fields by number. validate() returns a code and changes nothing the tests rely on,
// while check() turns a bad record into a warning. The defaultsPending flag links several tests:
// while it is set, unset markers are acceptable, and applyInstrumentDefaults() replaces them and
// clears it. A record whose guard is damaged must be repaired before it is destroyed, since its
// destructor ends the process.
TEST(UserValues, NewRecordPassesValidationAndHasUnsetMarkers) {
    UserValues v;
    EXPECT_EQ(UserValues::validate(v), kUserValuesOk);
    EXPECT_TRUE(v.defaultsPending);
    EXPECT_TRUE(v.instrument.name.empty());
    // This marker and the -1 below stand for "not set yet"; applyInstrumentDefaults() looks for
    // them later.
    EXPECT_EQ(v.strikePoint, kStrikePointUnset);
    EXPECT_EQ(v.duplexScaleResonance, -1.0f);
    EXPECT_EQ(v.damperPosition, 0.0f);
    EXPECT_EQ(v.spectrumProfile.size(), 8u);
    EXPECT_EQ(v.controlNotes, (std::vector<float>{36, 60, 84}));
    EXPECT_EQ(v.strikePointRandomRange.mode, AutoRandomizeRange::kMultiplicative);
    EXPECT_EQ(v.strikePointRandomRange.enabled, 0);
    EXPECT_EQ(v.strikePointRandomRange.low, 1.0f);
    EXPECT_EQ(v.sampleGainRandomRange.mode, AutoRandomizeRange::kAdditive);
    // An assertion, not an expectation, because the lines below index into the list.
    ASSERT_EQ(v.mics.size(), 5u);
    EXPECT_EQ(v.mics[0].levels, (std::vector<float>{0, -60, -60, -60, -60}));
    EXPECT_EQ(v.mics[3].levels, (std::vector<float>{-12, -12, -60, -60, -60}));
    EXPECT_EQ(v.mics[4].position, (std::vector<float>{1.54f, 0.84f, 1.76f}));
    EXPECT_EQ(v.mics[2].enabled, 0);

    test::NoticeCapture capture;
    // The counter is compared with its earlier value, so warnings raised by tests that ran before
    // do not matter.
    const int before = warningCount();
    UserValues::check(v, "test");
    EXPECT_EQ(warningCount(), before);
}

// Each row spoils one thing in an otherwise new record and names the code that validate() must
// answer with.
TEST(UserValues, ValidateRefusesEachInconsistency) {
    struct Case {
        const char* what;
        std::function<void(UserValues&)> spoil;
        int code;
    } cases[] = {
        {"diapason low", [](UserValues& v) { v.diapason = 1.0f; }, kUserValuesBadDiapason},
        {"diapason nan", [](UserValues& v) { v.diapason = NAN; }, kUserValuesBadDiapason},
        {"temperament", [](UserValues& v) { v.temperament = 7; }, kUserValuesBadTemperament},
        {"temperament neg", [](UserValues& v) { v.temperament = -1; }, kUserValuesBadTemperament},
        {"tuning", [](UserValues& v) { v.microtonalTuning.steps.clear(); }, kUserValuesBadMicrotonalTables},
        {"profile", [](UserValues& v) { v.spectrumProfile.resize(7); }, kUserValuesBadSpectrumProfile},
        {"sound speed", [](UserValues& v) { v.soundSpeed = 4001.0f; }, kUserValuesBadSoundSpeed},
        {"output mode", [](UserValues& v) { v.outputMode = 5; }, kUserValuesBadOutputMode},
        {"empty curve", [](UserValues& v) { v.muteFine = InterpolatedData(); }, kUserValuesBadCurve},
        {"vector curve", [](UserValues& v) { v.equalizer.setConstantVector({1, 2}); }, kUserValuesBadCurve},
        {"equalizer key", [](UserValues& v) { v.equalizer.keyAt(0) = 0.0f; }, kUserValuesBadCurve},
        {"mic count", [](UserValues& v) { v.mics.pop_back(); }, kUserValuesBadMicList},
        {"mic position", [](UserValues& v) { v.mics[1].position.resize(2); }, kUserValuesBadMicList},
        {"head", [](UserValues& v) { v.head.push_back(0); }, kUserValuesBadHead},
        {"profiles",
         [](UserValues& v) {
             // A two-value spectrum is enough to make the note profile inconsistent; its other
             // fields keep their defaults.
             NoteProfile p;
             p.spectrum.setConstantVector({1, 2});
             v.profilFine.push_back(p);
         },
         kUserValuesBadNoteProfiles},
        {"range", [](UserValues& v) { v.strikePointRandomRange.mode = 0; }, kUserValuesBadRandomRange},
        // Numbers the engine reads must be finite.
        {"volume nan", [](UserValues& v) { v.volume = NAN; }, kUserValuesBadNumber},
        {"head angle inf", [](UserValues& v) { v.headAngle = INFINITY; }, kUserValuesBadNumber},
        {"unison extra", [](UserValues& v) { v.unisonExtra = NAN; }, kUserValuesBadNumber},
        {"profile value", [](UserValues& v) { v.spectrumProfile[3] = -INFINITY; }, kUserValuesBadNumber},
        {"mic level", [](UserValues& v) { v.mics[4].levels[2] = NAN; }, kUserValuesBadNumber},
        {"mic delay", [](UserValues& v) { v.mics[0].delays[0] = NAN; }, kUserValuesBadNumber},
        {"range bound", [](UserValues& v) { v.strikePointRandomRange.low = NAN; }, kUserValuesBadNumber},
        {"control note", [](UserValues& v) { v.controlNotes[1] = NAN; }, kUserValuesBadNumber},
        {"strike point completed",
         [](UserValues& v) {
             // NaN alone would pass, as the last check of this test shows. Clearing the pending
             // flag as well means that nothing will replace the value any more, so it counts as a
             // bad number.
             v.strikePoint = NAN;
             v.defaultsPending = false;
         },
         kUserValuesBadNumber},
    };
    // A new record for each row keeps one fault from hiding the next, as validate() returns a
    // single code.
    for (const Case& k : cases) {
        UserValues v;
        k.spoil(v);
        EXPECT_EQ(UserValues::validate(v), k.code) << k.what;
    }
    // Limits that pass.
    UserValues v;
    // These three sit inside the accepted ranges: sound speed 4001 and output mode 5 are refused
    // above, while 20 and 4 pass here.
    v.diapason = 999.9f;
    v.soundSpeed = 20.0f;
    v.outputMode = 4;
    EXPECT_EQ(UserValues::validate(v), kUserValuesOk);
    // A NaN Strike Point is the unset marker of older files while defaults
    // are pending.
    v.strikePoint = NAN;
    EXPECT_EQ(UserValues::validate(v), kUserValuesOk);
}

// Damage to a guard is reported by check() with exactly one warning and does not end the process,
// unlike destruction.
TEST(UserValues, CorruptedGuardWordIsDetected) {
    UserValues v;
    v.lastGuard.overwrite(0x12345678u);
    EXPECT_EQ(UserValues::validate(v), kUserValuesBadGuard);
    test::NoticeCapture capture;
    const int before = warningCount();
    UserValues::check(v, "unit");
    EXPECT_EQ(warningCount(), before + 1);
    // Without this the destructor of v would end the whole test run, as the next test shows.
    v.lastGuard.overwrite(decltype(v.lastGuard)::kLive);  // repaired before it is destroyed
}

TEST(UserValuesDeath, DestroyingACorruptedRecordIsFatal) {
    // The block runs in a child process, so the fatal end does not touch this one. The record is
    // made with new so that the delete marks the exact moment of destruction. The second half of
    // the expected text is the word written into the guard.
    EXPECT_DEATH(
        {
            auto* v = new UserValues;
            v->firstGuard.overwrite(0xdeadbeefu);
            delete v;
        },
        "corrupted 75736572:deadbeef");
}

// Sets values of several kinds away from their defaults, so that a field left out of the copy
// shows up.
TEST(UserValues, AssignmentCopiesEverythingButTheGuards) {
    UserValues a;
    a.instrument.name = "Grand";
    a.volume = -3.0f;
    a.detune.insertPoint(60.0f, 5.0f);
    a.profilFine.push_back(NoteProfile{60.0f, {}});
    a.mics[2].enabled = 1;
    a.controlNotes = {48};
    a.velocityLaw = 1;
    a.defaultsPending = false;
    UserValues b;
    // A wrong word on purpose: had assignment copied the guard of a, this value would be gone
    // afterwards.
    b.firstGuard.overwrite(0x1u);
    b = a;
    EXPECT_EQ(b.firstGuard.value(), 0x1u);  // assignment keeps the target's own words
    // Restored now that the check is done, so that b can be destroyed.
    b.firstGuard.overwrite(decltype(b.firstGuard)::kLive);
    EXPECT_EQ(b.instrument.name, "Grand");
    EXPECT_EQ(b.volume, -3.0f);
    EXPECT_EQ(b.detune, a.detune);
    EXPECT_EQ(b.profilFine.size(), 1u);
    EXPECT_EQ(b.mics[2].enabled, 1);
    EXPECT_EQ(b.controlNotes, a.controlNotes);
    EXPECT_EQ(b.velocityLaw, 1);
    EXPECT_FALSE(b.defaultsPending);
    // Copy construction is a separate path from assignment: here the new object must come out with
    // a live guard of its own.
    const UserValues c(a);
    EXPECT_TRUE(c.firstGuard.intact());
    EXPECT_EQ(c.volume, -3.0f);
}

TEST(UserValues, ApplyInstrumentDefaultsFillsTheUnsetValues) {
    InstrumentData data;
    // Two points at the ends of the range make the expected numbers easy to work out by hand.
    data.strikePointCurve.setFloatPoints({21, 108}, {0.1f, 0.15f});
    data.instrumentExtras.damperPositionCurve.setFloatPoints({21, 108}, {0.8f, 0.9f});

    UserValues v;
    UserValues::applyInstrumentDefaults(v, nullptr);  // no instrument: nothing
    EXPECT_TRUE(v.defaultsPending);
    EXPECT_EQ(v.strikePoint, kStrikePointUnset);

    UserValues::applyInstrumentDefaults(v, &data);
    EXPECT_FALSE(v.defaultsPending);
    // The single value is the middle of the two ends, (0.1 + 0.15) / 2 = 0.125, and the Fine curve
    // carries the rest as a factor: 0.1 / 0.125 = 0.8 at note 21 and 0.15 / 0.125 = 1.2 at note
    // 108. Their product gives back the instrument's curve.
    EXPECT_EQ(v.strikePoint, 0.125f);
    EXPECT_FLOAT_EQ(v.strikePoint * v.strikePointFine.evaluate(21), 0.1f);
    EXPECT_FLOAT_EQ(v.strikePoint * v.strikePointFine.evaluate(108), 0.15f);
    // The damper position is split differently: the value becomes 1 and the Fine curve is the
    // instrument's curve itself.
    EXPECT_EQ(v.damperPosition, 1.0f);
    EXPECT_EQ(v.damperPositionFine, data.instrumentExtras.damperPositionCurve);
    EXPECT_EQ(v.duplexScaleResonance, 1.0f);
    EXPECT_EQ(UserValues::validate(v), kUserValuesOk);

    // Values the preset sets are kept; a NaN strike point counts as unset.
    UserValues w;
    // Neither value equals its unset marker (0 and -1), so both must survive the filling.
    w.damperPosition = 0.7f;
    w.duplexScaleResonance = 0.4f;
    w.strikePoint = NAN;
    UserValues::applyInstrumentDefaults(w, &data);
    EXPECT_EQ(w.damperPosition, 0.7f);
    EXPECT_EQ(w.duplexScaleResonance, 0.4f);
    EXPECT_EQ(w.strikePoint, 0.125f);

    // Without pending defaults nothing changes.
    UserValues x;
    // The flag decides, not the marker: the strike point still holds the unset value and is left
    // so.
    x.defaultsPending = false;
    UserValues::applyInstrumentDefaults(x, &data);
    EXPECT_EQ(x.strikePoint, kStrikePointUnset);

    // An instrument without a usable strike-point curve gives Fine 1.
    InstrumentData bare;
    UserValues y;
    UserValues::applyInstrumentDefaults(y, &bare);
    EXPECT_TRUE(y.strikePointFine.isConstant());
    EXPECT_EQ(y.strikePointFine.getConstantValue(), 1.0f);
    EXPECT_EQ(y.damperPosition, 0.0f);  // no curve to take: stays with the instrument's
}

TEST(UserValues, SlotsReachTheirFields) {
    UserValues v;
    EXPECT_EQ(v.floatSlot(27), &v.strikePoint);
    EXPECT_EQ(v.intSlot(10), &v.microtonalTuning.enabled);
    EXPECT_EQ(v.curveSlot(30), &v.characterFine);
    EXPECT_EQ(v.floatVectorSlot(23), &v.spectrumProfile);
    // Totals over the whole number range. Giving a field a slot, or taking one away, means
    // changing the totals below.
    int floats = 0, ints = 0, curves = 0;
    for (unsigned id = 0; id < 110; ++id) {
        // Each comparison counts as 0 or 1, so the sum is the number of kinds that claim this id.
        // More than one would make the id ambiguous.
        const int kinds = (v.floatSlot(id) != nullptr) + (v.intSlot(id) != nullptr) + (v.curveSlot(id) != nullptr) +
                          (v.floatVectorSlot(id) != nullptr);
        EXPECT_LE(kinds, 1) << id;
        floats += v.floatSlot(id) != nullptr;
        ints += v.intSlot(id) != nullptr;
        curves += v.curveSlot(id) != nullptr;
    }
    EXPECT_EQ(floats, 49);
    EXPECT_EQ(ints, 12);
    EXPECT_EQ(curves, 27);
    EXPECT_EQ(v.floatSlot(1), nullptr);  // pedals live in PedalValues
    PedalValues p;
    EXPECT_EQ(p.slot(5), &p.pitchBend);
    // The first number past the pedals gives null, not an address outside the record.
    EXPECT_EQ(p.slot(6), nullptr);
}

}  // namespace
}  // namespace qndl
