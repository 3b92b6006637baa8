// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/string_record.h"
#include "formats/records/unison_record.h"

#include "tests/formats/curve_fixtures.h"
#include "tests/formats/record_test.h"

namespace qndl {
namespace {

// Builds a two-point curve over keys 0 to 127. It differs from the constant curves that readers
// fill in for older records, as long as y0 and y1 differ.
InterpolatedData line(float y0, float y1) {
    InterpolatedData c;
    c.setLine(0, 127, y0, y1);
    return c;
}

// Sizes of the layout tables: a two-point line with sequential ids is a
// 36-byte curve record, a constant 20 bytes.
constexpr size_t kLineCurveBytes = 4 + (4 + 8) + (4 + 8) + 4;

TEST(UnisonRecord, NewestVersionRoundTrip) {
    UserValues v;
    v.unisonWidth = 1.5f;
    v.unisonExtra = 0.25f;
    v.directSoundDuration = 2.0f;
    v.unisonFine = line(0.5f, 2.0f);
    v.directSoundFine = line(1.0f, 3.0f);
    auto w = writeRecord([&](Archive& ar) { serializeUnisonRecord(ar, v); });
    ASSERT_EQ(w.error, "");
    // Version word, three floats and two line curves of 32 bytes each: 4 + 12 + 64 = 80 bytes.
    EXPECT_EQ(w.bytes.size(), 4 + 3 * 4 + 2 * kLineCurveBytes);
    // The version is stored low byte first, so the first byte alone shows that the writer chose
    // version 2.
    EXPECT_EQ(w.bytes[0], 2);

    UserValues back;
    auto r = readRecord(w.bytes, [&](Archive& ar) { readUnisonRecord(ar, back); });
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(back.unisonWidth, 1.5f);
    EXPECT_EQ(back.unisonExtra, 0.25f);
    EXPECT_EQ(back.directSoundDuration, 2.0f);
    EXPECT_EQ(back.unisonFine, v.unisonFine);
    EXPECT_EQ(back.directSoundFine, v.directSoundFine);
}

// Versions 0 and 1 hold no curves, only the version and three floats. The reader must then set
// both curves itself instead of leaving what the target held.
TEST(UnisonRecord, OlderVersionsGiveConstantCurves) {
    for (uint32_t version : {0u, 1u}) {
        const auto bytes = RecordBytes().u32(version).f32(1.1f).f32(2.2f).f32(3.3f).bytes;
        ASSERT_EQ(bytes.size(), 16u);
        UserValues v;
        // The curves start as lines, so finding the constant 1 afterwards proves that the reader
        // replaced them.
        v.unisonFine = line(5, 6);
        v.directSoundFine = line(7, 8);
        auto r = readRecord(bytes, [&](Archive& ar) { readUnisonRecord(ar, v); });
        EXPECT_EQ(r.error, "");
        // Sixteen bytes is the whole record: the reader must not look for curves in these
        // versions, or it would eat into whatever follows.
        EXPECT_EQ(r.consumed, 16);
        EXPECT_EQ(v.unisonWidth, 1.1f);
        EXPECT_EQ(v.unisonExtra, 2.2f);
        EXPECT_EQ(v.directSoundDuration, 3.3f);
        EXPECT_EQ(v.unisonFine, test::constantCurve(1.0f));
        EXPECT_EQ(v.directSoundFine, test::constantCurve(1.0f));
    }
}

TEST(StringRecord, NewestVersionRoundTrip) {
    UserValues v;
    v.impedance = 1.25f;
    v.cutoff = 0.75f;
    v.qFactor = 3.0f;
    v.impedanceFine = line(1, 2);
    v.cutoffFreqFine = line(2, 3);
    // One constant curve among the lines makes the record mix both curve sizes, so a reader that
    // assumed a fixed curve length would lose its place before the clavinet values.
    v.qFactorFine = test::constantCurve(0.5f);
    v.clavinetLowMic = -1.0f;
    v.clavinetHighMic = 0.0f;
    auto w = writeRecord([&](Archive& ar) { serializeStringRecord(ar, v); });
    ASSERT_EQ(w.error, "");
    // 4 for the version, 12 for the floats, 64 for two lines, 20 for the constant curve and 8 for
    // the clavinet values: 108 bytes.
    EXPECT_EQ(w.bytes.size(), 4 + 3 * 4 + 2 * kLineCurveBytes + 20 + 2 * 4);
    EXPECT_EQ(w.bytes[0], 3);

    UserValues back;
    readRecord(w.bytes, [&](Archive& ar) { readStringRecord(ar, back); });
    EXPECT_EQ(back.impedance, 1.25f);
    EXPECT_EQ(back.cutoff, 0.75f);
    EXPECT_EQ(back.qFactor, 3.0f);
    EXPECT_EQ(back.impedanceFine, v.impedanceFine);
    EXPECT_EQ(back.cutoffFreqFine, v.cutoffFreqFine);
    EXPECT_EQ(back.qFactorFine, v.qFactorFine);
    EXPECT_EQ(back.clavinetLowMic, -1.0f);
    EXPECT_EQ(back.clavinetHighMic, 0.0f);
}

// The tails show how the record grew: nothing after the floats in versions 0 and 1, three curves
// from version 2, and two clavinet floats from version 3. Whatever a version lacks must read as 1,
// for curves and clavinet values alike.
TEST(StringRecord, OlderVersions) {
    struct Case {
        uint32_t version;
        RecordBytes tail;  // after the three floats
        bool curvesStored;
        float clavinet;    // both clavinet values
    };
    const Case cases[] = {
        {0, RecordBytes(), false, 1.0f},
        {1, RecordBytes(), false, 1.0f},
        {2, RecordBytes().constant(2).constant(3).constant(4), true, 1.0f},
        {3, RecordBytes().constant(2).constant(3).constant(4).f32(-1).f32(-1), true, -1.0f},
    };
    for (const Case& c : cases) {
        // The three floats differ, so a swap shows: 5 is the impedance, 6 the cutoff and 7 the Q
        // factor.
        RecordBytes bytes = RecordBytes().u32(c.version).f32(5).f32(6).f32(7).append(c.tail);
        UserValues v;
        v.impedanceFine = line(9, 9);
        // 0.5 is neither the fallback 1 nor the stored -1, so a clavinet value left untouched
        // fails in each of the four cases.
        v.clavinetLowMic = v.clavinetHighMic = 0.5f;
        auto r = readRecord(bytes.bytes, [&](Archive& ar) { readStringRecord(ar, v); });
        EXPECT_EQ(r.error, "") << c.version;
        EXPECT_EQ(r.consumed, static_cast<int64_t>(bytes.bytes.size())) << c.version;
        EXPECT_EQ(v.impedance, 5);
        EXPECT_EQ(v.qFactor, 7);
        // The stored constants are 2, 3 and 4 in curve order. The first must land in the impedance
        // curve and the third in the Q factor curve; without stored curves both are the constant
        // 1.
        EXPECT_EQ(v.impedanceFine, test::constantCurve(c.curvesStored ? 2 : 1)) << c.version;
        EXPECT_EQ(v.qFactorFine, test::constantCurve(c.curvesStored ? 4 : 1)) << c.version;
        EXPECT_EQ(v.clavinetLowMic, c.clavinet) << c.version;
        EXPECT_EQ(v.clavinetHighMic, c.clavinet) << c.version;
    }
}

// A too-new version reads nothing more and sets the record's scalars to 0.
TEST(UnisonStringRecords, TooNewVersion) {
    {
        // One above the newest unison version, 2. The floats after it are present on purpose:
        // consuming just 4 bytes then shows that the reader stopped by choice and not for lack of
        // data.
        const auto bytes = RecordBytes().u32(3).f32(1).f32(2).f32(3).bytes;
        UserValues v;
        auto r = readRecord(bytes, [&](Archive& ar) { readUnisonRecord(ar, v); });
        EXPECT_EQ(r.error, kUpgrade);
        EXPECT_TRUE(r.hasNote("VERSION_ERROR"));
        EXPECT_EQ(r.consumed, 4);
        EXPECT_EQ(v.unisonWidth, 0.0f);
        EXPECT_EQ(v.directSoundDuration, 0.0f);
        // The curves must stay usable even when the record is refused.
        EXPECT_TRUE(v.unisonFine.isValid());
    }
    {
        // One above the newest string version, 3; the same rule holds here.
        const auto bytes = RecordBytes().u32(4).f32(1).f32(2).f32(3).bytes;
        UserValues v;
        auto r = readRecord(bytes, [&](Archive& ar) { readStringRecord(ar, v); });
        EXPECT_EQ(r.error, kUpgrade);
        EXPECT_TRUE(r.hasNote("VERSION_ERROR"));
        EXPECT_EQ(r.consumed, 4);
        EXPECT_EQ(v.impedance, 0.0f);
        EXPECT_EQ(v.clavinetHighMic, 0.0f);
    }
}

// The stream ends after the second of three floats. The width read before the end keeps its stored
// 1, while the missing third float leaves 0 in its field.
TEST(UnisonStringRecords, ShortStream) {
    const auto bytes = RecordBytes().u32(2).f32(1).f32(2).bytes;
    UserValues v;
    auto r = readRecord(bytes, [&](Archive& ar) { readUnisonRecord(ar, v); });
    EXPECT_EQ(r.error, "invalid stream");
    EXPECT_EQ(v.unisonWidth, 1.0f);
    EXPECT_EQ(v.directSoundDuration, 0.0f);
}

}  // namespace
}  // namespace qndl
