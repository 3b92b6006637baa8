// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/instrument/instrument_extras_record.h"

#include "tests/formats/archive_fixture.h"
#include "tests/formats/instrument_record_bytes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

using test::corrupt;
using test::RecordBytes;

// Reads the record with the "tri" note already in the archive (negative:
// none), then an int32 that follows it.
test::ReadResult readExtras(const RecordBytes& record, InstrumentExtras& e, int32_t tri = -1) {
    // Works on a copy, because adding the marker changes the bytes and the caller's record is
    // const.
    RecordBytes bytes = record;
    bytes.i32(0x7e57);
    int32_t trailer = 0;
    test::ReadResult r = test::readRecord(bytes.bytes, [&](Archive& ar) {
        // The note has to be there before the record is read, since the older versions look it up
        // while they are being read.
        if (tri >= 0) ar.addNote("tri", tri);
        readInstrumentExtras(e, ar);
        trailer = ar.readInt32();
    });
    if (r.error.empty()) {
        EXPECT_EQ(trailer, 0x7e57);
    }
    return r;
}

TEST(InstrumentExtrasRecord, CurrentVersions) {
    const InstrumentExtras sample = test::makeSampleInstrument().instrumentExtras;
    InstrumentExtras e;
    EXPECT_EQ(readExtras(test::extrasBytes(sample, 9), e).error, "");
    EXPECT_EQ(e.tremoloShape, sample.tremoloShape);
    EXPECT_EQ(e.releaseTimePolynomial, sample.releaseTimePolynomial);
    EXPECT_EQ(e.micPathSecond, sample.micPathSecond);
    EXPECT_EQ(e.pitchGlideAmountCurve, sample.pitchGlideAmountCurve);
    // Version 9 adds one float, tremoloShape, hence four bytes more.
    EXPECT_EQ(test::extrasBytes(sample, 9).bytes.size(), test::extrasBytes(sample, 8).bytes.size() + 4);

    InstrumentExtras v8;
    // A starting value other than zero proves that the reader itself sets the field to 0 for
    // version 8, where it is not stored.
    v8.tremoloShape = 5;
    // A stored member1 of 0 has to come back as 15.
    EXPECT_EQ(readExtras(test::extrasBytes(sample, 8, {{"m1", RecordBytes().f32(0)}}), v8).error, "");
    EXPECT_EQ(v8.tremoloShape, 0.0f);
    EXPECT_EQ(v8.member1, 15.0f);
    EXPECT_EQ(v8.releasePitchRatioCurve, sample.releasePitchRatioCurve);

    test::WriteResult w = test::writeRecord([&](Archive& ar) {
        // The serializer takes a reference it could write through, so the const sample is copied
        // first.
        InstrumentExtras copy = sample;
        serializeInstrumentExtras(copy, ar);
    });
    EXPECT_EQ(w.bytes, test::extrasBytes(sample, 9).bytes);

    // Nothing follows the version number, so the expected error can come only from refusing
    // version 10 before reading on.
    test::ReadResult r = readExtras(RecordBytes().u32(10), e);
    EXPECT_EQ(r.error, test::kUpgrade);
    EXPECT_TRUE(r.hasNote("VERSION_ERROR"));
}

// The pitch glide curve is not stored in this version but built from the note: with 50 its keys
// are 21, 49 and 50, and the amount falls to 0 at 50. The remaining checks separate values stored
// in the old layout, such as 24 and 25, from defaults for fields it lacks.
TEST(InstrumentExtrasRecord, Version7UsesTheThreeStringNote) {
    InstrumentExtras e;
    test::ReadResult r = readExtras(test::oldExtrasBytes(7), e, 50);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(e.pitchGlideAmountCurve.keys, (std::vector<float>{21, 49, 50}));
    EXPECT_FLOAT_EQ(e.pitchGlideAmountCurve.values[0], 1.58f);
    EXPECT_FLOAT_EQ(e.pitchGlideAmountCurve.values[1], 1.02f);
    EXPECT_EQ(e.pitchGlideAmountCurve.values[2], 0.0f);
    EXPECT_EQ(e.member1, 12.0f);
    EXPECT_EQ(e.resonancePartials, (std::vector<int32_t>{1, 2, 3, 5, 7}));
    EXPECT_EQ(e.resonanceUpperFrequency, 5000.0f);
    EXPECT_EQ(e.pedalNoiseLevels, (std::vector<float>{1, 1}));
    EXPECT_NEAR(e.duplexThresholdFrequency, 987.767f, 0.001f);
    EXPECT_EQ(e.duplexInputGain, 1.0f);
    EXPECT_EQ(e.damperPositionCurve, test::constantCurve(0.75f));
    EXPECT_EQ(e.releaseDampingCutoffCurve, test::constantCurve(8000));
    EXPECT_EQ(e.releaseDampingScaleCurve, test::constantCurve(1));
    EXPECT_EQ(e.pedalSmoothingTime, 24.0f);
    EXPECT_EQ(e.muteFactor, 25.0f);
    EXPECT_EQ(e.feltNoiseShelfGainCurve, test::constantCurve(-6));
    EXPECT_EQ(e.releaseTimePolynomial, (std::vector<float>{25, 75, 0, 900}));
    EXPECT_EQ(e.tremoloShape, 0.0f);
    EXPECT_EQ(e.lastDamperNote, 88.0f);
    EXPECT_EQ(e.micPathNotes, (std::vector<float>{21, 60, 108}));
}

// The value checks cover where each field begins to be stored: member1 at version 6, the damping
// cutoff at 5, muteFactor at 2. The marker check inside readExtras covers the rest of each layout,
// above all the parts that are read and thrown away.
TEST(InstrumentExtrasRecord, OlderVersionsTakeTheirDefaultsAndConsumeTheirLayout) {
    for (uint32_t version = 0; version <= 6; ++version) {
        SCOPED_TRACE(version);
        InstrumentExtras e;
        ASSERT_EQ(readExtras(test::oldExtrasBytes(version), e, 45).error, "");
        EXPECT_EQ(e.micPathNotes, (std::vector<float>{21, 60, 108}));
        EXPECT_EQ(e.micPathFirst, (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(e.micPathSecond, (std::vector<float>{4, 5, 6}));
        EXPECT_EQ(e.member1, version >= 6 ? 12.0f : 15.0f);
        EXPECT_EQ(e.releaseDampingCutoffCurve, test::constantCurve(version >= 5 ? 8000.0f : 10000.0f));
        EXPECT_EQ(e.muteFactor, version >= 2 ? 25.0f : 24.0f);
    }
    InstrumentExtras e;
    // These versions cannot be read without the note. A missing note and a note of 0 are separate
    // failures, told apart by the number in the error.
    EXPECT_EQ(readExtras(test::oldExtrasBytes(3), e).error, corrupt("dorevuv", 378));
    EXPECT_EQ(readExtras(test::oldExtrasBytes(3), e, 0).error, corrupt("dorevuv", 379));
}

}  // namespace
}  // namespace qndl
