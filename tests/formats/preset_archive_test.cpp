// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/preset/preset_archive.h"

#include "tests/formats/archive_fixture.h"
#include "tests/support/test_support.h"
#include "formats/preset/preset_names.h"
#include "formats/records/user_values_record.h"
#include "tests/formats/preset_archive_bytes.h"
#include "presets/instrument_identity.h"
#include "tests/formats/user_values_bytes.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

using test::chunk;
using test::currentLayoutRecord;
using test::Metadata;
using test::oldLayoutRecord;
using test::presetArchive;
using test::presetPayload;
using test::RecordBytes;
using test::samplePreset;
using test::StoredValues;

// Builds preset archives in memory, passes them through the archive's read and write functions,
// and checks bytes, error texts and the preset afterwards. Hand-built archives are a presetPayload
// wrapped by presetArchive, which adds a matching MD5 by default, so damaged content still reaches
// the check under test. Reading is all or nothing: a refused archive must leave the preset as it
// was. The old date and stamp here differ from today's, which shows whether a write kept or
// replaced them.
constexpr const char* kOldDate = "2001/02/03";
constexpr const char* kOldStamp = "Sonavire LUMO 3.0.0/20050101";

test::WriteResult writeArchive(Preset& p, bool useStoredName = true) {
    return test::writeRecord([&](Archive& ar) { serializePresetArchive(p, ar, useStoredName); });
}

// Reads into the caller's preset as it stands, so values set before the call show what the reader
// replaces and what it keeps.
test::ReadResult readArchive(Preset& p, const std::vector<unsigned char>& bytes, bool useStoredName = true) {
    return test::readRecord(bytes, [&](Archive& ar) { readPresetArchive(p, ar, useStoredName); });
}

// Takes the lowest byte first: 50 72 56 4B gives 0x4B567250. Each byte is widened before its
// shift, because 0x80 or more shifted by 24 would not fit an int. There is no bounds check, so at
// + 3 must lie inside b.
uint32_t u32At(const std::vector<unsigned char>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The user-values record of the fixtures, with an identity that reads back
// unchanged.
RecordBytes cleanRecord() {
    StoredValues s;
    // The rewrite test compares whole archives, so a name that the reader converts would change
    // the payload and, with it, the digest, date and stamp.
    s.name = "grandmodel";
    return currentLayoutRecord(19, s);
}

TEST(PresetArchiveTest, WrittenLayoutAndRoundTrip) {
    Preset p = samplePreset();
    test::WriteResult w = writeArchive(p);
    ASSERT_EQ(w.error, "");
    const std::vector<unsigned char>& b = w.bytes;
    ASSERT_GT(b.size(), 48u);
    EXPECT_EQ(u32At(b, 0), 0x4B567250u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "PrVK");
    EXPECT_EQ(u32At(b, 4), 0x02000004u);
    EXPECT_EQ(u32At(b, 8), 0x534E4658u);
    EXPECT_EQ(u32At(b, 12), b.size() - 16);
    const size_t d = u32At(b, 16);
    EXPECT_EQ(std::string(b.begin() + 20, b.begin() + 20 + d), currentDateString());
    const size_t s = u32At(b, 20 + d);
    EXPECT_EQ(std::string(b.begin() + 24 + d, b.begin() + 24 + d + s), presetVersionStamp());
    // 40 is five words up to the date, one word for the stamp's length and 16 digest bytes. A date
    // of 10 and a stamp of 28 characters put the payload's tag at 78 and its content at 86.
    const size_t data = 40 + d + s;
    EXPECT_EQ(std::string(b.begin() + data, b.begin() + data + 4), "dlla");
    const size_t length = u32At(b, data + 4);
    EXPECT_EQ(length, b.size() - data - 8);
    const std::vector<unsigned char> payload(b.begin() + data + 8, b.end());
    const auto digest = test::md5Of(payload);
    EXPECT_TRUE(std::equal(digest.begin(), digest.end(), b.begin() + 24 + d + s));

    Preset back;
    back.info.kind = PresetInfo::kBuiltInLibrary;
    test::ReadResult r = readArchive(back, b);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(back.info.kind, PresetInfo::kUser);
    EXPECT_EQ(back.info.name, "Soft Grand");
    EXPECT_EQ(back.info.bank, "Jazz");
    EXPECT_EQ(back.info.author, "Someone");
    EXPECT_EQ(back.info.comment, "late evening");
    EXPECT_EQ(back.info.extraText, "my mappings");
    EXPECT_EQ(back.info.referenceName, "Grand");
    EXPECT_EQ(back.info.digest, digest);
    EXPECT_EQ(test::writtenUserValuesRecord(back.values), test::writtenUserValuesRecord(p.values));
    EXPECT_EQ(writeArchive(back).bytes, b);
}

TEST(PresetArchiveTest, UnchangedPresetIsRewrittenByteForByte) {
    // The payload must be exactly what the writer would produce for this preset; otherwise
    // rewriting it counts as a change and the old date is lost.
    const RecordBytes stored = presetArchive(presetPayload(Metadata(), cleanRecord()), kOldDate, kOldStamp);
    Preset p;
    ASSERT_EQ(readArchive(p, stored.bytes).error, "");
    EXPECT_EQ(p.info.date, kOldDate);
    EXPECT_EQ(p.info.versionStamp, kOldStamp);
    EXPECT_EQ(writeArchive(p).bytes, stored.bytes);

    // Any change of the payload, the name included, gets today's stamp; the
    // preset in memory keeps its own.
    p.info.name = "Renamed";
    // The name is stored in 'Mtdt', inside the payload, so the payload's digest changes with it
    // although the values are the same.
    test::WriteResult changed = writeArchive(p);
    Preset again;
    ASSERT_EQ(readArchive(again, changed.bytes).error, "");
    EXPECT_EQ(again.info.date, currentDateString());
    EXPECT_EQ(again.info.versionStamp, presetVersionStamp());
    EXPECT_EQ(again.info.name, "Renamed");
    EXPECT_EQ(p.info.date, kOldDate);
    EXPECT_EQ(p.info.versionStamp, kOldStamp);
}

TEST(PresetArchiveTest, DigestCoversThePayloadOnly) {
    const RecordBytes stored = presetArchive(presetPayload(Metadata(), cleanRecord()), kOldDate, kOldStamp);
    const Preset before = samplePreset();
    {
        std::vector<unsigned char> flipped = stored.bytes;
        // The payload ends the archive and is longer than 30 bytes, so this byte is under the
        // digest. XOR gives a different value whatever was there.
        flipped[flipped.size() - 30] ^= 0x01;
        Preset p = before;
        EXPECT_EQ(readArchive(p, flipped).error, "inconsistent settings");
        EXPECT_EQ(p.info, before.info);  // nothing was taken over
        EXPECT_EQ(test::writtenUserValuesRecord(p.values), test::writtenUserValuesRecord(samplePreset().values));
    }
    {
        std::vector<unsigned char> otherDate = stored.bytes;
        // Offset 20 is the date's first character, after five four-byte words. The length stays
        // the same, so the layout holds and only text outside the digest differs.
        otherDate[20] = '1';  // 2001 -> 1001
        Preset p;
        EXPECT_EQ(readArchive(p, otherDate).error, "");
        EXPECT_EQ(p.info.date, "1001/02/03");
    }
}

TEST(PresetArchiveTest, ReadErrors) {
    const RecordBytes payload = presetPayload(Metadata(), cleanRecord());
    const RecordBytes good = presetArchive(payload, kOldDate, kOldStamp);
    const std::string formatChanged = presetFormatChangedText();
    const std::array<uint8_t, 16> zero{};

    RecordBytes wrongMagic = good;
    wrongMagic.bytes[0] = 'X';
    RecordBytes wrongSettingsTag = good;
    wrongSettingsTag.bytes[8] = 'Y';
    RecordBytes hugePayload;
    // The header is complete, with empty date and stamp, but no content follows the length of
    // 16777217. Expecting "huge chunk" and not "invalid stream" means that the length is refused
    // before the content is read.
    hugePayload.u32(0x4B567250).u32(0x02000004).u32(0x534E4658).u32(100).u32(0).u32(0);
    hugePayload.bytes.resize(hugePayload.bytes.size() + 16);
    hugePayload.u32(0x616C6C64).u32(16777217);
    RecordBytes extraMetadata;  // a field of a newer container in 'Mtdt'
    {
        RecordBytes meta;
        for (int i = 0; i < 5; ++i) test::appendString(meta, "x");
        meta.i32(82);
        test::appendString(meta, "ref");
        // Four bytes are left over after the known fields. The chunk's length is correct, so the
        // reader has to notice that it did not use all of the content.
        meta.i32(5);
        RecordBytes p = chunk(0x4D746474, meta);
        p.append(chunk(0x55737250, cleanRecord()));
        extraMetadata = presetArchive(p, "", "");
    }
    UserValues badTemperament;
    badTemperament.temperament = 9;  // read without a check, refused by validation
    RecordBytes badValues;
    // The record comes from the real writer and its archive gets a matching digest, so nothing
    // before the validation refuses it.
    badValues.bytes = test::writtenUserValuesRecord(badTemperament);

    // Versions compare as unsigned: 0xFFFFFFFF is newer than 0x02000004, while as a signed number
    // it would be -1 and count as old. 0x01000008 and 0x01FFFFFF are the two ends of the gap
    // between the 2.x containers and the current layout.
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        std::string error;
        bool versionNote;
    } cases[] = {
        {"empty", {}, "invalid stream", false},
        {"wrong magic", wrongMagic.bytes, "Not a Sonavire preset!", false},
        {"magic only", RecordBytes().u32(0x4B567250).bytes, "invalid stream", false},
        {"version one above", presetArchive(payload, "", "", 0x02000005).bytes,
         "Upgrade your version of Sonavire LUMO!", true},
        {"version all bits", presetArchive(payload, "", "", 0xFFFFFFFFu).bytes,
         "Upgrade your version of Sonavire LUMO!", true},
        {"version above 2.x", presetArchive(payload, "", "", 0x01000008).bytes, formatChanged, false},
        {"version below current", presetArchive(payload, "", "", 0x01FFFFFF).bytes, formatChanged, false},
        {"version 0", presetArchive(payload, "", "", 0).bytes, formatChanged, false},
        {"settings tag", wrongSettingsTag.bytes, "missing chunk 534e4658", false},
        {"huge payload", hugePayload.bytes, "huge chunk", false},
        {"empty payload", presetArchive(RecordBytes(), "", "").bytes, "empty fxp", false},
        {"digest", presetArchive(payload, "", "", 0x02000004, &zero).bytes, "inconsistent settings", false},
        {"cut short", RecordBytes(good).cut(1).bytes, "invalid stream", false},
        {"metadata too long", extraMetadata.bytes, "corrupt chunk 4d746474", false},
        {"refused record", presetArchive(presetPayload(Metadata(), currentLayoutRecord(10)), "", "").bytes,
         "settings not loaded", false},
        {"values fail validation", presetArchive(presetPayload(Metadata(), badValues), "", "").bytes,
         "Corrupt Archive err#pio:126", false},
    };
    test::NoticeCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Preset p = samplePreset();
        // A successful read sets kUser, so a different kind reveals a reader that changes the
        // preset before the last check has passed.
        p.info.kind = PresetInfo::kAddOnLibrary;
        test::ReadResult r = readArchive(p, c.bytes);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.hasNote("VERSION_ERROR"), c.versionNote);
        // A failed read changes nothing of the preset.
        EXPECT_EQ(p.info.kind, PresetInfo::kAddOnLibrary);
        EXPECT_EQ(p.info.name, "Soft Grand");
        EXPECT_EQ(p.values.temperament, 0);
        EXPECT_EQ(p.values.diapason, 441.0f);
    }
    // The maker's address ends the version message.
    EXPECT_EQ(formatChanged.rfind("This version of Sonavire cannot read this preset (format has changed). "
                                  "You should look for an update on ",
                                  0),
              0u);
}

TEST(PresetArchiveTest, ContainerVersionsOfTheMetadata) {
    struct Case {
        uint32_t version;
        const char* referenceName;
    } cases[] = {{0x02000000, ""}, {0x02000001, "Reference"}, {0x02000003, "Reference"}, {0x02000004, "Reference"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        RecordBytes archive = presetArchive(presetPayload(Metadata(), cleanRecord(), c.version), "", "", c.version);
        Preset p;
        // Version 0x02000000 stores no reference name, and the read must then empty the field; a
        // text left standing would belong to the previous preset.
        p.info.referenceName = "before";
        ASSERT_EQ(readArchive(p, archive.bytes).error, "");
        EXPECT_EQ(p.info.referenceName, c.referenceName);
        EXPECT_EQ(p.info.author, "A. Author");
    }
}

TEST(PresetArchiveTest, StoredNameOnlyWhenAsked) {
    const RecordBytes archive = presetArchive(presetPayload(Metadata(), cleanRecord()), "", "");
    Preset own = samplePreset();
    ASSERT_EQ(readArchive(own, archive.bytes, false).error, "");
    EXPECT_EQ(own.info.name, "Soft Grand");
    EXPECT_EQ(own.info.bank, "Jazz");
    EXPECT_EQ(own.info.author, "A. Author");
    Preset stored = samplePreset();
    ASSERT_EQ(readArchive(stored, archive.bytes, true).error, "");
    EXPECT_EQ(stored.info.name, "Stored Name");
    EXPECT_EQ(stored.info.bank, "Stored Bank");
}

TEST(PresetArchiveTest, V2PayloadReadsIntoACurrentPreset) {
    for (uint32_t container : {0x01000006u, 0x01000007u}) {
        SCOPED_TRACE(container);
        RecordBytes b = test::v2PresetArchive(container, 1, oldLayoutRecord(9), "Concert Grand.txt");
        Preset p = samplePreset();
        p.info.kind = PresetInfo::kBuiltInLibrary;
        // A digest other than zero, so that the all-zero one expected below proves it was cleared.
        // The sample's texts do the same for author and comment.
        p.info.digest.fill(0x11);
        test::ReadResult r = readArchive(p, b.bytes);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.consumed, static_cast<int64_t>(b.bytes.size()));
        // The expected identity is computed with the conversion first and the rename table second,
        // so the test does not repeat the tables' entries.
        InstrumentId expected{"Concert Grand.txt", "", "Old Label"};
        convertLegacyName(expected);
        applyRenameTable(expected);
        EXPECT_EQ(p.values.instrument.name, expected.name);
        EXPECT_EQ(p.values.instrument.variant, expected.variant);
        EXPECT_EQ(p.values.instrument.label, expected.label);
        EXPECT_EQ(p.info.kind, PresetInfo::kUser);
        EXPECT_EQ(p.info.versionStamp, "Sonavire 2.x");
        EXPECT_EQ(p.info.author, "");
        EXPECT_EQ(p.info.comment, "");
        EXPECT_EQ(p.info.date, "");
        EXPECT_EQ(p.info.extraText, "");
        EXPECT_EQ(p.info.referenceName, "");
        EXPECT_EQ(p.info.digest, (std::array<uint8_t, 16>{}));
        // readArchive asks for the stored name by default, but in this layout the legacy name goes
        // to the instrument and the preset keeps its own.
        EXPECT_EQ(p.info.name, "Soft Grand");
        EXPECT_EQ(p.values.diapason, 442.0f);
        EXPECT_TRUE(p.values.defaultsPending);
    }
    Preset p;
    // The container version is one accepted above, so the payload version of 2 alone causes the
    // refusal: the two are checked separately.
    test::ReadResult tooNew = readArchive(p, test::v2PresetArchive(0x01000007, 2, oldLayoutRecord(9), "x").bytes);
    EXPECT_EQ(tooNew.error, "Upgrade your version of Sonavire LUMO!");
    EXPECT_TRUE(tooNew.hasNote("VERSION_ERROR"));
}

TEST(PresetArchiveTest, WriteErrors) {
    Preset p = samplePreset();
    const size_t full = writeArchive(p).bytes.size();
    struct Case {
        // A limit of 2 stops inside the magic. 30 is 20 bytes of words plus a ten-character date,
        // so the stamp's length no longer fits. The last limit falls inside the payload, where a
        // failed write has its own text.
        size_t limit;
        const char* error;
    } cases[] = {{2, "houston?(2)"}, {30, "houston?(2)"}, {full - 10, "chunk write pb"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        test::FullDiskStream stream(c.limit);
        Archive ar(stream, false);
        serializePresetArchive(p, ar, true);
        EXPECT_EQ(ar.errorText(), c.error);
    }

    test::NoticeCapture quiet;
    // Counted, not captured: only a process's first warnings reach the sink.
    const int warningsBefore = warningCount();
    Preset bad = samplePreset();
    bad.values.diapason = 0.0f;
    EXPECT_EQ(writeArchive(bad).error, "Corrupt Archive err#dorevuv:1315");
    Preset invalid = samplePreset();
    invalid.values.temperament = 9;
    EXPECT_EQ(writeArchive(invalid).error, "Corrupt Archive err#pio:126");
    EXPECT_GT(warningCount(), warningsBefore);  // the values were reported before writing
}

}  // namespace
}  // namespace qndl
