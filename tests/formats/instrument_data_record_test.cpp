// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/instrument/instrument_data_record.h"

#include "tests/formats/archive_fixture.h"
#include "tests/formats/instrument_record_bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace qndl {
namespace {

using test::corrupt;
using test::Overrides;
using test::RecordBytes;

// Checks the instrument-data record: what the writer stores, what the reader makes of older
// versions, and which error each damaged record gives. The fixtures build the expected bytes piece
// by piece, and a test swaps a single labelled piece through Overrides to spoil one thing at a
// time. readBytes and written run the reader and the writer and hand back the error text along
// with the result. Most refusals sit in one table that drives a parameterised test, where the
// number in the error tells which check fired.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Infinity passes a plain greater-than-zero comparison, so it needs cases of its own beside NaN
// and zero.
constexpr float kInf = std::numeric_limits<float>::infinity();

// trailer stays 0 unless readBytes is asked for one, so compare it only after a call with
// withTrailer set.
struct Read {
    InstrumentData data;
    test::ReadResult result;
    int32_t trailer = 0;
};

// Reads one record and then the int32 that follows it in the stream.
Read readBytes(const RecordBytes& record, bool withTrailer = false) {
    RecordBytes bytes = record;
    // The extra word shows that the reader stopped exactly at the end of the record. If it took
    // four bytes too few or too many, the next readInt32 would not give 0x5eed.
    if (withTrailer) bytes.i32(0x5eed);
    Read r;
    r.result = test::readRecord(bytes.bytes, [&](Archive& ar) {
        readInstrumentData(r.data, ar);
        if (withTrailer) r.trailer = ar.readInt32();
    });
    return r;
}

// The bytes come back even when the writer failed, so a caller that expects a failure has to pass
// error and look at it.
std::vector<unsigned char> written(const InstrumentData& d, std::string* error = nullptr) {
    test::WriteResult w = test::writeRecord([&](Archive& ar) { writeInstrumentData(d, ar); });
    if (error) *error = w.error;
    return w.bytes;
}

TEST(InstrumentDataRecord, WriterStoresTheNewestLayoutFieldByField) {
    const InstrumentData sample = test::makeSampleInstrument();
    std::string error;
    const std::vector<unsigned char> bytes = written(sample, &error);
    EXPECT_EQ(error, "");
    // The expected bytes come from a separate builder. A field order that reader and writer both
    // had wrong would survive a round trip but fails here.
    EXPECT_EQ(bytes, test::currentLayoutBytes(sample, 12).bytes);
}

TEST(InstrumentDataRecord, RoundTripKeepsEveryMemberAndRewritesTheSameBytes) {
    const InstrumentData sample = test::makeSampleInstrument();
    const std::vector<unsigned char> first = written(sample);
    RecordBytes record;
    record.bytes = first;
    Read r = readBytes(record, true);
    EXPECT_EQ(r.result.error, "");
    EXPECT_EQ(r.trailer, 0x5eed);
    EXPECT_TRUE(r.data.guardsIntact());
    test::expectSameInstrument(sample, r.data);
    // Writing the copy again and comparing bytes also covers a stored member that the
    // member-by-member comparison might pass over.
    EXPECT_EQ(written(r.data), first);
}

TEST(InstrumentDataRecord, OlderCurrentLayoutsGetTheirDefaultsAndLeaveTheNextRecordReadable) {
    const InstrumentData sample = test::makeSampleInstrument();
    for (uint32_t version = 8; version <= 12; ++version) {
        SCOPED_TRACE(version);
        Read r = readBytes(test::currentLayoutBytes(sample, version), true);
        ASSERT_EQ(r.result.error, "");
        EXPECT_EQ(r.trailer, 0x5eed);
        // None of the versions 8 to 12 may leave the pre_ruv note.
        EXPECT_FALSE(r.result.hasNote("pre_ruv"));
        InstrumentData expected = test::withVersionDefaults(sample, version);
        // Version 8 is the only one in this loop that takes this branch. Its frequency table comes
        // from the reader, so it is checked here by its size, three sample values and its rising
        // order.
        if (version < 9) {
            const std::vector<float>& table = r.data.referenceFrequencies;
            // The size check must end the test on failure, because entries 13 and 45 are read
            // right after it.
            ASSERT_EQ(table.size(), 46u);
            EXPECT_EQ(table[0], 207.42319f);
            EXPECT_EQ(table[13], 440.0f);
            EXPECT_EQ(table[45], 2835.3499f);
            for (size_t i = 1; i < table.size(); ++i) EXPECT_GT(table[i], table[i - 1]);
            // The table just checked is copied into the expected record, so that the full
            // comparison below judges the remaining members.
            expected.referenceFrequencies = table;
        }
        test::expectSameInstrument(expected, r.data);
    }
}

TEST(InstrumentDataRecord, VersionsRefusedOrTooNew) {
    struct Case {
        uint32_t version;
        std::string error;
        bool versionNote;
    };
    // Version 6 is a gap: the version-2 cases in the table below get past the version check with 5
    // and with 7. 0xffffffff would be -1 if compared as signed and so look old; it must count as
    // too new.
    for (const Case& c : {Case{6, corrupt("dorevuv", 628), false}, Case{13, test::kUpgrade, true},
                          Case{0xffffffffu, test::kUpgrade, true}}) {
        SCOPED_TRACE(c.version);
        // Two more words follow the version, so consuming just 4 bytes shows that the reader
        // stopped by choice and not because the stream ran out.
        Read r = readBytes(RecordBytes().u32(c.version).u32(0).u32(0));
        EXPECT_EQ(r.result.error, c.error);
        EXPECT_EQ(r.result.hasNote("VERSION_ERROR"), c.versionNote);
        EXPECT_EQ(r.result.consumed, 4);
    }
}

TEST(InstrumentDataRecord, ReadsNothingFromAFailedArchive) {
    const InstrumentData sample = test::makeSampleInstrument();
    InstrumentData d;
    // The archive already carries the error "earlier" when the reader gets it. The reader must
    // keep that text, consume nothing and leave the name at its default, although the bytes
    // themselves are valid.
    test::ReadResult r = test::readRecord(
        test::currentLayoutBytes(sample, 12).bytes, [&](Archive& ar) { readInstrumentData(d, ar); }, "earlier");
    EXPECT_EQ(r.error, "earlier");
    EXPECT_EQ(r.consumed, 0);
    EXPECT_EQ(d.info.name, "??");
}

TEST(InstrumentDataRecord, SectionNotesCompareUnsignedAndUnisonDetuneHasAnyLength) {
    InstrumentData sample = test::makeSampleInstrument();
    // As an unsigned number -1 is 4294967295, so 21 followed by -1 still ascends. With -1 in first
    // place, as in the table below, the order is broken.
    sample.sectionNotes = {21, -1};
    // The per-section vectors have to match the new count of two sections, or the reader would
    // refuse the record for their length.
    sample.noteResonanceSections.resize(2);
    sample.cutoffSections.resize(2);
    sample.impedanceSections.resize(2);
    sample.qFactorSections.resize(2);
    // Five values for two sections are accepted, because this vector is not tied to the section
    // count.
    sample.unisonDetuneSections = {1, 2, 3, 4, 5};
    Read r = readBytes(test::currentLayoutBytes(sample, 12));
    EXPECT_EQ(r.result.error, "");
    EXPECT_EQ(r.data.sectionNotes, sample.sectionNotes);
    EXPECT_EQ(r.data.unisonDetuneSections.size(), 5u);
}

TEST(InstrumentDataRecord, WriterRefusesARecordThatWouldNotReadBack) {
    struct Case {
        const char* name;
        std::function<void(InstrumentData&)> spoil;
        // The writer reports the same numbers as the reader does in the table below, for instance
        // 637 for a category of 14, so both sides keep the same rules.
        int number;
    };
    const Case cases[] = {
        {"category", [](InstrumentData& d) { d.info.category = 14; }, 637},
        {"model mode", [](InstrumentData& d) { d.modelMode = 4; }, 642},
        {"member 64 NaN", [](InstrumentData& d) { d.member64 = kNaN; }, 826},
        {"sections", [](InstrumentData& d) { d.cutoffSections.pop_back(); }, 898},
        {"sub-model", [](InstrumentData& d) { d.subModels[1].integer1 = 3; }, 497},
        {"extras", [](InstrumentData& d) { d.instrumentExtras.releaseTimePolynomial.pop_back(); }, 397},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case spoils a fresh sample, so no earlier damage can be what triggers the error.
        InstrumentData d = test::makeSampleInstrument();
        c.spoil(d);
        std::string error;
        written(d, &error);
        EXPECT_EQ(error, corrupt("dorevuv", c.number));
    }
}

// ---- one table of corrupted records ----

RecordBytes current(const Overrides& o) { return test::currentLayoutBytes(test::makeSampleInstrument(), 12, o); }

// Only the info piece is rebuilt, by the fixture and not by the writer, which would refuse a
// category of 14.
RecordBytes withInfoCategory(int32_t category) {
    InstrumentInfo info = test::makeSampleInstrument().info;
    info.category = category;
    return test::infoBytes(info);
}

// The list has version 1 and two entries. The first is intact and the overrides go into the
// second, so the reader must get through a whole sub-model before it meets the damage.
RecordBytes withSubModel(const test::Overrides& o) {
    const InstrumentSubModel m = test::makeSampleSubModel(1);
    return RecordBytes().u32(1).u32(2).append(test::subModelBytes(m)).append(test::subModelBytes(m, o));
}

// List version 0 marks the old sub-model form; the count of one is followed by the record as
// given.
RecordBytes withOldSubModel(const RecordBytes& oldRecord) { return RecordBytes().u32(0).u32(1).append(oldRecord); }

RecordBytes withExtras(const test::Overrides& o) {
    return test::extrasBytes(test::makeSampleInstrument().instrumentExtras, 9, o);
}

// Old sub-model bytes: version, key vector K, list L, then (version 2) the
// lid values, four vectors and the two curve vectors.
RecordBytes oldSubModel(uint32_t version, const RecordBytes& keysAndLists, const RecordBytes& lid = {}) {
    RecordBytes b;
    b.u32(version).append(keysAndLists);
    // The lid values exist only in version 2. A lid argument without bytes selects three default
    // values, so a case that wants a different vector has to pass one with its count.
    if (version == 2) b.append(lid.bytes.empty() ? test::fvec({1.5f, 1, 0.8f}) : lid);
    for (int i = 0; i < 4; ++i) b.append(test::fvec({1}));
    b.append(test::fvec({0, 0.5f, 0.3f}));
    b.append(version == 2 ? test::fvec({1, 2, 3}) : test::fvec({0.1f, 0.2f, 0.3f}));
    return b;
}

// Writes the keys, the number of lists and then each list with its own count. Nothing is checked
// here, so a case can pair two keys with three values or leave out a list.
RecordBytes keysAndValues(std::vector<int32_t> keys, std::vector<std::vector<float>> lists) {
    RecordBytes b = test::ivec(keys);
    b.u32(static_cast<uint32_t>(lists.size()));
    for (const auto& v : lists) b.append(test::fvec(v));
    return b;
}

// The set is well formed up to the surface version, which makes that version the first thing the
// reader can object to: 0 is corrupt, 2 asks for an upgrade.
RecordBytes oldCurveSetWithSurface(uint32_t surfaceVersion) {
    RecordBytes b;
    b.u32(3).f32(1).f32(2);
    for (int i = 0; i < 4; ++i) b.constant(1);
    return b.u32(surfaceVersion).append(test::fvec({})).u32(0).append(test::fvec({})).append(test::fvec({}));
}

// A record that ends with the given sub-model list bytes.
RecordBytes endingInSubModels(const RecordBytes& list) {
    // Every piece that would follow the sub-models is blanked. Otherwise the reader would take
    // those bytes for further sub-models and could fail on their contents before the stream ran
    // out. A piece added to the layout after m110 has to be blanked here as well.
    Overrides o{{"m110", list}};
    for (const char* label : {"m111", "m112", "m115", "m74", "m75", "m76", "m78", "m82", "m83", "m84", "m85", "m86",
                              "m87", "m88", "m89", "m90", "m96", "m95", "m97", "m98", "m99", "m101", "m102", "m103",
                              "m104"})
        o[label] = RecordBytes();
    return current(o);
}

RecordBytes v2(uint32_t version, const Overrides& o) { return test::v2LayoutBytes(version, o); }

struct CorruptCase {
    const char* name;
    // A function and not ready bytes, so each record is built when its own test runs.
    std::function<RecordBytes()> bytes;
    std::string error;
};

class CorruptedInstrumentRecord : public ::testing::TestWithParam<CorruptCase> {};

// Only the error text is compared, so a case must pass every check that comes before the one it
// aims at, or it would report another number.
TEST_P(CorruptedInstrumentRecord, IsRefusedWithItsError) {
    const CorruptCase& c = GetParam();
    Read r = readBytes(c.bytes());
    EXPECT_EQ(r.result.error, c.error);
}

// One key with two values gives a dimension of 2. The other curve has three values and no key,
// hence dimension 3.
const RecordBytes kDim2 = test::curveBytes(test::makeCurve({0}, {1, 2}));
const RecordBytes kDim3NoKeys = test::curveBytes(test::vectorCurve({1, 2, 3}));

// Each entry changes one piece of an otherwise valid record, except where old extras also need the
// old string counts. A name must stay unique after its punctuation is replaced, since it becomes
// part of the test name.
const CorruptCase kCorruptCases[] = {
    // the record's own checks
    {"category 14", [] { return current({{"info", withInfoCategory(14)}}); }, corrupt("dorevuv", 637)},
    {"category -1", [] { return current({{"info", withInfoCategory(-1)}}); }, corrupt("dorevuv", 637)},
    {"model mode 4", [] { return current({{"m3", RecordBytes().i32(4)}}); }, corrupt("dorevuv", 642)},
    {"model mode -1", [] { return current({{"m3", RecordBytes().i32(-1)}}); }, corrupt("dorevuv", 642)},
    {"member 13 empty", [] { return current({{"m13", test::fvec({})}}); }, corrupt("dorevuv", 678)},
    {"member 13 zero", [] { return current({{"m13", test::fvec({0})}}); }, corrupt("dorevuv", 678)},
    {"member 13 NaN", [] { return current({{"m13", test::fvec({kNaN, 1})}}); }, corrupt("dorevuv", 678)},
    {"member 26 dimension 2", [] { return current({{"m26", kDim2}}); }, corrupt("dorevuv", 735)},
    {"member 25 dimension 2", [] { return current({{"m25", kDim2}}); }, corrupt("dorevuv", 735)},
    {"member 22 dimension 3", [] { return current({{"m22", kDim3NoKeys}}); }, corrupt("dorevuv", 736)},
    {"member 64 zero", [] { return current({{"m64", RecordBytes().f32(0)}}); }, corrupt("dorevuv", 826)},
    {"member 64 NaN", [] { return current({{"m64", RecordBytes().f32(kNaN)}}); }, corrupt("dorevuv", 826)},
    {"member 64 infinite", [] { return current({{"m64", RecordBytes().f32(kInf)}}); }, corrupt("dorevuv", 826)},
    {"member 13 infinite", [] { return current({{"m13", test::fvec({kInf})}}); }, corrupt("dorevuv", 678)},
    {"member 72 negative", [] { return current({{"m72", RecordBytes().f32(-1)}}); }, corrupt("dorevuv", 847)},
    {"member 72 NaN", [] { return current({{"m72", RecordBytes().f32(kNaN)}}); }, corrupt("dorevuv", 847)},
    {"member 73 NaN", [] { return current({{"m73", RecordBytes().f32(kNaN)}}); }, corrupt("dorevuv", 848)},
    {"no sections", [] { return current({{"m74", test::ivec({})}}); }, corrupt("dorevuv", 882)},
    {"sections repeat", [] { return current({{"m74", test::ivec({21, 21, 50})}}); }, corrupt("dorevuv", 884)},
    {"sections descend", [] { return current({{"m74", test::ivec({50, 21, 60})}}); }, corrupt("dorevuv", 884)},
    {"sections -1 first", [] { return current({{"m74", test::ivec({-1, 21, 60})}}); }, corrupt("dorevuv", 884)},
    {"resonance sections", [] { return current({{"m82", test::fvec({1, 2})}}); }, corrupt("dorevuv", 897)},
    {"cutoff sections", [] { return current({{"m83", test::fvec({1, 2, 3, 4})}}); }, corrupt("dorevuv", 898)},
    {"impedance sections", [] { return current({{"m85", test::fvec({})}}); }, corrupt("dorevuv", 900)},
    {"q sections", [] { return current({{"m86", test::fvec({1})}}); }, corrupt("dorevuv", 901)},
    {"member 89", [] { return current({{"m89", test::fvec({1, 2, 3})}}); }, corrupt("dorevuv", 904)},
    {"stereo position of two values",
     [] { return current({{"m112", test::fvec({1, 2}).append(test::fvec({1, 0, 1})).append(test::fvec({}))}}); },
     corrupt("dorevuv", 905)},
    {"mono position of four values",
     [] {
         // The first vector has the three values that the stereo case above lacks, so only the
         // last one, with four, is left to be refused. Both cases share the number 905.
         return current({{"m112", test::fvec({1, 0, 1}).append(test::fvec({1, 0, 1})).append(test::fvec({1, 2, 3, 4}))}});
     },
     corrupt("dorevuv", 905)},
    // sub-records
    {"string counts 127",
     [] {
         // The length is changed before the bytes are made, so count and entries agree and the
         // reader refuses the length itself, not a short stream.
         NoteStringCounts c = test::makeSampleInstrument().noteStringCounts;
         c.stringCounts.resize(127);
         return current({{"m106", test::noteStringCountsBytes(c)}});
     },
     corrupt("dorevuv", 134)},
    {"old curve set NaN constant",
     [] {
         // The NaN stands in a complete version 1 set, with both vectors present though empty, so
         // the error comes from the value and not from missing bytes.
         RecordBytes set;
         set.u32(1).f32(1).f32(2).f32(kNaN).append(test::fvec({})).append(test::fvec({}));
         return current({{"m107", set}});
     },
     corrupt("dorevuv", 41)},
    {"surface version 0", [] { return current({{"m107", oldCurveSetWithSurface(0)}}); }, corrupt("dorevuv", 43)},
    {"surface version 2", [] { return current({{"m107", oldCurveSetWithSurface(2)}}); }, test::kUpgrade},
    {"sub-model integer 1", [] { return current({{"m110", withSubModel({{"integer1", RecordBytes().i32(2)}})}}); },
     corrupt("dorevuv", 497)},
    {"sub-model curve 2", [] { return current({{"m110", withSubModel({{"curve2", kDim2}})}}); },
     corrupt("dorevuv", 532)},
    {"sub-model curve 5 dimension",
     [] { return current({{"m110", withSubModel({{"curve5", RecordBytes().constant(1)}})}}); },
     corrupt("dorevuv", 550)},
    {"sub-model curve 5 keys",
     [] {
         // Six values over two keys make a dimension of 3. That gets past the dimension check,
         // number 550, and leaves the keys as the fault.
         RecordBytes c = test::curveBytes(test::makeCurve({0, 1}, {1, 2, 3, 4, 5, 6}));
         return current({{"m110", withSubModel({{"curve5", c}})}});
     },
     corrupt("dorevuv", 551)},
    {"old sub-model one list",
     [] { return current({{"m110", withOldSubModel(oldSubModel(1, keysAndValues({21, 60}, {{1, 2}})))}}); },
     corrupt("dorevuv", 505)},
    {"old sub-model keys descend",
     [] {
         // Two values fit two keys, so only the descending order is wrong.
         return current({{"m110", withOldSubModel(oldSubModel(1, keysAndValues({60, 21}, {{}, {1, 2}})))}});
     },
     corrupt("dorevuv", 506)},
    {"old sub-model values not a multiple",
     [] {
         // The keys ascend here, but three values cannot be shared out evenly over two keys. The
         // number is the same as for descending keys.
         return current({{"m110", withOldSubModel(oldSubModel(0, keysAndValues({21, 60}, {{}, {1, 2, 3}})))}});
     },
     corrupt("dorevuv", 506)},
    {"old sub-model lid values",
     [] {
         // One key with one value is a valid pair, which brings the reader to the lid vector with
         // two values in place of three.
         RecordBytes r = oldSubModel(2, keysAndValues({21}, {{}, {1}}), test::fvec({1, 2}));
         return current({{"m110", withOldSubModel(r)}});
     },
     corrupt("dorevuv", 509)},
    {"extras member 1 negative", [] { return current({{"m108", withExtras({{"m1", RecordBytes().f32(-1)}})}}); },
     corrupt("dorevuv", 305)},
    {"extras member 1 NaN", [] { return current({{"m108", withExtras({{"m1", RecordBytes().f32(kNaN)}})}}); },
     corrupt("dorevuv", 305)},
    {"extras member 30 three", [] { return current({{"m108", withExtras({{"m30", test::fvec({1, 2, 3})}})}}); },
     corrupt("dorevuv", 397)},
    {"extras path tables", [] { return current({{"m108", withExtras({{"m38", test::fvec({1})}})}}); },
     corrupt("dorevuv", 306)},
    {"old extras without tri", [] { return current({{"m108", test::oldExtrasBytes(7)}}); },
     corrupt("dorevuv", 378)},
    {"old extras tri 0",
     [] {
         // Old extras depend on numbers that the old form of m106 carries, so both pieces are
         // replaced. With the sample's current m106, as in the case above, the reader already
         // stops with 378.
         return current({{"m106", test::oldStringCountsBytes(2, 0, 0)}, {"m108", test::oldExtrasBytes(3)}});
     },
     corrupt("dorevuv", 379)},
    {"old extras tri 10",
     [] {
         // 5 and 10 get past the checks behind 378 and 379 and fail a later one, 308.
         return current({{"m106", test::oldStringCountsBytes(2, 5, 10)}, {"m108", test::oldExtrasBytes(7)}});
     },
     corrupt("dorevuv", 308)},
    {"old extras short lists",
     [] {
         // The counts of lists are in place but the lists are empty. Together with 30 and 45 in
         // m106, which pass the earlier checks, the reader gets as far as the lists and refuses
         // them with 307.
         RecordBytes lists;
         lists.u32(1).append(test::ivec({})).u32(2).append(test::fvec({})).append(test::fvec({}));
         lists.u32(2).append(test::fvec({})).append(test::fvec({}));
         return current({{"m106", test::oldStringCountsBytes(2, 30, 45)},
                         {"m108", test::oldExtrasBytes(5, {{"lists", lists}})}});
     },
     corrupt("dorevuv", 307)},
    {"old string counts NaN line",
     [] {
         RecordBytes r = test::oldStringCountsBytes(2, 30, 45);
         // Low byte first, these four bytes form 0x7fffffff: all exponent bits set and a nonzero
         // fraction, which is a NaN. The offset counts from the end, so it moves if the fixture
         // ever appends or drops a trailing field.
         r.bytes[r.bytes.size() - 12] = 0xff;  // y1 becomes a NaN
         r.bytes[r.bytes.size() - 11] = 0xff;
         r.bytes[r.bytes.size() - 10] = 0xff;
         r.bytes[r.bytes.size() - 9] = 0x7f;
         return current({{"m106", r}});
     },
     corrupt("dorevuv", 135)},
    {"nested version too new", [] { return current({{"m111", RecordBytes().u32(2)}}); }, test::kUpgrade},
    // curve records and counts
    {"curve with a NaN", [] { return current({{"m14", RecordBytes().curve(3, {}, {kNaN})}}); },
     corrupt("ipdata", 193)},
    {"vector count above the limit", [] { return current({{"m44", RecordBytes().u32(1000001)}}); },
     corrupt("archive", 557)},
    {"list count above the limit", [] { return current({{"m76", RecordBytes().u32(1000001)}}); },
     corrupt("archive", 557)},
    {"sub-model count the stream cannot hold", [] { return endingInSubModels(RecordBytes().u32(1).u32(1000000)); },
     "invalid stream"},
    {"cut short", [] { return current({}).cut(3); }, "invalid stream"},
    // the version-2 layout
    {"v2 second vector one value", [] { return v2(3, {{"b", test::fvec({5})}}); }, corrupt("dorevuv", 711)},
    {"v2 first vector NaN", [] { return v2(3, {{"a", test::fvec({kNaN, 1})}}); }, corrupt("dorevuv", 712)},
    {"v2 volume curve counts",
     [] { return v2(3, {{"volume", test::ivec({21, 108}).append(test::fvec({1, 2, 3}))}}); },
     corrupt("dorevuv", 713)},
    {"v2 volume curve no values", [] { return v2(0, {{"volume", test::ivec({}).append(test::fvec({}))}}); },
     corrupt("dorevuv", 713)},
    {"v2 member 53 keys descend", [] { return v2(4, {{"m53", test::fvec({1, -1}).append(test::fvec({5, 6}))}}); },
     corrupt("dorevuv", 713)},
    {"v2 member 96 counts", [] { return v2(7, {{"m96", test::fvec({21, 108}).append(test::fvec({3}))}}); },
     corrupt("dorevuv", 713)},
    {"v2 character NaN", [] { return v2(2, {{"character", RecordBytes().f32(1).f32(kNaN).f32(1)}}); },
     corrupt("dorevuv", 713)},
    {"v2 member 64 NaN", [] { return v2(5, {{"m64", RecordBytes().f32(kNaN)}}); }, corrupt("dorevuv", 826)},
    {"v2 member 73 zero", [] { return v2(1, {{"m73", RecordBytes().f32(0)}}); }, corrupt("dorevuv", 848)},
    {"v2 sections", [] { return v2(3, {{"m74", test::ivec({60, 21})}}); }, corrupt("dorevuv", 884)},
    {"v2 member 89", [] { return v2(3, {{"m89", test::fvec({})}}); }, corrupt("dorevuv", 904)},
};

// The last argument turns a case name into a test name, where googletest allows only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, CorruptedInstrumentRecord, ::testing::ValuesIn(kCorruptCases),
                         [](const ::testing::TestParamInfo<CorruptCase>& info) {
                             std::string name;
                             // "category -1" becomes "category__1", which stays apart from
                             // "category_14". The cast to unsigned char is needed because isalnum
                             // is undefined for negative values other than EOF.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
}  // namespace qndl
