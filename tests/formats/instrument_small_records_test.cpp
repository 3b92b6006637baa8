// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/instrument/instrument_small_records.h"

#include "tests/formats/archive_fixture.h"
#include "tests/formats/instrument_record_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace qndl {
namespace {

using test::RecordBytes;

// Checks the instrument info and settings readers against hand-built bytes, and some of the
// matching writers by comparing the bytes they produce. The helper runs one reader callback over a
// RecordBytes through test::readRecord, and the result carries the error text, the notes and the
// number of bytes consumed. The round trip calls test::readRecord directly, because a WriteResult
// holds plain bytes. Some targets start with values the stream does not hold, so that a field set
// to zero can be told from one left alone.
test::ReadResult read(const RecordBytes& b, const std::function<void(Archive&)>& reader) {
    return test::readRecord(b.bytes, reader);
}

TEST(InstrumentInfoRecord, VersionsAndNormalising) {
    InstrumentInfo sample = test::makeSampleInstrument().info;
    InstrumentInfo info;
    test::ReadResult r = read(test::infoBytes(sample), [&](Archive& ar) { readInstrumentInfo(info, ar); });
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(info.extraText2, "second");
    EXPECT_EQ(info.picture, sample.picture);
    EXPECT_EQ(info.category, 7);

    // Version 1 stores no picture; the name is not in the picture table, so
    // normalising leaves it empty.
    InstrumentInfo v1;
    r = read(test::infoBytes(sample, 1), [&](Archive& ar) { readInstrumentInfo(v1, ar); });
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(v1.picture, "");
    EXPECT_EQ(v1.description, sample.description);

    // A version-1 description of a model in the picture table gets its
    // picture and class from there.
    InstrumentInfo legacy = sample;
    legacy.name = "snv2$harpsi";
    legacy.variant = "";
    // Variant and category are blanked so that the class 5 expected below cannot come from the
    // sample.
    legacy.category = 0;
    InstrumentInfo fromTable;
    r = read(test::infoBytes(legacy, 1), [&](Archive& ar) { readInstrumentInfo(fromTable, ar); });
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(fromTable.picture, "instr_pic/harpsichord.png");
    EXPECT_EQ(fromTable.category, 5);

    InstrumentInfo v3;
    v3.category = 5;
    // Version 3 is refused after its own four bytes, so the 4 and the string behind it stay
    // unread. The category still changes from 5 to 0: a refused record does not leave the target
    // as it was.
    r = read(RecordBytes().u32(3).i32(4).append(test::str("x")), [&](Archive& ar) { readInstrumentInfo(v3, ar); });
    EXPECT_EQ(r.error, test::kUpgrade);
    EXPECT_TRUE(r.hasNote("VERSION_ERROR"));
    EXPECT_EQ(v3.category, 0);
    EXPECT_EQ(r.consumed, 4);
}

TEST(InstrumentSettingsRecords, OutputStageArchiveOrder) {
    OutputProcessorSettings s;
    RecordBytes b;
    b.u32(1);
    for (int i = 1; i <= 8; ++i) b.f32(static_cast<float>(i));
    EXPECT_EQ(read(b, [&](Archive& ar) { readOutputProcessorSettings(s, ar); }).error, "");
    // The sixth stored value lands in fields[7], while the seventh and eighth move to fields[5]
    // and fields[6]. Writing has to undo the same shift, or the byte comparison below fails.
    EXPECT_EQ(s.fields, (std::array<float, 8>{1, 2, 3, 4, 5, 7, 8, 6}));
    test::WriteResult w = test::writeRecord([&](Archive& ar) { serializeOutputProcessorSettings(s, ar); });
    EXPECT_EQ(w.bytes, b.bytes);
}

TEST(InstrumentSettingsRecords, RoundTripsAndVersionErrors) {
    InstrumentData sample = test::makeSampleInstrument();
    test::WriteResult w = test::writeRecord([&](Archive& ar) {
        // The three records follow one another with nothing between them, so the read order
        // further down has to match this one.
        serializeSevenValueBlock(sample.sevenValueBlock, ar);
        serializeMicRendererSettings(sample.micRendererSettings, ar);
        serializeHeadFilterSettings(sample.headFilterSettings, ar);
    });
    EXPECT_EQ(w.error, "");
    RecordBytes expected;
    expected.u32(1);
    for (float v : sample.sevenValueBlock) expected.f32(v);
    expected.append(test::micRendererBytes(sample.micRendererSettings));
    expected.append(test::headFilterBytes(sample.headFilterSettings));
    EXPECT_EQ(w.bytes, expected.bytes);

    InstrumentData back;
    test::ReadResult r = test::readRecord(w.bytes, [&](Archive& ar) {
        readSevenValueBlock(back.sevenValueBlock, ar);
        readMicRendererSettings(back.micRendererSettings, ar);
        readHeadFilterSettings(back.headFilterSettings, ar);
    });
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(back.sevenValueBlock, sample.sevenValueBlock);
    EXPECT_EQ(back.micRendererSettings.tables, sample.micRendererSettings.tables);
    EXPECT_EQ(back.micRendererSettings.integerSetting, 9);
    EXPECT_EQ(back.headFilterSettings.angleWarp, sample.headFilterSettings.angleWarp);

    // Too new: the error, and the scalar fields take the zeros of a failed
    // archive.
    HeadFilterSettings head = sample.headFilterSettings;
    r = read(RecordBytes().u32(2).f32(5), [&](Archive& ar) { readHeadFilterSettings(head, ar); });
    EXPECT_EQ(r.error, test::kUpgrade);
    EXPECT_EQ(head.headAngle, 0.0f);
    EXPECT_EQ(head.cornerFrequency, 0.0f);
}

// A read that fails on the way stores zero for the missing part: with 1.5 alone, re is 1.5 and im
// is 0, and with two of the four bytes of re left, both are 0. An error set before the call leaves
// both at 9 and consumes nothing.
TEST(InstrumentSettingsRecords, ComplexValueAtTheEndOfTheStream) {
    float re = 9;
    float im = 9;
    test::ReadResult r = read(RecordBytes().f32(1.5f), [&](Archive& ar) { readComplexValue(ar, re, im); });
    EXPECT_EQ(r.error, "invalid stream");
    EXPECT_EQ(re, 1.5f);
    EXPECT_EQ(im, 0.0f);
    re = im = 9;
    r = read(RecordBytes().f32(1).cut(2), [&](Archive& ar) { readComplexValue(ar, re, im); });
    EXPECT_EQ(re, 0.0f);
    EXPECT_EQ(im, 0.0f);
    re = im = 9;
    r = read(RecordBytes().f32(1).f32(2), [&](Archive& ar) {
        ar.setError("before");
        readComplexValue(ar, re, im);
    });
    EXPECT_EQ(re, 9.0f);
    EXPECT_EQ(r.consumed, 0);
}

TEST(InstrumentSettingsRecords, CurveIntoForwardsToTheCurveRecord) {
    InterpolatedData c;
    EXPECT_EQ(read(RecordBytes().constant(2.5f), [&](Archive& ar) { readCurveInto(ar, c); }).error, "");
    EXPECT_EQ(c, test::constantCurve(2.5f));
}

}  // namespace
}  // namespace qndl
