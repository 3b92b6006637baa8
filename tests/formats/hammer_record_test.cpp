// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/hammer_record.h"

#include "tests/formats/curve_fixtures.h"
#include "tests/formats/record_test.h"

namespace qndl {
namespace {

// Checks the hammer record against bytes laid out by hand and against its own writer. hammerBytes
// builds a record of a chosen version, readHammerRecord reads it into a UserValues, and the tests
// compare values, error text, notes and bytes consumed. Where defaults or untouched fields matter,
// the target is prefilled by marked(), so a member the reader skips keeps its marked value and
// shows up.
const std::initializer_list<float> kProfile = {1, 2, 3, 4, 5, 6, 7, 8};

// A hammer record of the given version as its layout table lists it, with
// x as field 6 and curves holding the constants 2 .. 6.
RecordBytes hammerBytes(uint32_t version, float x = 0.5f, std::initializer_list<float> profile = kProfile) {
    RecordBytes b;
    // x is the fifth float but field 6, because the version counts as field 1. The version and the
    // floats take 24 bytes, so the profile count starts at offset 24.
    b.u32(version).f32(1.5f).f32(0.6f).f32(0.7f).f32(0.8f).f32(x).floats(profile);
    // The blocks add up, so a version 5 record holds all three. Versions 0 and 1 differ only in
    // the version word, and so do 3 and 4.
    if (version >= 2) {
        b.constant(2).constant(3).constant(4).constant(5);
        b.u32(1).u32(1).f32(60).constant(-3);  // Profil Fine: one entry
    }
    if (version >= 3) {
        b.f32(0.2f).constant(6);
    }
    if (version >= 5) {
        b.u32(1).i32(1).i32(1).f32(0.9f).f32(1.1f);
    }
    return b;
}

// Values that differ from every default the reader could set.
UserValues marked() {
    UserValues v;
    v.hammerNoiseFine = test::constantCurve(9);
    v.hammerHardnessForteFine = test::constantCurve(9);
    v.strikePoint = 0.3f;
    v.strikePointFine = test::constantCurve(9);
    // 0.1 to 9 lies away from both the default 0.7 to 1.3 and the stored 0.9 to 1.1, so a range
    // the reader did not set is noticed.
    v.strikePointRandomRange.enabled = 1;
    v.strikePointRandomRange.low = 0.1f;
    v.strikePointRandomRange.high = 9.0f;
    NoteProfile p;
    p.noteKey = 12;
    p.spectrum.setConstant(7);
    v.profilFine = {p};
    return v;
}

TEST(HammerRecord, NewestVersionHasItsSizeAndRoundTrips) {
    UserValues v = marked();
    v.softLevel = 0.4f;
    v.spectrumProfile = kProfile;
    v.strikePoint = 0.15f;
    auto w = writeRecord([&](Archive& ar) { serializeHammerRecord(ar, v); });
    ASSERT_EQ(w.error, "");
    // version, 5 floats, profile (4 + 32), 4 constant curves, a one-entry
    // list (8 + 4 + 20), strike point, its curve, the range (20).
    EXPECT_EQ(w.bytes.size(), 4 + 20 + 36 + 4 * 20 + 32 + 4 + 20 + 20);
    // Words are stored low byte first, so one byte is enough to check a small number. The list
    // starts at 24 + 36 + 80 = 140 and the range at 216 - 20 = 196.
    EXPECT_EQ(w.bytes[0], 5);
    EXPECT_EQ(w.bytes[24], 8);                // profile count
    EXPECT_EQ(w.bytes[24 + 36 + 80], 1);      // list version
    EXPECT_EQ(w.bytes[w.bytes.size() - 20], 1);  // range version

    UserValues back;
    auto r = readRecord(w.bytes, [&](Archive& ar) { readHammerRecord(ar, back); });
    EXPECT_EQ(r.error, "");
    EXPECT_FALSE(r.hasNote("need_upgrade"));
    EXPECT_EQ(back.hammerNoise, v.hammerNoise);
    EXPECT_EQ(back.softLevel, 0.4f);
    EXPECT_EQ(back.spectrumProfile, v.spectrumProfile);
    EXPECT_EQ(back.hammerNoiseFine, v.hammerNoiseFine);
    EXPECT_EQ(back.hammerHardnessForteFine, v.hammerHardnessForteFine);
    EXPECT_EQ(back.profilFine, v.profilFine);
    EXPECT_EQ(back.strikePoint, 0.15f);
    EXPECT_EQ(back.strikePointFine, v.strikePointFine);
    EXPECT_EQ(back.strikePointRandomRange, v.strikePointRandomRange);
}

TEST(HammerRecord, OlderVersionsReadWithTheirDefaults) {
    for (uint32_t version = 0; version <= 5; ++version) {
        SCOPED_TRACE(version);
        const RecordBytes bytes = hammerBytes(version, 0.2f);
        // A fresh target each round keeps a value set by one version from passing as a default of
        // the next.
        UserValues v = marked();
        auto r = readRecord(bytes.bytes, [&](Archive& ar) { readHammerRecord(ar, v); });
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.consumed, static_cast<int64_t>(bytes.bytes.size()));
        EXPECT_EQ(v.hammerNoise, 1.5f);
        EXPECT_EQ(v.hammerHardnessForte, 0.8f);
        // Up to version 2 the stored 0.2 is converted and comes out as 1.0; from version 3 it is
        // taken as it stands.
        EXPECT_EQ(v.softLevel, version <= 2 ? 1.0f : 0.2f);
        EXPECT_EQ(v.spectrumProfile, std::vector<float>(kProfile));

        EXPECT_EQ(v.hammerNoiseFine, test::constantCurve(version >= 2 ? 2 : 1));
        EXPECT_EQ(v.hammerHardnessForteFine, test::constantCurve(version >= 2 ? 5 : 1));
        EXPECT_EQ(v.profilFine.size(), version >= 2 ? 1u : 0u);

        EXPECT_EQ(v.strikePoint, version >= 3 ? 0.2f : kStrikePointUnset);
        EXPECT_EQ(v.strikePointFine, test::constantCurve(version >= 3 ? 6 : 1));
        EXPECT_EQ(r.hasNote("need_upgrade"), version <= 2);

        const AutoRandomizeRange& range = v.strikePointRandomRange;
        // Only version 5 stores the range; for older versions the reader must switch it off and
        // replace the marked limits.
        EXPECT_EQ(range.enabled, version == 5 ? 1 : 0);
        EXPECT_EQ(range.low, version == 5 ? 0.9f : 0.7f);
        EXPECT_EQ(range.high, version == 5 ? 1.1f : 1.3f);
        EXPECT_EQ(range.mode, AutoRandomizeRange::kMultiplicative);
    }
}

TEST(HammerRecord, OldSoftLevelConversion) {
    // The pairs fit (1 - x) * 1.25: 0.2 gives 0.8 * 1.25 = 1.0, and 0.0 gives 1.25, so the result
    // is not clamped to 1.
    const std::pair<float, float> cases[] = {{0.2f, 1.0f}, {1.0f, 0.0f}, {0.0f, 1.25f}};
    for (auto [x, softLevel] : cases) {
        UserValues v;
        readRecord(hammerBytes(2, x).bytes, [&](Archive& ar) { readHammerRecord(ar, v); });
        EXPECT_EQ(v.softLevel, softLevel) << x;
    }
}

TEST(HammerRecord, BadValuesStopTheReader) {
    // A profile of the wrong length is read whole before it is refused, 24 + 4 + 7 * 4 = 56 bytes
    // for seven values, while a count above the limit stops the reader right after the count, at
    // 28.
    const BadRecordCase cases[] = {
        {"profile of 7", hammerBytes(5, 0.5f, {1, 2, 3, 4, 5, 6, 7}), corrupt("dorevuv", 1096), 24 + 4 + 28},
        {"profile of 9", hammerBytes(3, 0.5f, {1, 2, 3, 4, 5, 6, 7, 8, 9}), corrupt("dorevuv", 1096), 24 + 4 + 36},
        {"profile count above limit", RecordBytes().u32(5).f32(1).f32(1).f32(1).f32(1).f32(1).u32(1000001),
         corrupt("archive", 557), 28},
        {"version 6", hammerBytes(6), kUpgrade, 4},
    };
    for (const BadRecordCase& c : cases) {
        UserValues v = marked();
        const UserValues before = v;
        auto r = readRecord(c.bytes.bytes, [&](Archive& ar) { readHammerRecord(ar, v); });
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(r.hasNote("VERSION_ERROR"), c.error == kUpgrade) << c.what;
        EXPECT_EQ(r.consumed, c.consumed) << c.what;
        // The refused profile is not taken over; fields 8 to 15 keep their contents.
        EXPECT_EQ(v.spectrumProfile, before.spectrumProfile) << c.what;
        EXPECT_EQ(v.hammerNoiseFine, before.hammerNoiseFine) << c.what;
        EXPECT_EQ(v.profilFine, before.profilFine) << c.what;
        if (c.error == corrupt("dorevuv", 1096)) {
            EXPECT_EQ(v.strikePoint, before.strikePoint) << c.what;
            EXPECT_EQ(v.strikePointRandomRange, before.strikePointRandomRange) << c.what;
        } else {
            EXPECT_EQ(v.strikePoint, 0.0f) << c.what;  // a failed archive reads zeros
        }
        EXPECT_FALSE(r.hasNote("need_upgrade")) << c.what;
    }
}

TEST(HammerRecord, AdditiveRangeIsRefused) {
    // A version 4 record ends before the range, so one can be appended by hand, with 0 where
    // hammerBytes(5) writes 1 as the second integer. Setting the version's low byte to 5 then
    // makes the reader expect it.
    RecordBytes bytes = hammerBytes(4);
    bytes.u32(1).i32(1).i32(0).f32(0.9f).f32(1.1f);
    bytes.bytes[0] = 5;
    UserValues v;
    auto r = readRecord(bytes.bytes, [&](Archive& ar) { readHammerRecord(ar, v); });
    EXPECT_EQ(r.error, corrupt("dorevuv", 1001));
    EXPECT_EQ(v.strikePointRandomRange.mode, AutoRandomizeRange::kMultiplicative);
}

TEST(HammerRecord, WritingAProfileOfOtherThanEightFails) {
    UserValues v;
    v.spectrumProfile = {1, 2, 3, 4, 5, 6, 7};
    auto w = writeRecord([&](Archive& ar) { serializeHammerRecord(ar, v); });
    EXPECT_EQ(w.error, corrupt("dorevuv", 1096));
    // The length is refused only after the profile has gone out, so a failed write leaves the
    // first 56 bytes of a record in the output.
    EXPECT_EQ(w.bytes.size(), 4 + 20 + 4 + 28u);  // nothing after the profile
}

}  // namespace
}  // namespace qndl
