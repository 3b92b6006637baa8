// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/curve_record.h"

#include "tests/formats/record_test.h"

#include <cmath>
#include <limits>

namespace qndl {
namespace {

// Round-trips curves through the record format and feeds the reader hand-made bytes for older
// versions, too new versions and damaged data. Valid curves are written, measured and read back.
// Other inputs are put together with RecordBytes, and the archive's error, its notes and the bytes
// consumed are compared. This helper sets the fields directly and checks nothing, so it can also
// build curves that the format must refuse.
InterpolatedData makeCurve(std::vector<float> keys, std::vector<float> values, std::vector<int32_t> ids) {
    InterpolatedData c;
    c.keys = std::move(keys);
    c.values = std::move(values);
    c.ids = std::move(ids);
    // With keys, the dimension is the number of values per key: 4 values over 2 keys give 2.
    // Without keys it is the number of values, which also avoids a division by zero.
    c.dimension = c.keys.empty() ? static_cast<int32_t>(c.values.size())
                                 : static_cast<int32_t>(c.values.size() / c.keys.size());
    return c;
}

// Reads into an empty curve. A caller that passes no error pointer does not learn of a failure, so
// pass one where the bytes may be refused.
InterpolatedData readBack(const std::vector<unsigned char>& bytes, std::string* error = nullptr) {
    InterpolatedData c;
    auto r = readRecord(bytes, [&](Archive& ar) { readCurve(ar, c); });
    if (error) *error = r.error;
    return c;
}

TEST(CurveRecord, NewestVersionHasItsSizeAndReadsBackEqual) {
    struct Case {
        const char* what;
        InterpolatedData curve;
        // How many ids the record should hold: 0 when they are simply 1 to n, since the reader can
        // rebuild those, and otherwise one per key.
        size_t storedIds;
    };
    const Case cases[] = {
        {"sequential ids", makeCurve({0, 1, 2}, {5, 6, 7}, {1, 2, 3}), 0},
        {"swapped ids", makeCurve({0, 1}, {5, 6}, {2, 1}), 2},
        {"gap in ids", makeCurve({0, 1}, {5, 6}, {1, 3}), 2},
        {"constant", makeCurve({}, {0.25f}, {}), 0},
        {"vector of five", makeCurve({}, {1, 2, 3, 4, 5}, {}), 0},
        {"dimension two", makeCurve({10, 20}, {1, 2, 3, 4}, {1, 2}), 0},
        {"empty", makeCurve({}, {}, {}), 0},
    };
    for (const Case& c : cases) {
        // The writer works on a copy, which leaves the case's own curve untouched as the expected
        // value.
        InterpolatedData original = c.curve;
        auto w = writeRecord([&](Archive& ar) { serializeCurve(ar, original); });
        ASSERT_EQ(w.error, "") << c.what;
        const size_t n = c.curve.keys.size(), m = c.curve.values.size();
        // Version, then keys, values and ids, each list with a 4-byte count in front. For "swapped
        // ids" that is 4 + 12 + 12 + 12 = 40 bytes, and for "empty" it is 16.
        EXPECT_EQ(w.bytes.size(), 4 + (4 + 4 * n) + (4 + 4 * m) + (4 + 4 * c.storedIds)) << c.what;
        // The version is stored low byte first, so the first byte is the version number 3.
        EXPECT_EQ(w.bytes[0], 3) << c.what;

        std::string error;
        InterpolatedData back = readBack(w.bytes, &error);
        EXPECT_EQ(error, "") << c.what;
        EXPECT_EQ(back, c.curve) << c.what;
        // The dimension has no place in the record, as the size above shows, so the reader must
        // work it out from the counts.
        EXPECT_EQ(back.dimension, c.curve.dimension) << c.what;
    }
}

TEST(CurveRecord, LogKeysFlagIsNotStored) {
    InterpolatedData c = makeCurve({1, 2}, {3, 4}, {1, 2});
    c.logKeys = true;
    auto w = writeRecord([&](Archive& ar) { serializeCurve(ar, c); });
    EXPECT_FALSE(readBack(w.bytes).logKeys);
}

TEST(CurveRecord, OlderVersionsRenumberIds) {
    struct Case {
        const char* what;
        RecordBytes bytes;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {
        {"version 0", RecordBytes().curve(0, {1, 2, 3}, {4, 5, 6}), {1, 2, 3}},
        {"version 1", RecordBytes().curve(1, {1, 2}, {4, 5}), {1, 2}},
        {"version 2 without ids", RecordBytes().curve(2, {1, 2}, {4, 5}, {}), {1, 2}},
        {"version 2 with ids", RecordBytes().curve(2, {1, 2}, {4, 5}, {7, 3}), {7, 3}},
        {"version 3 without keys", RecordBytes().curve(3, {}, {9}, {}), {}},
    };
    for (const Case& c : cases) {
        // The id 42 would show up if the reader kept the ids of the curve it reads into.
        InterpolatedData prior = makeCurve({0}, {0}, {42});  // ids of old contents do not survive
        auto r = readRecord(c.bytes.bytes, [&](Archive& ar) { readCurve(ar, prior); });
        EXPECT_EQ(r.error, "") << c.what;
        // The whole record must be consumed, or whatever follows it in the stream would be read
        // from the wrong position.
        EXPECT_EQ(r.consumed, static_cast<int64_t>(c.bytes.bytes.size())) << c.what;
        EXPECT_EQ(prior.ids, c.ids) << c.what;
        EXPECT_TRUE(prior.isValid()) << c.what;
    }
}

TEST(CurveRecord, TooNewVersionStopsTheRecord) {
    // 4 is the first version past the newest. 0xFFFFFFFF would be -1 as a signed number and slip
    // through a signed comparison.
    for (uint32_t version : {4u, 0xFFFFFFFFu}) {
        RecordBytes bytes = RecordBytes().u32(version).floats({1}).floats({2});
        InterpolatedData c = makeCurve({5}, {6}, {1});
        auto r = readRecord(bytes.bytes, [&](Archive& ar) { readCurve(ar, c); });
        EXPECT_EQ(r.error, kUpgrade);
        EXPECT_TRUE(r.hasNote("VERSION_ERROR"));
        EXPECT_EQ(r.consumed, 4);  // the rest of the record is not consumed
        // The target keeps its old contents here, unlike after damaged data, where it may be
        // emptied.
        EXPECT_EQ(c, makeCurve({5}, {6}, {1}));
    }
}

// Bad bytes fail the archive, never the process, and leave a curve that
// passes the consistency check.
TEST(CurveRecord, BadBytesFailTheArchive) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        RecordBytes bytes;
        std::string error;
    };
    // The errors fall into groups: 557 for a count over 1000000, refused before any elements are
    // read; 221 and 222 for counts that do not fit each other; and 193 for contents such as
    // falling keys, numbers that are not finite, or ids that repeat or lie out of range. Bytes
    // that end too early give "invalid stream".
    const Case cases[] = {
        {"key count above limit", RecordBytes().u32(3).u32(1000001), corrupt("archive", 557)},
        {"value count above limit", RecordBytes().u32(3).floats({1}).u32(0xFFFFFFFF), corrupt("archive", 557)},
        {"id count above limit", RecordBytes().u32(3).floats({1}).floats({1}).u32(1000001), corrupt("archive", 557)},
        {"cut in values", RecordBytes().u32(3).floats({1, 2}).u32(2).f32(1), "invalid stream"},
        {"cut in version", RecordBytes().u32(3).cut(2), "invalid stream"},
        {"cut in ids", RecordBytes().curve(3, {1, 2}, {1, 2}, {2, 1}).cut(1), "invalid stream"},
        {"values not a multiple of keys", RecordBytes().curve(3, {1, 2}, {1, 2, 3}), corrupt("ipdata", 221)},
        {"id count neither 0 nor n", RecordBytes().curve(3, {1, 2}, {1, 2}, {1}), corrupt("ipdata", 222)},
        {"descending keys", RecordBytes().curve(3, {2, 1}, {1, 2}), corrupt("ipdata", 193)},
        {"NaN key", RecordBytes().curve(1, {nan}, {1}), corrupt("ipdata", 193)},
        {"infinite value", RecordBytes().curve(3, {}, {inf}), corrupt("ipdata", 193)},
        {"id 0", RecordBytes().curve(2, {1}, {1}, {0}), corrupt("ipdata", 193)},
        {"id 1000000", RecordBytes().curve(2, {1}, {1}, {1000000}), corrupt("ipdata", 193)},
        {"repeated ids", RecordBytes().curve(2, {1, 2}, {1, 2}, {4, 4}), corrupt("ipdata", 193)},
    };
    for (const Case& c : cases) {
        // Starts out filled and valid, so the check below covers old contents that survive as well
        // as a partial read.
        InterpolatedData curve = makeCurve({7, 8}, {1, 2}, {1, 2});
        auto r = readRecord(c.bytes.bytes, [&](Archive& ar) { readCurve(ar, curve); });
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_TRUE(curve.isValid()) << c.what;
        // Curves refused as inconsistent, and the one cut in its values, must end up empty. For
        // the remaining cases only validity is required. The text is wrapped in a string because
        // comparing two char pointers would compare addresses.
        if (c.error.find("ipdata") != std::string::npos || std::string(c.what) == "cut in values") {
            EXPECT_TRUE(curve.values.empty()) << c.what;
        }
    }
}

TEST(CurveRecord, FailedArchiveLeavesKeysAndValues) {
    const auto bytes = RecordBytes().curve(3, {1, 2, 3}, {4, 5, 6}).bytes;
    InterpolatedData c = makeCurve({7, 8}, {1, 2}, {5, 9});
    c.logKeys = true;
    // The error is set before the reader starts, so nothing is consumed and the first error text
    // is kept.
    auto r = readRecord(bytes, [&](Archive& ar) { readCurve(ar, c); }, "earlier failure");
    EXPECT_EQ(r.error, "earlier failure");
    EXPECT_EQ(r.consumed, 0);
    EXPECT_EQ(c.keys, (std::vector<float>{7, 8}));
    EXPECT_EQ(c.values, (std::vector<float>{1, 2}));
    // The ids do not survive as keys and values do: 5 and 9 become 1 and 2, and the logKeys flag
    // is cleared even though nothing was read.
    EXPECT_EQ(c.ids, (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(c.logKeys);
}

TEST(CurveRecordDeathTest, WritingABrokenCurveIsABrokenInvariant) {
    InterpolatedData c = makeCurve({2, 1}, {1, 2}, {1, 2});
    // Falling keys in a file are a bad input and fail the archive, but in a curve about to be
    // written they end the process. Callers must therefore pass a consistent curve.
    EXPECT_DEATH(writeRecord([&](Archive& ar) { serializeCurve(ar, c); }), "failed assertion");
}

}  // namespace
}  // namespace qndl
