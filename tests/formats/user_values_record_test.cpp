// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/user_values_record.h"

#include "formats/records/microtonal_tuning_record.h"
#include "tests/formats/archive_fixture.h"
#include "presets/instrument_identity.h"
#include "tests/formats/user_values_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qndl {
namespace {

using test::corrupt;
using test::currentLayoutRecord;
using test::fieldCurveConstant;
using test::kUpgrade;
using test::readRecord;
using test::readUserValues;
using test::RecordBytes;
using test::StoredValues;
using test::writeRecord;

// What every current-layout fixture stores, whatever its version.
void expectCommonFields(const UserValues& u) {
    // The expected name is worked out by running the stored strings through convertLegacyName. The
    // check thus follows that function's rules instead of repeating a result, and only the label
    // is expected exactly as stored.
    InstrumentId id{"Grand Model", "b", "Grand B"};
    convertLegacyName(id);
    EXPECT_EQ(u.instrument.name, id.name);
    EXPECT_EQ(u.instrument.variant, id.variant);
    EXPECT_EQ(u.instrument.label, "Grand B");
    EXPECT_EQ(u.volume, -3.5f);
    // Field 6 of the layout, so the curve holds 6.5. The same reading applies to fields 29, 31 and
    // 36 below, which are also stored in each version from 12 to 19.
    EXPECT_EQ(u.volumeFine, test::constantCurve(fieldCurveConstant(6)));
    EXPECT_EQ(u.levelOffsetIndex, 2);
    EXPECT_EQ(u.actionNoisesSwitch, 0);
    EXPECT_EQ(u.lastDamper, 70.0f);
    EXPECT_EQ(u.pedalNoise, -4.0f);
    EXPECT_EQ(u.keyReleaseNoise, -5.0f);
    EXPECT_EQ(u.dampingDuration, 1.5f);
    EXPECT_EQ(u.diapason, 442.0f);
    EXPECT_EQ(u.temperament, 3);
    // The fixtures store a full tuning by default, so these lines check the tables and not the
    // default marker.
    EXPECT_EQ(u.microtonalTuning.enabled, 1);
    EXPECT_EQ(u.microtonalTuning.scaleName, "pythagorean");
    EXPECT_EQ(u.microtonalTuning.steps.size(), 12u);
    EXPECT_EQ(u.microtonalTuning.keyboardMapping.referenceFrequency, 432.0f);
    EXPECT_EQ(u.microtonalTuning.keyboardMapping.middleNote, 62);
    // The stored map runs from 0 to 10 and ends with -1. A negative entry has to survive as it is.
    EXPECT_EQ(u.microtonalTuning.keyboardMapping.keyMap.back(), -1);
    EXPECT_EQ(u.microtonalTuning.keyboardMapping.name, "shifted");
    EXPECT_EQ(u.octaveStretching, 1.1f);
    EXPECT_EQ(u.sympatheticResonance, 0.7f);
    EXPECT_EQ(u.character, 0.8f);
    EXPECT_EQ(u.characterFine, test::constantCurve(fieldCurveConstant(29)));
    EXPECT_EQ(u.pickupSymmetry, 0.3f);
    EXPECT_EQ(u.pickupSymmetryFine, test::constantCurve(fieldCurveConstant(31)));
    EXPECT_EQ(u.pickupDistance, 0.9f);
    EXPECT_EQ(u.dynamics, 35.0f);
    EXPECT_EQ(u.quadraticEffect, 0.6f);
    EXPECT_EQ(u.quadraticEffectFine, test::constantCurve(fieldCurveConstant(36)));
    EXPECT_EQ(u.equalizer.keys, (std::vector<float>{100.0f, 8000.0f}));
    EXPECT_EQ(u.velocity.values, (std::vector<float>{0.1f, 0.9f}));
    EXPECT_EQ(u.stringLength, 1.2f);
    EXPECT_EQ(u.pianoSize, 1.3f);
    EXPECT_EQ(u.reverbSwitch, 0);
    EXPECT_EQ(u.reverbDuration, 2.5f);
    EXPECT_EQ(u.reverbWeight, -4.0f);
    EXPECT_EQ(u.roomDimensions, 30.0f);
    EXPECT_EQ(u.soundSpeed, 350.0f);
    EXPECT_EQ(u.lidPosition, 0.5f);
    // One or two values per sub-record are enough here: a sub-record read with the wrong length
    // would spoil the fields after it.
    EXPECT_EQ(u.unisonWidth, 1.1f);
    EXPECT_EQ(u.impedance, 1.4f);
    EXPECT_EQ(u.hammerNoise, 1.5f);
    EXPECT_EQ(u.strikePoint, 0.15f);
    EXPECT_EQ(u.tremoloSwitch, 1);
    EXPECT_EQ(u.tremoloRate, 3.5f);
    EXPECT_EQ(u.tremoloDepth, 6.0f);
    EXPECT_EQ(u.tremoloMonoSwitch, 1);
    EXPECT_EQ(u.tremoloSync, 4);
    EXPECT_EQ(u.limiterSwitch, 0);
    EXPECT_EQ(u.limiterSharpness, 1.5f);
    EXPECT_EQ(u.limiterThreshold, -3.0f);
    EXPECT_EQ(u.limiterGain, 2.0f);
    EXPECT_EQ(u.outputMode, 3);
    EXPECT_EQ(u.mics.size(), 5u);
    // The fixture switches on the last microphone alone, so this also shows that the list was read
    // through to its end.
    EXPECT_EQ(u.mics[4].enabled, 1);
    EXPECT_EQ(u.headDiameter, 18.0f);
    EXPECT_EQ(u.headAngle, 15.0f);
    // Fields the record does not hold keep the target's values.
    EXPECT_EQ(u.controlNotes, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(u.sampleGainRandomRange.low, 0.33f);
}

// Fields stored from a later version than 12, and what older records give.
void expectGatedFields(const UserValues& u, uint32_t v) {
    // Turns a layout field number into the curve the fixture stored for it, so each line below
    // names the field and the version it starts at.
    const auto stored = [](int field) { return test::constantCurve(fieldCurveConstant(field)); };
    // Versions 12 and 13 store a linear gain of 0.5, which reads as about -6.02. The tolerance is
    // for that conversion; the stored -7 needs none.
    EXPECT_NEAR(u.damperNoise, v >= 14 ? -7.0f : 20.0f * std::log10(0.5f), 1e-5f);
    EXPECT_EQ(u.damperPosition, v >= 14 ? 0.6f : 0.0f);
    EXPECT_EQ(u.damperPositionFine, v >= 14 ? stored(11) : test::constantCurve(1));
    EXPECT_EQ(u.mute, v >= 16 ? 0.25f : 0.0f);
    // The mute curve starts three versions after the mute value. Versions 16 to 18 must therefore
    // pair a stored value with the fallback curve, and one shared version test for both would be
    // wrong.
    EXPECT_EQ(u.muteFine, v >= 19 ? stored(14) : test::constantCurve(0));
    EXPECT_EQ(u.feltDamperNoiseFine, v >= 14 ? stored(18) : test::constantCurve(0));
    EXPECT_EQ(u.keyReleaseNoiseFine, v >= 14 ? stored(19) : test::constantCurve(0));
    EXPECT_EQ(u.dampingDurationFine, v >= 14 ? stored(20) : test::constantCurve(1));
    EXPECT_EQ(u.detune, v >= 13 ? stored(24) : test::constantCurve(0));
    EXPECT_EQ(u.noteResonance, v >= 15 ? stored(27) : test::constantCurve(1));
    EXPECT_EQ(u.pickupDistanceFine, v >= 13 ? stored(33) : test::constantCurve(1));
    // The vectors are named first because a conditional expression cannot take braced lists as its
    // operands.
    const std::vector<float> noteOffStored = {0.5f, 0.75f};
    const std::vector<float> noteOffOlder = {1, 1};
    EXPECT_EQ(u.noteOffVelocity.values, v >= 14 ? noteOffStored : noteOffOlder);
    const std::vector<float> sustainStored = {0, 0.5f, 1};
    // The fallback has four points, with keys at about 0.197 and 0.748 between the ends, while the
    // stored curve has three. Comparing keys is enough to tell the two apart.
    const std::vector<float> sustainOlder = {0, 25.0f / 127, 95.0f / 127, 1};
    EXPECT_EQ(u.sustainVelocity.keys, v >= 14 ? sustainStored : sustainOlder);
    EXPECT_EQ(u.stringsLengthFine, v >= 14 ? stored(42) : test::constantCurve(1));
    EXPECT_EQ(u.duplexScaleResonance, v >= 14 ? 0.4f : -1.0f);
    EXPECT_EQ(u.wahSwitch, v >= 17 ? 1 : 0);
    // Switch and threshold start at version 17, the other four values at 18, so version 17 is a
    // mix of stored and fallback values.
    EXPECT_EQ(u.wahThreshold, v >= 17 ? -20.0f : -15.0f);
    EXPECT_EQ(u.wahPedal, v >= 18 ? 0.3f : 0.0f);
    EXPECT_EQ(u.wahMix, v >= 18 ? 0.7f : 1.0f);
    EXPECT_EQ(u.wahRate, v >= 18 ? 3.0f : 2.0f);
    EXPECT_EQ(u.wahDepth, v >= 18 ? 0.6f : 0.8f);
    // Versions before 14 leave the damper position and the duplex scale
    // resonance to the instrument.
    EXPECT_EQ(u.defaultsPending, v < 14);
}

// Each version is read from a hand-built record into a dirty target. Fields common to the versions
// and fields that depend on the version are then checked separately, so a new version mainly means
// a new line in the second set.
TEST(UserValuesRecordTest, EveryCurrentLayoutVersionReadsWithItsDefaults) {
    for (uint32_t v = 12; v <= 19; ++v) {
        SCOPED_TRACE("record version " + std::to_string(v));
        RecordBytes b = currentLayoutRecord(v);
        UserValues u = test::dirtyUserValues();
        test::ReadResult r = readUserValues(u, b);
        ASSERT_EQ(r.error, "");
        // The fixture's length differs between versions, so ending exactly at its last byte
        // confirms each gate and each skipped item.
        EXPECT_EQ(r.consumed, static_cast<int64_t>(b.bytes.size()));
        expectCommonFields(u);
        expectGatedFields(u, v);
    }
}

// Compares the writer with bytes built from the layout table. A round trip alone would pass if
// reader and writer shared the same mistake, such as two fields swapped in both.
TEST(UserValuesRecordTest, WriterProducesTheVersion19LayoutByteForByte) {
    StoredValues s;
    s.name = "grandmodel";  // already clean, so reading changes nothing
    RecordBytes fixture = currentLayoutRecord(19, s);
    UserValues u = test::dirtyUserValues();
    ASSERT_EQ(readUserValues(u, fixture).error, "");
    // The writer takes no version argument; it must always give the newest layout, 19.
    test::WriteResult w = writeRecord([&](Archive& ar) { serializeUserValuesRecord(u, ar); });
    EXPECT_EQ(w.error, "");
    EXPECT_EQ(w.bytes, fixture.bytes);
}

// Values unlike the defaults in every stored field.
UserValues distinctValues() {
    UserValues u;
    u.instrument = {"uprightmodel", "bright", "Upright (bright)"};
    // Gives each float its own value, from 6 / 16 = 0.375 up to at most 103 / 16 = 6.4375.
    // Sixteenths are exact in a float, so the tests can compare for equality. Each curve starts at
    // its own id for the same reason.
    for (unsigned id = 6; id <= 103; ++id) {
        if (float* f = u.floatSlot(id)) *f = static_cast<float>(id) / 16.0f;
        if (InterpolatedData* c = u.curveSlot(id)) c->setLine(0.0f, 1.0f, static_cast<float>(id), 1.0f);
    }
    // The assignments from here override the loop where its values will not do. A limiter
    // threshold of id / 16, for example, is positive and would be refused when written.
    u.diapason = 443.0f;
    u.limiterSharpness = 2.0f;
    u.limiterThreshold = -4.0f;
    u.limiterGain = 1.0f;
    u.headDiameter = 16.0f;
    u.headAngle = -20.0f;
    u.strikePoint = 0.2f;
    // The loop's keys 0 and 1 would be clamped to 60 on reading and break the round trip; 80 and
    // 9000 lie inside the range.
    u.equalizer.setLine(80.0f, 9000.0f, 3.0f, -1.0f);
    u.levelOffsetIndex = 5;
    u.temperament = 2;
    u.actionNoisesSwitch = 0;
    u.reverbSwitch = 0;
    u.tremoloSwitch = 1;
    u.tremoloMonoSwitch = 1;
    u.tremoloSync = 7;
    u.limiterSwitch = 0;
    u.wahSwitch = 1;
    u.outputMode = 4;
    // These switches are set against their usual state, level compensation off and delay
    // compensation on, so a swap of the two neighbours shows.
    u.micLevelCompensation = 0;
    u.micDelayCompensation = 1;
    u.mics[2].enabled = 1;
    u.mics[3].levels[4] = -3.0f;
    u.head = {0.1f, 0.2f, 0.3f};
    u.spectrumProfile = {1, 2, 3, 4, 5, 6, 7, 8};
    // One entry makes the profile list non-empty, a form the hand-built hammer records do not
    // contain.
    u.profilFine.push_back(NoteProfile{48.0f, test::constantCurve(2.0f)});
    u.strikePointRandomRange.enabled = 1;
    u.microtonalTuning.enabled = 1;
    u.microtonalTuning.scaleName = "meantone";
    u.microtonalTuning.steps = {76, 193, 310, 386, 503, 579, 697, 773, 890, 1007, 1083, 1200};
    u.microtonalTuning.keyboardMapping.referenceNote = 57;
    return u;
}

// Compares by parameter id across the kinds of slot, then by name for the parts the loop does not
// cover. New parameters with a slot are therefore checked without touching this test.
TEST(UserValuesRecordTest, RoundTripGivesEveryStoredFieldItsValue) {
    UserValues original = distinctValues();
    test::WriteResult w = writeRecord([&](Archive& ar) { serializeUserValuesRecord(original, ar); });
    ASSERT_EQ(w.error, "");

    // A dirty target makes a field that is written but not read show up as 999 or 7 and not as a
    // plausible default.
    UserValues back = test::dirtyUserValues();
    test::ReadResult r = readRecord(w.bytes, [&](Archive& ar) { readUserValuesRecord(back, ar); });
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.consumed, static_cast<int64_t>(w.bytes.size()));
    for (unsigned id = 6; id <= 103; ++id) {
        SCOPED_TRACE("parameter id " + std::to_string(id));
        // The original decides which slots exist, and the copy is asked for the same id. Both are
        // the same type, so a slot found in one is there in the other.
        if (const float* f = original.floatSlot(id)) {
            EXPECT_EQ(*back.floatSlot(id), *f);
        }
        if (const int32_t* i = original.intSlot(id)) {
            EXPECT_EQ(*back.intSlot(id), *i);
        }
        if (const InterpolatedData* c = original.curveSlot(id)) {
            EXPECT_EQ(*back.curveSlot(id), *c);
        }
        if (const auto* vec = original.floatVectorSlot(id)) {
            EXPECT_EQ(*back.floatVectorSlot(id), *vec);
        }
    }
    EXPECT_EQ(back.instrument.name, "uprightmodel");
    EXPECT_EQ(back.instrument.label, "Upright (bright)");
    EXPECT_EQ(back.levelOffsetIndex, 5);
    EXPECT_EQ(back.microtonalTuning, original.microtonalTuning);
    EXPECT_EQ(back.mics, original.mics);
    EXPECT_TRUE(equalNoteProfiles(back.profilFine, original.profilFine));
    EXPECT_EQ(back.strikePointRandomRange.enabled, 1);
    // A newest record with a set strike point holds everything it needs, so nothing is left for
    // the instrument to fill in.
    EXPECT_FALSE(back.defaultsPending);
    // These come from the dirty target, not from the original, because the record does not carry
    // control notes.
    EXPECT_EQ(back.controlNotes, (std::vector<float>{1.0f, 2.0f}));

    // Writing the copy again also covers stored parts that no line above compares.
    test::WriteResult again = writeRecord([&](Archive& ar) { serializeUserValuesRecord(back, ar); });
    EXPECT_EQ(again.bytes, w.bytes);
}

// Both corrections happen on reading, even for the newest version: the equalizer keys 20 and 20000
// move to the limits 60 and 14000, and the space in "Grand Model" goes.
TEST(UserValuesRecordTest, ReadingCleansTheIdentityAndClampsTheEqualizer) {
    StoredValues s;
    s.eqLowKey = 20.0f;
    s.eqHighKey = 20000.0f;
    UserValues u;
    ASSERT_EQ(readUserValues(u, currentLayoutRecord(19, s)).error, "");
    EXPECT_EQ(u.equalizer.keys, (std::vector<float>{60.0f, 14000.0f}));
    EXPECT_EQ(u.instrument.name.find(' '), std::string::npos);
}

// The three cases mark the limits of the conversion. A gain of 0 gives the floor of -100 where a
// logarithm would give minus infinity, 10 is held at 4 and gives about 12.04, and 1 gives 0.
TEST(UserValuesRecordTest, DamperGainOfVersions12And13IsConvertedToDecibels) {
    struct Case {
        uint32_t version;
        float gain;
        float decibels;
    } cases[] = {{13, 0.0f, -100.0f}, {13, 10.0f, 20.0f * std::log10(4.0f)}, {12, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        StoredValues s;
        s.damperGain = c.gain;
        UserValues u = test::dirtyUserValues();
        ASSERT_EQ(readUserValues(u, currentLayoutRecord(c.version, s)).error, "");
        EXPECT_NEAR(u.damperNoise, c.decibels, 1e-4f);
        // These versions store no position, so it reads as 0 and the flag below leaves the real
        // value to the instrument.
        EXPECT_EQ(u.damperPosition, 0.0f);
        EXPECT_TRUE(u.defaultsPending);
    }
}

// Pairs of values on either side of each limit fix whether the limit itself is allowed. The
// diapason must lie strictly between 1 and 1000, sharpness may be 0 or 10, the threshold may be 0
// but not -200, and the gain must stay below 10.
TEST(UserValuesRecordTest, RangeChecksStopReadingAfterTheStoredValue) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        // A pointer to member lets one table change different fields of the fixture, one per case.
        float StoredValues::*field;
        float value;
        int check;  // 0: accepted
    } cases[] = {
        {"diapason 1", &StoredValues::diapason, 1.0f, 1315},
        {"diapason 1000", &StoredValues::diapason, 1000.0f, 1315},
        {"diapason NaN", &StoredValues::diapason, nan, 1315},
        {"diapason 1.0001", &StoredValues::diapason, 1.0001f, 0},
        {"diapason 999.9", &StoredValues::diapason, 999.9f, 0},
        {"sharpness 0", &StoredValues::limiterSharpness, 0.0f, 0},
        {"sharpness 10", &StoredValues::limiterSharpness, 10.0f, 0},
        {"sharpness -0.01", &StoredValues::limiterSharpness, -0.01f, 1451},
        {"sharpness 10.01", &StoredValues::limiterSharpness, 10.01f, 1451},
        {"threshold 0", &StoredValues::limiterThreshold, 0.0f, 0},
        {"threshold -200", &StoredValues::limiterThreshold, -200.0f, 1452},
        {"threshold 0.5", &StoredValues::limiterThreshold, 0.5f, 1452},
        {"gain 9.99", &StoredValues::limiterGain, 9.99f, 0},
        {"gain 10", &StoredValues::limiterGain, 10.0f, 1453},
        {"gain NaN", &StoredValues::limiterGain, nan, 1453},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoredValues s;
        // The member access binds tighter than the pointer-to-member operator, so this is the
        // field of s that c.field names.
        s.*c.field = c.value;
        UserValues u = test::dirtyUserValues();
        // The fixture stores 3 and 1 for these two fields, so 6 and 5 can remain only if reading
        // stopped before them.
        u.temperament = 6;
        u.wahSwitch = 5;
        test::ReadResult r = readUserValues(u, currentLayoutRecord(19, s));
        if (c.check == 0) {
            EXPECT_EQ(r.error, "");
            continue;
        }
        EXPECT_EQ(r.error, corrupt("dorevuv", c.check));
        if (c.check == 1315) {
            // The value is put into the target before it is checked, so even a refused one is
            // found there. NaN never equals itself and needs its own test.
            EXPECT_TRUE(std::isnan(c.value) ? std::isnan(u.diapason) : u.diapason == c.value);
            EXPECT_EQ(u.temperament, 6);  // the next field is not reached
        } else {
            // The limiter sits between these two fields: the temperament has already been read as
            // 3, while the switch right after the limiter keeps its 5.
            EXPECT_EQ(u.temperament, 3);
            EXPECT_EQ(u.wahSwitch, 5);
        }
    }
}

// The writer applies the same limits and check numbers as the reader, so it reports an error for
// values that could not be read back.
TEST(UserValuesRecordTest, WriterRefusesValuesOutOfRange) {
    UserValues good = distinctValues();
    // A complete record of the unchanged values, used below as the reference for how far each
    // refused record got.
    const test::WriteResult full = writeRecord([&](Archive& ar) { serializeUserValuesRecord(good, ar); });
    struct Case {
        float UserValues::*field;
        float value;
        int check;
    } cases[] = {{&UserValues::diapason, 0.0f, 1315},
                 {&UserValues::limiterSharpness, 11.0f, 1451},
                 {&UserValues::limiterThreshold, -200.0f, 1452},
                 {&UserValues::limiterGain, 10.0f, 1453}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        // Each case starts again from the good values, so just one field is out of range and the
        // check that answers is known.
        UserValues bad = good;
        bad.*c.field = c.value;
        test::WriteResult w = writeRecord([&](Archive& ar) { serializeUserValuesRecord(bad, ar); });
        EXPECT_EQ(w.error, corrupt("dorevuv", c.check));
        // The record ends with the refused value.
        ASSERT_GE(w.bytes.size(), 4u);
        ASSERT_LT(w.bytes.size(), full.bytes.size());
        // Up to the refused value the bytes are those of a good record, so nothing before it was
        // altered or left out.
        EXPECT_TRUE(std::equal(w.bytes.begin(), w.bytes.end() - 4, full.bytes.begin()));
        float last;
        // Copies the four bytes because a float cannot be read in place from a byte buffer with no
        // promise of alignment.
        std::memcpy(&last, &w.bytes[w.bytes.size() - 4], 4);
        EXPECT_EQ(last, c.value);
    }
}

// Versions above 19 are too new and ask for an upgrade. Versions 10 and 11 lie between the old
// layout, which ends at 9, and the current one, which starts at 12; they are refused with another
// message and no version note.
TEST(UserValuesRecordTest, VersionsRefusedOrTooNew) {
    struct Case {
        uint32_t version;
        const char* error;
        bool versionNote;
    } cases[] = {{20, kUpgrade, true}, {0xFFFFFFFFu, kUpgrade, true}, {10, "settings not loaded", false},
                 {11, "settings not loaded", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        RecordBytes b = currentLayoutRecord(19);
        b.bytes[0] = static_cast<unsigned char>(c.version);
        // One byte fills the upper three, which is enough for the versions in the table: 20 gives
        // 20, 0, 0, 0 and 0xFFFFFFFF gives 255 four times. A version such as 300 would come out
        // wrong.
        b.bytes[1] = b.bytes[2] = b.bytes[3] = static_cast<unsigned char>(c.version >> 8);
        UserValues u = test::dirtyUserValues();
        test::ReadResult r = readUserValues(u, b);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.hasNote("VERSION_ERROR"), c.versionNote);
        // The refusal comes right after the version word, before the first field is touched.
        if (!c.versionNote) {
            EXPECT_EQ(r.consumed, 4);
            EXPECT_EQ(u.volume, test::kDirtyValue);
        }
    }
}

TEST(UserValuesRecordTest, SkippedItemsOfVersions12And17KeepTheFollowingFieldsInStep) {
    // Each fixture holds the extra items; the fields after them read right
    // (checked by the version table too) and the record ends exactly.
    for (uint32_t v : {12u, 17u}) {
        RecordBytes b = currentLayoutRecord(v);
        UserValues u = test::dirtyUserValues();
        test::ReadResult r = readUserValues(u, b);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.consumed, static_cast<int64_t>(b.bytes.size()));
        // In version 12 the dropped float and curve come directly before this field, so it is the
        // first to go wrong if they are not skipped whole.
        EXPECT_EQ(u.levelOffsetIndex, 2);
        // In version 17 the dropped integer 55 comes directly before the threshold. Version 12
        // stores no threshold and gives the fallback -15.
        EXPECT_EQ(u.wahThreshold, v == 17 ? -20.0f : -15.0f);
    }
}

TEST(UserValuesRecordTest, DefaultTuningMarkerEndsTheTuningRecord) {
    StoredValues s;
    s.defaultTuning = true;
    UserValues u = test::dirtyUserValues();
    // An enabled tuning with a name of its own shows that the marker resets the target and does
    // not just leave it alone.
    u.microtonalTuning.enabled = 1;
    u.microtonalTuning.scaleName = "old";
    RecordBytes b = currentLayoutRecord(19, s);
    test::ReadResult r = readUserValues(u, b);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.consumed, static_cast<int64_t>(b.bytes.size()));
    MicrotonalTuning defaults;
    defaults.setDefault();
    EXPECT_EQ(u.microtonalTuning, defaults);
    // A field stored after the tuning record: it reads right only if the marker really ended that
    // record.
    EXPECT_EQ(u.octaveStretching, 1.1f);

    // A tuning that carries the marker in memory is written in the form the
    // reader takes, so the record stays readable.
    UserValues marked = distinctValues();
    // The marker value in the enabled field, together with the full meantone tables that
    // distinctValues sets.
    marked.microtonalTuning.enabled = 999999;
    test::WriteResult w = writeRecord([&](Archive& ar) { serializeUserValuesRecord(marked, ar); });
    ASSERT_EQ(w.error, "");
    UserValues back;
    test::ReadResult rb = readRecord(w.bytes, [&](Archive& ar) { readUserValuesRecord(back, ar); });
    EXPECT_EQ(rb.error, "");
    EXPECT_EQ(rb.consumed, static_cast<int64_t>(w.bytes.size()));
    // The meantone tables do not survive: on reading, the marker stands for the default tuning,
    // whatever stood beside it in memory.
    EXPECT_EQ(back.microtonalTuning, defaults);
    // The head angle is the last value of the record, so a match here means the reader stayed in
    // step to the very end.
    EXPECT_EQ(back.headAngle, marked.headAngle);
}

// Reads the tuning record on its own. The tables do follow the version word, yet only its 4 bytes
// may be consumed.
TEST(UserValuesRecordTest, TooNewTuningRecordIsAVersionError) {
    RecordBytes b;
    test::appendTuning(b, 2);
    MicrotonalTuning t;
    test::ReadResult r = readRecord(b.bytes, [&](Archive& ar) { readMicrotonalTuningRecord(t, ar); });
    EXPECT_EQ(r.error, kUpgrade);
    EXPECT_TRUE(r.hasNote("VERSION_ERROR"));
    EXPECT_EQ(r.consumed, 4);
}

// A version 2 hammer record leaves a note behind, and the note outlasts the record that caused it.
// The second record is complete by itself and still ends with its defaults pending.
TEST(UserValuesRecordTest, NeedUpgradeNoteOfAnEarlierRecordLeavesDefaultsPending) {
    StoredValues old;
    old.hammerVersion = 2;
    RecordBytes b = currentLayoutRecord(19, old);
    b.append(currentLayoutRecord(19));
    UserValues first;
    UserValues second;
    // Both reads have to use the same archive. With one archive each, the second read would know
    // nothing of the first record's note.
    test::ReadResult r = readRecord(b.bytes, [&](Archive& ar) {
        readUserValuesRecord(first, ar);
        readUserValuesRecord(second, ar);
    });
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(first.defaultsPending);
    // The version 2 hammer record holds no strike point, so the field gets the unset value, while
    // the second record brings its own 0.15.
    EXPECT_EQ(first.strikePoint, kStrikePointUnset);
    EXPECT_EQ(second.strikePoint, 0.15f);
    EXPECT_TRUE(second.defaultsPending);
}

// The strike point is stored here, but with a value that means nothing was chosen. NaN counts as
// unset too, and comparing it with kStrikePointUnset would not find it, since NaN equals nothing.
TEST(UserValuesRecordTest, UnsetStrikePointLeavesDefaultsPending) {
    for (float strike : {kStrikePointUnset, std::numeric_limits<float>::quiet_NaN()}) {
        StoredValues s;
        s.strikePoint = strike;
        UserValues u;
        ASSERT_EQ(readUserValues(u, currentLayoutRecord(19, s)).error, "");
        EXPECT_TRUE(u.defaultsPending);
    }
}

// A record that ends too early is reported as a stream error, not as a version or range error.
TEST(UserValuesRecordTest, ShortRecordGivesInvalidStream) {
    RecordBytes b = currentLayoutRecord(19).cut(3);
    UserValues u;
    EXPECT_EQ(readUserValues(u, b).error, "invalid stream");
}

}  // namespace
}  // namespace qndl
