// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/instrument/instrument_sub_records.h"

#include "tests/formats/archive_fixture.h"
#include "formats/instrument/instrument_record_io.h"
#include "tests/formats/instrument_record_bytes.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

using test::corrupt;
using test::RecordBytes;

// Checks how the nested instrument records are read, above all how older layouts are converted
// into the current structures. Expected results are built with the curve helpers, so a stored
// vector or number is compared with the curve it must turn into. The helper adapts readers that
// take the target first and the archive second; the two plain list readers take them the other way
// round and are called through test::readRecord. Several tests reuse one target for successive
// reads, so values left from the previous read would show up as wrong results.
template <class T, class Reader>
test::ReadResult readInto(const RecordBytes& b, T& target, Reader reader) {
    return test::readRecord(b.bytes, [&](Archive& ar) { reader(target, ar); });
}

TEST(NoteStringCountsRecord, OldLayoutBuildsCountsAndLeavesTheThreeStringNote) {
    NoteStringCounts c;
    // The 30 and 45 are the first notes with two and three strings. Notes 0 to 29 therefore get 1,
    // notes 30 to 44 get 2 and notes 45 to 127 get 3, and the checks below sit on both sides of
    // each step.
    const RecordBytes bytes = test::oldStringCountsBytes(2, 30, 45);
    test::ReadResult r = readInto(bytes, c, readNoteStringCounts);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.consumed, static_cast<int64_t>(bytes.bytes.size()));
    EXPECT_EQ(r.notes.at("tri"), 45);
    ASSERT_EQ(c.stringCounts.size(), 128u);
    EXPECT_EQ(c.stringCounts[29], 1);
    EXPECT_EQ(c.stringCounts[30], 2);
    EXPECT_EQ(c.stringCounts[44], 2);
    EXPECT_EQ(c.stringCounts[45], 3);
    EXPECT_EQ(c.stringCounts[127], 3);
    EXPECT_EQ(c.curve1, test::constantCurve(1));
    EXPECT_EQ(c.curve2, test::makeCurve({21, 48, 60, 72, 84, 96, 108}, {5, 7, 9, 11, 9, 6, 1}));
    EXPECT_EQ(c.curve3, test::makeCurve({21, 108}, {0.75f, 0.125f}));
    EXPECT_EQ(c.scalar1, 0.5f);
    EXPECT_EQ(c.scalar2, 0.25f);
    EXPECT_EQ(c.useScalar3, 1);
    EXPECT_EQ(c.scalar3, 0.8f);

    NoteStringCounts old;
    const RecordBytes v0 = test::oldStringCountsBytes(0, 30, 45);
    r = readInto(v0, old, readNoteStringCounts);
    EXPECT_EQ(r.consumed, static_cast<int64_t>(v0.bytes.size()));
    // Version 0 ends with scalar3 at 1, where the version 2 bytes above gave 0.8.
    EXPECT_EQ(old.scalar3, 1.0f);
}

TEST(NoteStringCountsRecord, CurrentLayoutsAndTheCountCheck) {
    const NoteStringCounts sample = test::makeSampleInstrument().noteStringCounts;
    NoteStringCounts c;
    test::ReadResult r = readInto(test::noteStringCountsBytes(sample), c, readNoteStringCounts);
    EXPECT_EQ(r.error, "");
    EXPECT_FALSE(r.hasNote("tri"));
    EXPECT_EQ(c.curve2, sample.curve2);

    RecordBytes v3;
    // Version 3 holds both the two note numbers and the full count vector. The second number, 50,
    // becomes the "tri" note. The second curve in the stream is a constant 99, yet curve2 must end
    // with seven keys, as many as the curve expected for version 2.
    v3.u32(3).i32(20).i32(50).append(test::ivec(sample.stringCounts)).constant(1).constant(99);
    v3.f32(1).f32(2).append(test::curveBytes(sample.curve3)).i32(0).f32(3);
    r = readInto(v3, c, readNoteStringCounts);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.notes.at("tri"), 50);
    EXPECT_EQ(c.curve2.keys.size(), 7u);
    EXPECT_EQ(c.scalar3, 3.0f);

    RecordBytes short4;
    // The vector must have 128 counts. Its size is checked after it has been read whole, so the
    // reader stops at 4 + 4 + 508 = 516 bytes and the constant curve behind it is not touched.
    short4.u32(4).append(test::ivec(std::vector<int32_t>(127, 2))).constant(1);
    r = readInto(short4, c, readNoteStringCounts);
    EXPECT_EQ(r.error, corrupt("dorevuv", 134));
    EXPECT_EQ(r.consumed, 4 + 4 + 127 * 4);

    r = readInto(RecordBytes().u32(5), c, readNoteStringCounts);
    EXPECT_EQ(r.error, test::kUpgrade);
    EXPECT_TRUE(r.hasNote("VERSION_ERROR"));
}

TEST(InstrumentCurveSetRecord, OldVersionsGetTheirConstants) {
    InstrumentCurveSet s;
    RecordBytes v1;
    // Version 1 stores three plain floats that become constant curves: the first fills
    // curves1to4[0] and the third, 4.5, fills curves1to4[3]. Nothing in these bytes describes the
    // surface or curves5to8, so the zero surface and the -3 come from the reader.
    v1.u32(1).f32(1).f32(2).f32(4.5f).append(test::fvec({7})).append(test::fvec({}));
    test::ReadResult r = readInto(v1, s, readInstrumentCurveSet);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(s.curves1to4[0], test::constantCurve(1));
    EXPECT_EQ(s.curves1to4[3], test::constantCurve(4.5f));
    InterpolatedSurfaceData zero;
    zero.setConstant(0);
    EXPECT_EQ(s.surface, zero);
    EXPECT_EQ(s.curves5to8[3], test::constantCurve(-3.0f));
    EXPECT_EQ(s.vector1, std::vector<float>{7});

    RecordBytes v3;
    v3.u32(3).f32(1).f32(2);
    for (int i = 0; i < 4; ++i) v3.constant(2.0f + i);
    // The surface is a version, a key vector and a counted list of curves, here one curve for each
    // of the keys 0 and 1. No curves5to8 follow it, which is why the checks below expect
    // constants.
    v3.u32(1).append(test::fvec({0, 1})).u32(2).constant(1).constant(2);
    v3.append(test::fvec({})).append(test::fvec({}));
    r = readInto(v3, s, readInstrumentCurveSet);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(s.surface.keys, (std::vector<float>{0, 1}));
    EXPECT_EQ(s.surface.curves.size(), 2u);
    EXPECT_EQ(s.curves5to8[0], test::constantCurve(0.31f));
    EXPECT_EQ(s.curves5to8[1], test::constantCurve(0.11f));
    EXPECT_EQ(s.curves5to8[2], test::constantCurve(0.4f));

    const InstrumentCurveSet sample = test::makeSampleInstrument().instrumentCurveSet;
    r = readInto(test::curveSetBytes(sample), s, readInstrumentCurveSet);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(s.surface, sample.surface);
    EXPECT_EQ(s.curves5to8, sample.curves5to8);
}

TEST(InstrumentRecordLists, CountLimitIsCheckedBeforeAnythingIsAllocated) {
    // The list starts with two curves to show that a refused count leaves it alone: 1000001 fails
    // before the list is changed, while a failure after the count was accepted empties it.
    std::vector<InterpolatedData> curves(2);
    test::ReadResult r = test::readRecord(RecordBytes().u32(1000001).bytes, [&](Archive& ar) { readCurveList(ar, curves); });
    EXPECT_EQ(r.error, corrupt("archive", 557));
    EXPECT_EQ(curves.size(), 2u);
    // The largest count is accepted; a stream that cannot back it fails
    // without the list being allocated up front, and empties the list.
    r = test::readRecord(RecordBytes().u32(1000000).constant(1).bytes, [&](Archive& ar) { readCurveList(ar, curves); });
    EXPECT_EQ(r.error, "invalid stream");
    EXPECT_TRUE(curves.empty());
    std::vector<InstrumentSubModel> models(1);
    r = test::readRecord(RecordBytes().u32(1000000).bytes,
                         [&](Archive& ar) { readInstrumentSubModelList(ar, models); });
    EXPECT_EQ(r.error, "invalid stream");
    EXPECT_TRUE(models.empty());
}

RecordBytes oldSubModelBytes(uint32_t version) {
    RecordBytes b;
    // The u32 of 2 announces two float vectors. The converted curve1 pairs the keys 21 and 108
    // with the second of them, {3, 4}; the 9 in the first does not appear in it. The vector with
    // three values that follows exists in version 2 only, so leaving it out for version 1 keeps
    // the later vectors in step.
    b.u32(version).append(test::ivec({21, 108})).u32(2).append(test::fvec({9})).append(test::fvec({3, 4}));
    if (version == 2) b.append(test::fvec({2, 1, 0.5f}));
    b.append(test::fvec({1})).append(test::fvec({2})).append(test::fvec({3})).append(test::fvec({4}));
    b.append(test::fvec({0.1f, 0.2f, 0.3f})).append(test::fvec({0.4f, 0.5f, 0.6f}));
    return b;
}

TEST(InstrumentSubModelRecord, OldLayoutsAreConverted) {
    // Serves as the reference for fields that the old bytes give no value for, such as scalar1,
    // curve5 and vector7.
    InstrumentSubModel defaults;
    defaults.setDefaults();
    for (uint32_t version : {1u, 2u}) {
        SCOPED_TRACE(version);
        InstrumentSubModel m;
        const RecordBytes bytes = oldSubModelBytes(version);
        test::ReadResult r = readInto(bytes, m, readInstrumentSubModel);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.consumed, static_cast<int64_t>(bytes.bytes.size()));
        EXPECT_EQ(m.curve1, test::makeCurve({21, 108}, {3, 4}));
        EXPECT_EQ(m.integer1, 0);
        // Version 2 takes the three values from the stream, and version 1 gets 1.5, 1 and 0.8 from
        // the reader. Both are placed at the keys 0, 0.5 and 1.
        const std::vector<float> lid = version == 2 ? std::vector<float>{2, 1, 0.5f} : std::vector<float>{1.5f, 1, 0.8f};
        EXPECT_EQ(m.curve2, test::makeCurve({0, 0.5f, 1}, lid));
        EXPECT_EQ(m.vector6, std::vector<float>{4});
        EXPECT_EQ(m.curve3, test::vectorCurve({0.1f, 0.2f, 0.3f}));
        // The same stored vector is converted differently: version 2 places it at the keys 0, 0.5
        // and 1, version 1 goes through vectorCurve.
        const InterpolatedData curve4 = version == 2 ? test::makeCurve({0, 0.5f, 1}, {0.4f, 0.5f, 0.6f})
                                                     : test::vectorCurve({0.4f, 0.5f, 0.6f});
        EXPECT_EQ(m.curve4, curve4);
        // None of the values from here to integer3 are in the old bytes; the conversion has to
        // supply them.
        EXPECT_EQ(m.scalar7, 1000.0f);
        EXPECT_EQ(m.scalar8, 200.0f);
        EXPECT_EQ(m.scalar9, 2000.0f);
        EXPECT_EQ(m.vector8, (std::vector<float>{-5, 5}));
        EXPECT_EQ(m.integer3, 1);
        EXPECT_EQ(m.scalar1, defaults.scalar1);
        EXPECT_EQ(m.curve5, defaults.curve5);
        EXPECT_EQ(m.vector7, defaults.vector7);
    }
}

TEST(InstrumentSubModelRecord, VersionedListRoundTripAndVersionError) {
    std::vector<InstrumentSubModel> list = test::makeSampleInstrument().subModels;
    test::WriteResult w = test::writeRecord([&](Archive& ar) { serializeInstrumentSubModels(list, ar); });
    EXPECT_EQ(w.error, "");
    EXPECT_EQ(w.bytes, test::subModelListBytes(list).bytes);
    std::vector<InstrumentSubModel> back;
    RecordBytes bytes;
    bytes.bytes = w.bytes;
    EXPECT_EQ(readInto(bytes, back, readInstrumentSubModels).error, "");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].curve5, list[1].curve5);
    // The list and its entries carry separate versions: the list is refused at 2, while a single
    // sub-model is refused at 4, after its four version bytes.
    EXPECT_EQ(readInto(RecordBytes().u32(2), back, readInstrumentSubModels).error, test::kUpgrade);
    InstrumentSubModel m;
    EXPECT_EQ(readInto(RecordBytes().u32(4).u32(0), m, readInstrumentSubModel).consumed, 4);
}

TEST(InstrumentSubModelRecord, AtMostFourSubModels) {
    // Four is the last count accepted. With five the list is refused as a whole and comes back
    // empty, not cut down to the first four.
    for (size_t count : {size_t{4}, size_t{5}}) {
        std::vector<InstrumentSubModel> list(count, test::makeSampleSubModel(2.0f));
        RecordBytes bytes;
        bytes.bytes = test::subModelListBytes(list).bytes;
        std::vector<InstrumentSubModel> back;
        EXPECT_EQ(readInto(bytes, back, readInstrumentSubModels).error,
                  count == 4 ? "" : "Corrupt Archive err#dorevuv:4110");
        EXPECT_EQ(back.size(), count == 4 ? 4u : 0u);
    }
}

}  // namespace
}  // namespace qndl
