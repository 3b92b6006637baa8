// SPDX-License-Identifier: GPL-3.0-or-later
// Preset data files written and signed by the data-file writer read back
// whole; every status of a broken file; the sample chunk's entries and
// references; the version-2 layout's linking of presets to records.
#include "formats/store/preset_data_file.h"

#include "tests/formats/data_file_fixture.h"
#include "tests/formats/instrument_record_bytes.h"
#include "presets/instrument_identity.h"
#include "tests/support/sample_sources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace qndl {
namespace {

using test::Bytes;

// Writes small preset data files from a spec, signs them with a test key, reads them back and
// checks the contents or the status. For damage, patchedBody changes words of the body and signs
// it again, so that the reader's later checks are reached; a change made without signing must fail
// at the signature. The version 5 and 6 files at the end come from v2File and test how presets
// find their instrument records by name.
class PresetDataFileTest : public ::testing::Test {
protected:
    static const Bytes& file() {
        static const Bytes f = test::signedFileOf(test::sampleSpec());
        return f;
    }
};

TEST_F(PresetDataFileTest, WrittenFileReadsBack) {
    // The sample locations point to this provider, so it has to stay alive as long as the contents
    // are used.
    test::MemoryStreamProvider provider("//prsrc/test.snv", file());
    DataFileContents c(true);
    readDataFile(c, provider, &test::testKey(), 1);
    ASSERT_EQ(c.statusCode, kDataFileOk) << c.statusText;
    EXPECT_EQ(c.description, "Test instruments");
    EXPECT_EQ(c.build, "test-build-7");
    EXPECT_EQ(c.rank, 42);

    ASSERT_EQ(c.instrumentData.size(), 2u);
    EXPECT_EQ(c.instrumentData[0]->name, "grand");
    EXPECT_EQ(c.instrumentData[0]->sampleSetName, "grand-set");
    EXPECT_EQ(c.instrumentData[0]->data.info.name, "testgrand");
    EXPECT_EQ(c.instrumentData[1]->sampleSetName, "upright-set");
    EXPECT_EQ(c.instrumentData[1]->fileIndex, 1);

    ASSERT_EQ(c.presets.size(), 3u);
    // Two presets share the name "Soft" and both must be kept; order, the position in the file,
    // tells them apart.
    const char* names[] = {"Soft", "Hard", "Soft"};
    for (size_t i = 0; i < 3; ++i) {
        const PresetInfo& info = c.presets[i]->info;
        EXPECT_EQ(info.name, names[i]);
        EXPECT_EQ(info.kind, PresetInfo::kBuiltInLibrary);
        EXPECT_EQ(info.order, static_cast<int32_t>(i));
        EXPECT_EQ(info.author, "Maker");
        EXPECT_TRUE(info.bank.empty());
        EXPECT_EQ(info.filePath.toString(), "/prsrc/test.snv");
    }
    EXPECT_EQ(c.presets[0]->info.comment, "A soft grand");
    EXPECT_EQ(c.presets[2]->values.instrument.name, "testupright");

    ASSERT_EQ(c.blobs.size(), 2u);
    EXPECT_EQ(c.blobs["instr_pic/grand.png"], (std::vector<char>{'P', 'N', 'G', '1'}));

    // 21, 33 (sharing 21's data), then kinds 1, 2, 3.
    ASSERT_EQ(c.samples.size(), 5u);
    const int32_t kinds[] = {0, 0, 1, 2, 3};
    const int32_t indices[] = {21, 33, 0, 0, 0};
    for (size_t i = 0; i < 5; ++i) {
        const SampleEntry& e = c.samples[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(e.sampleSetName, "grand-set");
        EXPECT_EQ(e.kind, kinds[i]);
        EXPECT_EQ(e.index, indices[i]);
        EXPECT_EQ(e.location.provider, &provider);
        EXPECT_TRUE(e.location.compressed);
        // Checked before the comparison, which reads bytes at the offset. Offsets count from the
        // start of the whole file, and here they point to the FLAC stream marker.
        ASSERT_LE(static_cast<size_t>(e.location.offset) + static_cast<size_t>(e.location.byteCount), file().size());
        EXPECT_EQ(std::memcmp(&file()[static_cast<size_t>(e.location.offset)], "fLaC", 4), 0);
    }
    // Entry 33 is stored as a reference, so it must resolve to the very location of entry 21, not
    // to a second copy.
    EXPECT_EQ(c.samples[1].location, c.samples[0].location);
    EXPECT_EQ(c.samples[0].location.channels, 2);
    EXPECT_EQ(c.samples[0].location.frames, 300);
    EXPECT_EQ(c.samples[4].location.sampleRate, 48000);
    EXPECT_EQ(c.samples[4].location.frames, 300);

    // The constructor's flag decides the kind: for the same file, true gives the built-in library
    // and false the add-on library.
    DataFileContents addOn(false);
    readDataFile(addOn, provider, &test::testKey(), 1);
    EXPECT_EQ(addOn.presets[0]->info.kind, PresetInfo::kAddOnLibrary);
}

// The body with a patch, signed again, so that the reader gets past the
// signature to the damage.
using Patch = std::function<void(Bytes&)>;

Bytes patchedBody(const Patch& patch) {
    Bytes body = test::bodyOf(test::signedFileOf(test::sampleSpec()));
    patch(body);
    return test::resigned(body);
}

// Gives the first word of a chunk's content, past its tag and length. With the tag at 100 it
// returns 108; callers subtract 4 to reach the length at 104 and 8 to reach the tag.
size_t after(const Bytes& b, uint32_t tag) { return test::findWord(b, tag) + 8; }

// The first sample entry's storage word: tag, N, index 21, storage.
size_t firstStorageWord(const Bytes& b) { return test::findWord(b, 0x3152564B /* "KVR1" */) + 12; }

// make is a function, so a file is built when its test runs and not while the tests are
// registered. The text in what also becomes the test's name.
struct StatusCase {
    const char* what;
    std::function<Bytes()> make;
    int32_t code;
    const char* text;
};

class DataFileStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(DataFileStatusTest, GivesItsStatus) {
    const DataFileContents c = test::readWithTestKey(GetParam().make(), false, "addons/x.snv");
    EXPECT_EQ(c.statusCode, GetParam().code);
    EXPECT_EQ(c.statusText, GetParam().text);
}

// Twelve bytes: magic, version and a reserved word left at zero, without a signature. The version
// cases expect code 4 and not 3, so the version must be judged before the signature.
Bytes headerOnly(uint32_t magic, uint32_t version) {
    Bytes b(12, 0);
    test::putWord(b, 0, magic);
    test::putWord(b, 4, version);
    return b;
}

// Contains the path that GivesItsStatus passes to the reader, so the two must be changed together.
// Versions 16 to 18 get this text too, not only those from 25 up.
const char* const kNewer = "cannot read this file (addons/x.snv) with your version of Sonavire36 LUMO";

InstrumentData withSubModels(size_t count) {
    InstrumentData d = test::instrumentNamed("testgrand", "bright");
    d.subModels.assign(count, test::makeSampleSubModel(1.0f));
    return d;
}

// Changes the spec before writing, so lengths and signature fit and the count is the one thing at
// issue: four are read, five are refused.
Bytes fileWithSubModels(size_t count) {
    DataFileSpec fileSpec = test::sampleSpec();
    fileSpec.instruments[0].data = withSubModels(count);
    return test::signedFileOf(fileSpec);
}

// Code 2 means data that is not recognized, 4 a version the reader does not take, 3 damage found
// later. The cases go through the header, the signature, instruments, presets, blobs and samples.
// The texts differ between these parts, which helps to show where the reader stopped.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataFileStatusTest,
    ::testing::Values(
        StatusCase{"empty file", [] { return Bytes(); }, 2, "wrong preset data"},
        StatusCase{"wrong magic", [] { return headerOnly(0x01020304, 24); }, 2, "wrong preset data"},
        StatusCase{"version 16", [] { return headerOnly(kDataFileMagic, 16); }, 4, kNewer},
        StatusCase{"version 17", [] { return headerOnly(kDataFileMagic, 17); }, 4, kNewer},
        StatusCase{"version 18", [] { return headerOnly(kDataFileMagic, 18); }, 4, kNewer},
        StatusCase{"version 25", [] { return headerOnly(kDataFileMagic, 25); }, 4, kNewer},
        StatusCase{"version 4294967295", [] { return headerOnly(kDataFileMagic, 0xFFFFFFFFu); }, 4, kNewer},
        StatusCase{"unsigned current layout", [] { return test::bodyOf(test::signedFileOf(test::sampleSpec())); }, 3,
                   "Corrupt or truncated file"},
        StatusCase{"a header byte changed",
                   [] {
                       Bytes b = test::signedFileOf(test::sampleSpec());
                       // No new signature is made, so a change even in a reserved word must be
                       // refused. XOR makes sure that the byte really changes.
                       b[9] ^= 1;  // the reserved word
                       return b;
                   },
                   3, "Corrupt or truncated file"},
        StatusCase{"a sample byte changed",
                   [] {
                       Bytes b = test::signedFileOf(test::sampleSpec());
                       b[b.size() - 300] ^= 1;
                       return b;
                   },
                   3, "Corrupt or truncated file"},
        StatusCase{"1001 records",
                   [] { return patchedBody([](Bytes& b) { test::putWord(b, after(b, kInstrumentsChunkTag), 1001); }); },
                   3, "invalid snv file (1)"},
        StatusCase{"no instruments chunk",
                   [] { return patchedBody([](Bytes& b) { test::putWord(b, after(b, kInstrumentsChunkTag) - 8, 7); }); },
                   3, "invalid snv file (1)"},
        StatusCase{"record name of 101 bytes",
                   [] {
                       DataFileSpec fileSpec = test::sampleSpec();
                       fileSpec.instruments[0].name = std::string(100, 'g');
                       Bytes body = test::bodyOf(test::signedFileOf(fileSpec));
                       // The name is the chunk's first field, so this is the place of its length
                       // word. The name really has 100 bytes; only the length is raised to 101.
                       const size_t nameLength = after(body, kInstrumentChunkTag);
                       test::putWord(body, nameLength, 101);
                       return test::resigned(body);
                   },
                   3, "unexpected stuff"},
        StatusCase{"five sub-models", [] { return fileWithSubModels(5); }, 3, "internal error while reading preset"},
        StatusCase{"1001 presets",
                   [] { return patchedBody([](Bytes& b) { test::putWord(b, after(b, kPresetsChunkTag), 1001); }); }, 3,
                   "invalid snv file (2)"},
        StatusCase{"a preset cut short",
                   [] {
                       return patchedBody([](Bytes& b) {
                           // The chunk's length word. One less than the content needs makes the
                           // end of the preset's data fall outside its chunk.
                           const size_t chunk = after(b, kPresetChunkTag) - 4;
                           test::putWord(b, chunk, test::wordAt(b, chunk) - 1);
                       });
                   },
                   3, "file truncated"},
        StatusCase{"preset name of 1001 bytes",
                   [] {
                       DataFileSpec fileSpec = test::sampleSpec();
                       fileSpec.presets[0].name = std::string(1000, 's');
                       Bytes body = test::bodyOf(test::signedFileOf(fileSpec));
                       test::putWord(body, after(body, kPresetChunkTag), 1001);
                       return test::resigned(body);
                   },
                   3, "file truncated"},
        StatusCase{"blob chunk too long",
                   [] {
                       return patchedBody([](Bytes& b) {
                           // Here the length grows while the content stays, so the blobs end one
                           // byte before the declared end of the chunk.
                           const size_t length = after(b, kBlobsChunkTag) - 4;
                           test::putWord(b, length, test::wordAt(b, length) + 1);
                       });
                   },
                   3, "wrong layout"},
        StatusCase{"sample tag KVR0",
                   [] { return patchedBody([](Bytes& b) { b[test::findWord(b, 0x3152564B) + 3] = '0'; }); }, 3,
                   "data corrupted or file truncated"},
        StatusCase{"unknown storage word",
                   [] { return patchedBody([](Bytes& b) { test::putWord(b, firstStorageWord(b), 3215); }); }, 3,
                   "data corrupted or file truncated"},
        StatusCase{"sample rate 10000",
                   [] { return patchedBody([](Bytes& b) { test::putWord(b, firstStorageWord(b) + 4, 10000); }); }, 3,
                   "data corrupted or file truncated"},
        StatusCase{"sample rate 200000",
                   [] { return patchedBody([](Bytes& b) { test::putWord(b, firstStorageWord(b) + 4, 200000); }); }, 3,
                   "data corrupted or file truncated"},
        StatusCase{"byte count beyond the file",
                   [] { return patchedBody([](Bytes& b) { test::putWord(b, firstStorageWord(b) + 12, 0x7FFFFFF0u); }); },
                   3, "data corrupted or file truncated"},
        StatusCase{"reference to itself",
                   [] {
                       return patchedBody([](Bytes& b) {
                           // The search starts at entry 21's storage word and so finds that of
                           // entry 33. The word after it is the reference, a position in the file;
                           // pointed back at its own entry, it would never lead to data.
                           const size_t second = test::findWord(b, kSampleStoredElsewhere, firstStorageWord(b));
                           test::putWord(b, second + 4, static_cast<uint32_t>(second));
                       });
                   },
                   3, "data corrupted or file truncated"},
        StatusCase{"negative reference",
                   [] {
                       return patchedBody([](Bytes& b) {
                           const size_t second = test::findWord(b, kSampleStoredElsewhere, firstStorageWord(b));
                           // Stored as 0xFFFFFF9C, which is no valid position whether it is taken
                           // as signed or as unsigned.
                           test::putWord(b, second + 4, static_cast<uint32_t>(-100));
                       });
                   },
                   3, "data corrupted or file truncated"},
        StatusCase{"N below -3",
                   [] { return patchedBody([](Bytes& b) { test::putWord(b, test::findWord(b, 0x3152564B) + 4, static_cast<uint32_t>(-4)); }); },
                   3, "data corrupted or file truncated"},
        StatusCase{"set end offset before the chunk",
                   [] {
                       return patchedBody([](Bytes& b) { test::putWord(b, test::findWord(b, 0x3152564B) - 4, 12); });
                   },
                   3, "data corrupted or file truncated"},
        StatusCase{"set end offset beyond the file",
                   [] {
                       return patchedBody([](Bytes& b) {
                           test::putWord(b, test::findWord(b, 0x3152564B) - 4, static_cast<uint32_t>(b.size() + 500));
                       });
                   },
                   3, "data corrupted or file truncated"}),
    [](const auto& info) {
        // GoogleTest wants only letters, digits and underscores here: "five sub-models" becomes
        // "five_sub_models". Two texts that differ just in other characters would clash. The cast
        // below is needed because isalnum is undefined for negative char values.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// A source that cannot be opened.
class ClosedProvider : public UStreamProvider {
public:
    ClosedProvider() : UStreamProvider("gone.snv") {}
    std::unique_ptr<UStream> openStream() const override { return nullptr; }
    bool equals(const UStreamProvider*) const override { return false; }
};

TEST(PresetDataFileOpenTest, SourceThatCannotBeOpened) {
    ClosedProvider provider;
    DataFileContents c(false);
    readDataFile(c, provider, &test::testKey(), 1);
    EXPECT_EQ(c.statusCode, kDataFileOpenFailed);
    EXPECT_EQ(c.statusText, "open failed");
}

TEST(PresetDataFileSampleTest, ChunkWithNoEntries) {
    // N = -3: no entries at all.
    Bytes chunk = {'K', 'V', 'R', '1', 0xFD, 0xFF, 0xFF, 0xFF};
    // The four bytes after the tag are -3, lowest byte first. It is the smallest N accepted, as -4
    // is refused in the status cases.
    test::MemoryStreamProvider provider("p", chunk);
    auto stream = provider.openStream();
    DataFileContents c(false);
    EXPECT_TRUE(readSampleChunk(c, *stream, provider, "set", static_cast<int64_t>(chunk.size())));
    EXPECT_TRUE(c.samples.empty());
}

TEST_F(PresetDataFileTest, FourSubModelsAreRead) {
    const DataFileContents c = test::readWithTestKey(fileWithSubModels(4));
    ASSERT_EQ(c.statusCode, kDataFileOk) << c.statusText;
    EXPECT_EQ(c.instrumentData[0]->data.subModels.size(), 4u);
}

TEST(PresetDataFileV2Test, PresetsLinkToTheirRecords) {
    for (uint32_t version : {5u, 6u}) {
        SCOPED_TRACE(version);
        // The number in each preset is its version, 0 or 1 here, followed by the record's name and
        // the sample set. A record gets its sample set from the presets that name it, so the first
        // one takes "og-set".
        const DataFileContents c = test::readWithTestKey(
            test::v2File(version, {"Old Grand", "Unused"}, {{"Warm", 1, "Old Grand", "og-set"}, {"Bright", 0, "Old Grand", "og-set"}}),
            true);
        ASSERT_EQ(c.statusCode, kDataFileOk) << c.statusText;
        EXPECT_EQ(c.description, "Sonavire v2.x add-on");
        EXPECT_EQ(c.rank, 100000);
        ASSERT_EQ(c.presets.size(), 2u);
        EXPECT_EQ(c.presets[1]->info.name, "Bright");
        EXPECT_EQ(c.presets[1]->info.order, 1);
        EXPECT_EQ(c.instrumentData[0]->sampleSetName, "og-set");
        EXPECT_EQ(c.instrumentData[1]->sampleSetName, "");  // named by no preset
        const InstrumentInfo& info = c.instrumentData[0]->data.info;
        EXPECT_NE(info.name, "??");
        // In the file the preset names its record by the old name; after linking it must carry
        // whatever name the import gave the record.
        EXPECT_EQ(c.presets[0]->values.instrument.name, info.name);
        EXPECT_EQ(info.description, "This is an instrument imported from Sonavire version 2");
    }
}

TEST(PresetDataFileV2Test, UnlinkablePresetsEndTheList) {
    const struct {
        const char* what;
        std::vector<test::V2Preset> presets;
        // A fixes the record's sample set to s1, so B with s2 cannot be linked. Reading stops
        // there without an error: C would fit but is dropped, which leaves one preset.
        size_t kept;
    } cases[] = {
        {"another sample set", {{"A", 0, "Old Grand", "s1"}, {"B", 0, "Old Grand", "s2"}, {"C", 0, "Old Grand", "s1"}}, 1},
        {"no such record", {{"A", 0, "Old Grand", "s1"}, {"B", 0, "Missing", "s1"}}, 1},
    };
    for (const auto& k : cases) {
        const DataFileContents c = test::readWithTestKey(test::v2File(6, {"Old Grand"}, k.presets));
        EXPECT_EQ(c.statusCode, kDataFileOk) << k.what;
        EXPECT_EQ(c.presets.size(), k.kept) << k.what;
    }
}

TEST(PresetDataFileV2Test, NewerPresetVersionIsRefused) {
    // A preset version of 2 fails the whole file, unlike a preset that cannot be linked, which
    // only shortens the list.
    const DataFileContents c = test::readWithTestKey(test::v2File(6, {"Old Grand"}, {{"A", 2, "Old Grand", "s"}}));
    EXPECT_EQ(c.statusCode, 3);
    EXPECT_EQ(c.statusText, "file truncated");
    // These presets have an accepted version and an existing record; their number, 1000, is what
    // gets refused.
    const DataFileContents many = test::readWithTestKey(test::v2File(6, {"Old Grand"}, std::vector<test::V2Preset>(1000, {"A", 0, "Old Grand", "s"})));
    EXPECT_EQ(many.statusText, "file truncated");
}

}  // namespace
}  // namespace qndl
