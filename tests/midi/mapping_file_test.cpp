// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/mapping_file.h"

#include "bas/archive.h"
#include "bas/cfile_ustream.h"
#include "bas/md5.h"
#include "bas/mem_ustream.h"
#include "midi/mapping_set.h"
#include "params/table/param_table.h"
#include "tests/support/test_support.h"
#include "mapping_file_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qndl {
namespace {

using Bytes = std::vector<unsigned char>;

using test::putInt;
using test::putString;

// Checks the mapping file format from both sides: bytes built by hand go through the reader, and
// written sets are compared with such bytes. A Record is one mapping as the file stores it, two
// texts and a version, so tests can state content that no real mapping would produce. makeFile
// turns records into a file, while writeSet and readSet wrap the archive calls and hand back the
// error text with the result. Damage to the file as a whole must leave the target set as it was,
// whereas a single unreadable mapping is just dropped.
struct Record {
    std::string event;
    std::string action;
    int32_t version = 1;
};

// A file built byte by byte; the length field is computed unless given.
Bytes makeFile(const std::vector<Record>& records, int32_t channel = -1, int32_t transpose = 0,
               int32_t setVersion = 1, int64_t count = -1, int64_t length = -1) {
    // The payload is built first because the header needs its length. It holds version, channel,
    // transpose and count as four-byte integers, low byte first, then for each record its version
    // and two length-prefixed texts.
    Bytes payload;
    putInt(payload, setVersion);
    putInt(payload, channel);
    putInt(payload, transpose);
    // A negative count means the real number of records; any other value lets the file claim more
    // or fewer than it holds.
    putInt(payload, static_cast<int32_t>(count >= 0 ? count : static_cast<int64_t>(records.size())));
    for (const Record& r : records) {
        putInt(payload, r.version);
        putString(payload, r.event);
        putString(payload, r.action);
    }
    Bytes file;
    // The header is eight bytes, tag and length, and the length does not count the header itself.
    putInt(file, static_cast<int32_t>(MidiMappingSet::kChunkTag));
    putInt(file, static_cast<int32_t>(length >= 0 ? length : static_cast<int64_t>(payload.size())));
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

// The bytes are returned even when writing failed, so a test can see how far the writer got.
Bytes writeSet(const MidiMappingSet& set, std::string* error = nullptr) {
    DynamicMemUStream stream;
    Archive archive(stream, false);
    writeMidiMappingSet(set, archive);
    if (error) *error = archive.errorText();
    return stream.bytes();
}

struct ReadResult {
    bool ok;
    std::string error;
    bool versionNote;
    MidiMappingSet set;
};

ReadResult readSet(const Bytes& bytes) {
    MemUStream stream(bytes.data(), bytes.size());
    Archive archive(stream, true);
    ReadResult result{false, "", false, MidiMappingSet()};
    // The name is a marker: it is not part of the file, and after a failed read it shows that the
    // set was not replaced.
    result.set.setName("Untouched");
    result.ok = readMidiMappingSet(result.set, archive);
    result.error = archive.errorText();
    result.versionNote = archive.hasNote("VERSION_ERROR");
    return result;
}

MidiMapping sustain() {
    return MidiMapping(MidiMsg(MidiMsg::Controller, 64, 0, 7, 255),
                       MidiMappingActionData::makeSetParameter(ParamRef(1), 0, 1));
}

class MappingFile : public testing::Test {
protected:
    ParamTableHolder table_;
};

TEST_F(MappingFile, EmptySetIsTwentyFourBytes) {
    MidiMappingSet set;
    std::string error;
    Bytes bytes = writeSet(set, &error);
    EXPECT_EQ(error, "");
    // Eight header bytes and a payload of 16 (0x10): version 1, channel -1 as four 0xFF bytes,
    // transpose 0 and count 0.
    const Bytes expected{0x19, 0xA3, 0xE0, 0x38, 0x10, 0, 0, 0, 0x01, 0, 0, 0,
                         0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
}

TEST_F(MappingFile, OneMappingIsSeventyFiveBytesAndItsPayloadIsTheDigestStream) {
    MidiMappingSet set;
    set.addMapping(sustain(), false);
    set.sortAndUpdateDigest();
    Bytes bytes = writeSet(set);
    Bytes expected = makeFile({{"Controller 64", "{SetParameter|3|SustP|0:1}"}});
    // 75 is 8 for the header plus 67: 16 for the four set fields, 4 for the record version, 4 + 13
    // for the event text and 4 + 26 for the action text.
    ASSERT_EQ(bytes.size(), 75u);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes[4], 0x43);  // payload length 67

    Md5 md5;
    // The digest covers the payload without its eight header bytes, so a change to the payload
    // format also changes the digests of existing sets.
    md5.update(bytes.data() + 8, bytes.size() - 8);
    EXPECT_EQ(md5.finish(), set.getDigest());
}

TEST_F(MappingFile, WriteThenReadGivesAnEqualSetAndDigest) {
    MidiMappingSet set;
    set.setName("Stage");
    set.addMapping(sustain(), false);
    set.addMapping(MidiMapping(MidiMsg(MidiMsg::PitchBend, 0, 8192, 14, 255),
                               MidiMappingActionData::makeSetParameter(ParamRef(5), 0.25f, 0.75f)),
                   false);
    // These names contain the bar and braces that the action text uses as its own separators, so
    // the round trip fails if they are not kept apart from the syntax.
    set.addMapping(MidiMapping(MidiMsg(MidiMsg::ProgramChange, 3, 0, 0, 2),
                               MidiMappingActionData::makeLoadPreset("50% | soft", "Grand {1}")),
                   false);
    set.addMapping(MidiMapping(MidiMsg(MidiMsg::Nrpn, 642, 0, 7, 255), MidiMappingActionData::makeNamed("Undo")),
                   false);
    set.addMapping(MidiMapping(MidiMsg(MidiMsg::Mmc, 1, 0, 0, 255), MidiMappingActionData::makeNamed("MidiPlay")),
                   false);
    set.addMapping(MidiMapping(MidiMsg(MidiMsg::NoteOn, 21, 0, 7, 9), MidiMappingActionData::makeNamed("Custom")),
                   false);
    set.setChannel(3);
    set.setTranspose(-12);

    test::ScratchDir dir;
    const std::string path = dir.file(std::string("Stage.") + kMidiMappingFileExtension);
    {
        // The block ends before the file is opened again, so the writing archive and stream are
        // gone by the time it is read.
        CFileUStream out;
        ASSERT_TRUE(out.open(path, "wb"));
        Archive archive(out, false);
        set.serialize(archive);
        ASSERT_EQ(archive.errorText(), "");
    }
    CFileUStream in;
    ASSERT_TRUE(in.open(path, "rb"));
    Archive archive(in, true);
    MidiMappingSet back;
    // The file carries no name, so the target is given the same one by hand before the comparison.
    back.setName("Stage");
    back.serialize(archive);
    ASSERT_EQ(archive.errorText(), "");
    EXPECT_FALSE(back.isDigestValid());  // the reader neither sorts nor digests
    back.sortAndUpdateDigest();
    EXPECT_TRUE(back.equals(set));
    EXPECT_EQ(back.getDigest(), set.getDigest());
    ASSERT_EQ(back.size(), set.size());
    for (unsigned i = 0; i < set.size(); ++i) {
        EXPECT_EQ(back.getMapping(i).event.toString(), set.getMapping(i).event.toString());
        EXPECT_EQ(back.getMapping(i).action.toString(), set.getMapping(i).action.toString());
    }
    EXPECT_EQ(back.getChannel(), 3);
    EXPECT_EQ(back.getTranspose(), -12);
}

TEST_F(MappingFile, VersionsAboveOneAreRefusedWithTheUpgradeNote) {
    const Record good{"Controller 64", "{SetParameter|3|SustP|0:1}"};
    Record newer = good;
    newer.version = 2;
    // The first file has a newer set version, the second only a newer second record. Its first
    // record is readable, yet the set must stay empty, so records are not applied one at a time.
    for (const Bytes& file : {makeFile({good}, -1, 0, 2), makeFile({good, newer})}) {
        ReadResult r = readSet(file);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "Upgrade your version of Sonavire LUMO!");
        EXPECT_TRUE(r.versionNote);
        EXPECT_EQ(r.set.size(), 0u);
    }
    // Version 0 is accepted for both the set and the record; only versions above one are refused.
    Record old = good;
    old.version = 0;
    ReadResult r = readSet(makeFile({old}, -1, 0, 0));
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.set.size(), 1u);
    EXPECT_FALSE(r.versionNote);
}

TEST_F(MappingFile, CorruptFilesGiveTheirErrorAndNoSet) {
    const Record good{"Controller 64", "{SetParameter|3|SustP|0:1}"};
    Bytes wrongTag = makeFile({good});
    wrongTag[0] = 0x18;
    // Both files declare 70 payload bytes instead of 67. This one really has the three extra
    // bytes, while the short one ends before them.
    Bytes leftOver = makeFile({good}, -1, 0, 1, -1, 67 + 3);
    leftOver.insert(leftOver.end(), {1, 2, 3});
    Bytes shortPayload = makeFile({good}, -1, 0, 1, -1, 67 + 3);
    // The parameter is 64 bits wide, so this value passes the test for a given length and becomes
    // -16 when narrowed to 32 bits.
    Bytes negativeLength = makeFile({good}, -1, 0, 1, -1, 0xFFFFFFF0u);
    Bytes hugeString = makeFile({});
    // Offset 20 is the low byte of the count: 8 header bytes, then version, channel and transpose.
    hugeString[20] = 1;  // one record, then a 1,000,001-byte event text
    putInt(hugeString, 1);
    putInt(hugeString, 1000001);
    // The two integers just added make the payload 24 bytes instead of 16, so the length still
    // matches and the string size is what fails.
    hugeString[4] += 8;

    struct Case {
        const char* what;
        Bytes file;
        const char* error;
    };
    // Several rows sit one step outside a limit: channels run from -1 to 15, transpose from -127
    // to 127, and 16384 mappings are allowed. The count has two bounds with different errors:
    // 999999 gets the message about too many mappings, 1000001 the archive's own error.
    const Case cases[] = {
        {"wrong tag", wrongTag, "missing chunk 38e0a319"},
        {"negative length", negativeLength, "missing chunk 38e0a319"},
        {"bytes left in the payload", leftOver, "corrupt chunk 38e0a319"},
        {"payload shorter than its length", shortPayload, "corrupt chunk 38e0a319"},
        {"count above the records", makeFile({good}, -1, 0, 1, 2), "invalid stream"},
        {"huge declared count", makeFile({good}, -1, 0, 1, 999999),
         "Too many MIDI mappings in one file (999999; at most 16384)"},
        {"one mapping too many", makeFile({good}, -1, 0, 1, kMaxMappingsPerFile + 1),
         "Too many MIDI mappings in one file (16385; at most 16384)"},
        {"count above a million", makeFile({good}, -1, 0, 1, 1000001), "Corrupt Archive err#archive:557"},
        {"string above a million bytes", hugeString, "Corrupt Archive err#archive:557"},
        {"channel 16", makeFile({good}, 16), "Corrupt Archive err#midimappings:255"},
        {"channel -2", makeFile({good}, -2), "Corrupt Archive err#midimappings:255"},
        {"channel far out", makeFile({good}, 0x7FFFFFFF), "Corrupt Archive err#midimappings:255"},
        {"transpose 128", makeFile({good}, -1, 128), "Corrupt Archive err#midimappings:257"},
        {"transpose -128", makeFile({good}, -1, -128), "Corrupt Archive err#midimappings:257"},
        {"empty file", Bytes{}, "invalid stream"},
    };
    for (const Case& c : cases) {
        ReadResult r = readSet(c.file);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(r.set.size(), 0u) << c.what;
        EXPECT_EQ(r.set.getName(), "Untouched") << c.what;
    }
}

TEST_F(MappingFile, EveryTruncationFailsAndLeavesTheSetAlone) {
    Bytes file = makeFile({{"Controller 64", "{SetParameter|3|SustP|0:1}"}, {"Controller 7", "{Undo|0}"}});
    // Cuts the file at every byte from 0 to one short of the full length, so each field and each
    // text is broken off at some point.
    for (size_t n = 0; n < file.size(); ++n) {
        Bytes cut(file.begin(), file.begin() + static_cast<long>(n));
        MemUStream stream(cut.data(), cut.size());
        Archive archive(stream, true);
        MidiMappingSet set;
        // Channel 5 and one mapping differ from what the file holds, so a read that applied part
        // of its data before failing would show here.
        set.setChannel(5);
        set.addMapping(sustain(), false);
        EXPECT_FALSE(readMidiMappingSet(set, archive)) << n;
        EXPECT_FALSE(archive.errorText().empty()) << n;
        EXPECT_EQ(set.getChannel(), 5) << n;
        EXPECT_EQ(set.size(), 1u) << n;
    }
    Bytes longer = file;
    longer.insert(longer.end(), 100, 0xAB);  // bytes after the chunk do not matter
    ReadResult r = readSet(longer);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.set.size(), 2u);
}

TEST_F(MappingFile, UnreadableMappingsAreDroppedAndTheRestLoads) {
    // Each record has its own controller number where it can, so the numbers that survive tell
    // which records were kept. The first Custom action settles the flags for that name: controller
    // 13 comes later with other flags and is dropped, controller 14 agrees and stays.
    Bytes file = makeFile({
        {"Controller 64", "{SetParameter|3|SustP|0:1}"},
        {"Controller 7", "{SetParameter|3|Temp|0:1}"},     // not a user parameter
        {"Controller 120", "{Undo|0}"},                    // not a mappable controller
        {"Bogus", "{Redo|0}"},                             // no known message
        {"Controller 8", "{}"},                            // no action
        {"Controller 9", "{SetParameter|1|SustP}"},        // flags against the action's own
        {"Controller 10", "{LoadPreset|4|Bank}"},          // likewise
        {"Controller 11", "{Undo|4|x}"},                   // a command with fields
        {"Controller 12", "{Custom|0}"},                   // unknown action: kept
        {"Controller 13", "{Custom|8|x}"},                 // same name, other flags: dropped
        {"Controller 14", "{Custom|0}"},
        {"Controller 15 / Channel2", "{LoadPreset|12|B|P}"},
        {"%s%n%s%n", "{%s%n|0}"},                          // texts are only data
    });
    ReadResult r = readSet(file);
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<int> numbers;
    for (const MidiMapping& m : r.set.mappings()) numbers.push_back(m.event.number);
    // The numbers are in file order because reading does not sort.
    EXPECT_EQ(numbers, (std::vector<int>{64, 12, 14, 15}));
    // What is left sorts without tripping the action order's invariant.
    r.set.sortAndUpdateDigest();
    // Sorting brings LoadPreset from last place to second, so the order follows neither the file
    // nor the controller numbers.
    EXPECT_EQ(r.set.getMapping(0).action.name, "SetParameter");
    EXPECT_EQ(r.set.getMapping(1).action.name, "LoadPreset");
}

// Texts longer than any the program writes are dropped like unreadable
// ones, without being parsed, so a file of long blank runs loads at once.
TEST_F(MappingFile, OverlongTextsDropTheirMappingAndTheFileAtTheCountBoundLoads) {
    const std::string action = "{Undo|0}";
    // The fixed parts take 18 characters, 15 before the run and 3 after it, so the text is exactly
    // as long as allowed.
    const std::string paddedAction = "{LoadPreset|12|" + std::string(kMaxActionTextLength - 18, 'b') + "|P}";
    ASSERT_EQ(paddedAction.size(), kMaxActionTextLength);
    // The last record inserts one more character at offset 15, where the run begins, which makes
    // it one too long. The blank event texts are over the limit too, by one character and by far.
    Bytes file = makeFile({
        {"Controller 7", action},
        {std::string(kMaxMidiMsgTextLength + 1, ' '), action},
        {std::string(200000, ' '), action},
        {"Controller 8", paddedAction},
        {"Controller 9", paddedAction.substr(0, 15) + "b" + paddedAction.substr(15)},
    });
    ReadResult r = readSet(file);
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<int> numbers;
    for (const MidiMapping& m : r.set.mappings()) numbers.push_back(m.event.number);
    EXPECT_EQ(numbers, (std::vector<int>{7, 8}));

    // The records are all identical, so this also shows that reading keeps duplicates; one record
    // more would be refused.
    std::vector<Record> many(kMaxMappingsPerFile, Record{"Controller 7", action});
    r = readSet(makeFile(many));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.set.size(), kMaxMappingsPerFile);
}

TEST_F(MappingFile, OutOfRangeValuesAreNotWritten) {
    struct Case {
        int channel;
        int transpose;
        const char* error;
        size_t size;  // bytes written before the stop
    };
    // The bad value itself is still written before the check stops the writer: 16 bytes are the
    // header, version and channel, and 20 include the transpose.
    for (Case c : {Case{16, 0, "Corrupt Archive err#midimappings:255", 16},
                   Case{-2, 0, "Corrupt Archive err#midimappings:255", 16},
                   Case{0, 128, "Corrupt Archive err#midimappings:257", 20}}) {
        MidiMappingSet set;
        set.addMapping(sustain(), false);
        set.setChannel(c.channel);
        set.setTranspose(c.transpose);
        std::string error;
        Bytes bytes = writeSet(set, &error);
        EXPECT_EQ(error, c.error);
        ASSERT_EQ(bytes.size(), c.size);
        // The length field holds -1 until the chunk is closed, so an interrupted write leaves a
        // negative length, not a plausible one.
        EXPECT_EQ(bytes[4], 0xFF);  // the chunk is not closed
        EXPECT_EQ(bytes[7], 0xFF);
    }
}

// A stream whose writes fail.
class FailingStream : public UStream {
public:
    size_t read(void*, size_t) override { return 0; }
    size_t write(const void*, size_t) override {
        setError("disk full");
        return 0;
    }
    // Seeking and telling succeed, so the write is the only operation that reports an error.
    bool seek(int64_t, int) override { return true; }
    int64_t tell() override { return 0; }
};

TEST_F(MappingFile, FailedWriteIsReported) {
    FailingStream stream;
    Archive archive(stream, false);
    MidiMappingSet set;
    set.serialize(archive);
    // The archive reports its own text for a failed write; the stream's message does not appear in
    // it.
    EXPECT_EQ(archive.errorText(), "houston?(2)");
}

}  // namespace
}  // namespace qndl
