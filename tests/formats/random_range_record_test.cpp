// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/random_range_record.h"

#include "tests/formats/record_test.h"

namespace qndl {
namespace {

// Checks the random range record in both directions against hand-built bytes. The first test
// writes a range, compares the bytes and reads them back; the second feeds older and damaged
// records to the reader and checks the error, the bytes consumed and the resulting range.
TEST(RandomRangeRecord, RoundTrip) {
    AutoRandomizeRange range;
    range.enabled = 1;
    range.low = 0.5f;
    range.high = 2.0f;
    auto w = writeRecord([&](Archive& ar) { serializeRandomRange(ar, range); });
    // The words are version, enabled, mode, low and high.
    EXPECT_EQ(w.bytes, RecordBytes().u32(1).i32(1).i32(1).f32(0.5f).f32(2.0f).bytes);
    AutoRandomizeRange back;
    readRecord(w.bytes, [&](Archive& ar) { serializeRandomRange(ar, back); });
    EXPECT_EQ(back, range);
}

TEST(RandomRangeRecord, VersionZeroAndFailures) {
    const BadRecordCase cases[] = {
        {"version 0", RecordBytes().u32(0).i32(1).i32(1).f32(0.8f).f32(1.2f), "", 20},
        {"additive mode", RecordBytes().u32(1).i32(1).i32(0).f32(0.8f).f32(1.2f), corrupt("dorevuv", 1001), 12},
        {"version 2", RecordBytes().u32(2).i32(1).i32(1), kUpgrade, 4},
    };
    for (const BadRecordCase& c : cases) {
        AutoRandomizeRange range;
        auto r = readRecord(c.bytes.bytes, [&](Archive& ar) { readRandomRange(ar, range); });
        EXPECT_EQ(r.error, c.error) << c.what;
        // Reading stops at the first bad field: 4 bytes for the version, 12 when the mode is
        // refused, and 20 for a full record.
        EXPECT_EQ(r.consumed, c.consumed) << c.what;
        EXPECT_EQ(range.mode, AutoRandomizeRange::kMultiplicative) << c.what;
        if (c.error.empty()) {
            EXPECT_EQ(range.enabled, 1);
            EXPECT_EQ(range.low, 0.8f);
            EXPECT_EQ(range.high, 1.2f);
        }
    }
}

}  // namespace
}  // namespace qndl
