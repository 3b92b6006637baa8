// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/preset/fxp_file.h"

#include "tests/formats/archive_fixture.h"
#include "bas/cfile_ustream.h"
#include "bas/file_path.h"
#include "bas/mem_ustream.h"
#include "formats/preset/preset_archive.h"
#include "formats/records/user_values_record.h"
#include "tests/formats/preset_archive_bytes.h"
#include "tests/support/test_support.h"
#include "tests/formats/user_values_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

namespace qndl {
namespace {

using test::RecordBytes;
using test::ScratchDir;

// ---- An independent reading of the published FXP program layout ----
// Big-endian: chunkMagic, byteSize, fxMagic, version, fxID, fxVersion,
// numParams (4 bytes each), prgName[28], chunkSize (4), then the chunk.
struct PublishedFxp {
    std::string chunkMagic;
    uint32_t byteSize = 0;
    std::string fxMagic;
    uint32_t version = 0;
    std::string fxID;
    uint32_t fxVersion = 0;
    uint32_t numParams = 0;
    std::string prgName;
    // Starts as 0xFF so that a file too short to parse cannot look as if its name were terminated.
    unsigned char lastNameByte = 0xFF;
    uint32_t chunkSize = 0;
    std::vector<unsigned char> chunk;
};

// Each byte is widened to uint32_t before the shift, so a high first byte does not move into the
// sign bit of an int. The bytes 00 00 0B B8 give 3000.
uint32_t bigEndian(const std::vector<unsigned char>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}

std::string fourCC(const std::vector<unsigned char>& b, size_t at) {
    return std::string(b.begin() + at, b.begin() + at + 4);
}

// Seven 4-byte fields fill offsets 0 to 27, the name 28 to 55 and the chunk size 56 to 59. The
// chunk is taken as everything from 60 on, whatever chunkSize says, so that a test can compare the
// two.
PublishedFxp parsePublished(const std::vector<unsigned char>& b) {
    PublishedFxp f;
    // A file without a full header keeps the defaults, which then fail the caller's comparisons.
    if (b.size() < 60) return f;
    f.chunkMagic = fourCC(b, 0);
    f.byteSize = bigEndian(b, 4);
    f.fxMagic = fourCC(b, 8);
    f.version = bigEndian(b, 12);
    f.fxID = fourCC(b, 16);
    f.fxVersion = bigEndian(b, 20);
    f.numParams = bigEndian(b, 24);
    f.prgName = std::string(reinterpret_cast<const char*>(&b[28]));  // NUL-terminated within 28 bytes
    // Offset 55 is the last of the 28 name bytes (28 + 27), and a correct writer leaves it zero.
    f.lastNameByte = b[55];
    f.chunkSize = bigEndian(b, 56);
    f.chunk.assign(b.begin() + 60, b.end());
    return f;
}

// An FXP file built by hand: header fields as given, then the chunk.
std::vector<unsigned char> fxpFile(const std::string& chunkMagic, const std::string& fxMagic,
                                   const std::string& fxID, const std::string& name, int32_t chunkSize,
                                   const std::vector<unsigned char>& chunk) {
    // The chunk size in the header comes from the parameter and not from the chunk, which lets a
    // test state a size that does not match.
    std::vector<unsigned char> b;
    auto be = [&](uint32_t v) {
        // Writes the highest byte first; the cast drops the bits above each byte.
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
    };
    // Copies exactly four characters, so the text must have at least four.
    auto cc = [&](const std::string& s) { b.insert(b.end(), s.begin(), s.begin() + 4); };
    cc(chunkMagic);
    // byteSize leaves out the first two fields: 60 header bytes less 8 is 52, so a chunk of 400000
    // bytes gives 400052.
    be(static_cast<uint32_t>(52 + chunk.size()));
    cc(fxMagic);
    be(1);
    cc(fxID);
    be(1);
    be(0);
    std::string padded = name;
    // Fills a short name with zeros and cuts a long one at 28. A name of 28 characters or more
    // would leave no terminator.
    padded.resize(28, '\0');
    b.insert(b.end(), padded.begin(), padded.end());
    // A negative size keeps its bit pattern: -1 is written as FF FF FF FF.
    be(static_cast<uint32_t>(chunkSize));
    b.insert(b.end(), chunk.begin(), chunk.end());
    return b;
}

// The bank and the changed values make it visible which parts a round trip keeps and which it
// drops.
Preset samplePreset(const std::string& name = "Piano/Soft") {
    Preset p;
    p.info.name = name;
    p.info.bank = "Bank";
    p.values.instrument = {"grandmodel", "b", "Grand B"};
    p.values.strikePoint = 0.2f;
    p.values.diapason = 438.0f;
    p.values.reverbDuration = 3.25f;
    return p;
}

// Works on its own copy, so the caller's preset stays as it was. The result is the bare archive,
// without an FXP header.
std::vector<unsigned char> archiveOf(Preset p) {
    return test::writeRecord([&](Archive& ar) { serializePresetArchive(p, ar, false); }).bytes;
}

// A preset about to be imported: its path set and its name from the file.
Preset importTarget(const std::string& fileName = "Piano_Soft") {
    // The kind, the name and the diapason of 415 all differ from what a successful import of
    // samplePreset() leaves, so both a change and the lack of one can be seen.
    Preset p;
    p.info.kind = PresetInfo::kBuiltInLibrary;
    p.info.name = fileName;
    setFilePath(p.info, FilePath("/presets/" + fileName + ".fxp", true));
    p.values.diapason = 415.0f;
    return p;
}

std::string loadBytes(Preset& p, const std::vector<unsigned char>& bytes) {
    MemUStream stream(bytes.data(), bytes.size(), "test.fxp");
    // Starting from "unset" proves that loadFxp itself cleared the text when the result is empty.
    // The stream reads the caller's bytes, which must stay in place during the load.
    std::string error = "unset";
    loadFxp(p, stream, error);
    return error;
}

std::string loadFile(Preset& p, const std::string& path) {
    CFileUStream stream;
    static_cast<void>(stream.open(path, "rb"));  // a failed open shows in the load
    std::string error = "unset";
    loadFxp(p, stream, error);
    return error;
}

TEST(FxpFileTest, ExportFollowsThePublishedLayout) {
    ScratchDir dir;
    const std::string path = dir.file("Piano_Soft.fxp");
    std::string error = "unset";
    saveFxp(samplePreset(), path, error);
    // Stops here on a failed save, as there would be no file worth parsing.
    ASSERT_EQ(error, "");
    const std::vector<unsigned char> file = test::readFileBytes(path);
    const PublishedFxp f = parsePublished(file);
    EXPECT_EQ(f.chunkMagic, "CcnK");
    // The field does not count itself or the magic before it, hence 8 less than the file.
    EXPECT_EQ(f.byteSize, file.size() - 8);
    EXPECT_EQ(f.fxMagic, "FPCh");
    EXPECT_EQ(f.version, 1u);
    EXPECT_EQ(f.fxID, "Sn3q");
    EXPECT_EQ(f.fxVersion, 1u);
    EXPECT_EQ(f.numParams, 0u);
    EXPECT_EQ(f.prgName, "Piano/Soft");
    EXPECT_EQ(f.lastNameByte, 0);
    EXPECT_EQ(f.chunkSize, file.size() - 60);
    // The chunk must be exactly the archive, with nothing between header and archive or after it.
    EXPECT_EQ(f.chunk, archiveOf(samplePreset()));
}

TEST(FxpFileTest, ExportAndImportRoundTrip) {
    ScratchDir dir;
    const std::string path = dir.file("bank/sub/Piano_Soft.fxp");  // folders are created
    std::string error = "unset";
    saveFxp(samplePreset(), path, error);
    ASSERT_EQ(error, "");

    // The target carries the name as a file name can hold it, with an underscore for the slash.
    Preset p = importTarget();
    EXPECT_EQ(loadFile(p, path), "");
    EXPECT_EQ(p.info.name, "Piano/Soft");  // repaired from the header
    EXPECT_EQ(p.info.bank, "");            // the stored bank is not used
    EXPECT_EQ(p.info.kind, PresetInfo::kUser);
    // Comparing the written records covers every value that the record stores in one step.
    EXPECT_EQ(test::writtenUserValuesRecord(p.values), test::writtenUserValuesRecord(samplePreset().values));
}

// The input is put together by hand and not by saveFxp, so the writer has to reproduce bytes it
// did not make. This covers the date as well as the settings.
TEST(FxpFileTest, UnchangedImportIsExportedByteForByte) {
    test::Metadata meta;
    meta.name = "Piano/Soft";
    // An import drops the stored bank, so only an archive with an empty bank can come back
    // identical.
    meta.bank = "";
    test::StoredValues clean;
    clean.name = "grandmodel";
    const RecordBytes archive = test::presetArchive(test::presetPayload(meta, test::currentLayoutRecord(19, clean)),
                                                    "2003/04/05", "Sonavire LUMO 3.1.0/20060101");
    const std::vector<unsigned char> file =
        fxpFile("CcnK", "FPCh", "Sn3q", "Piano/Soft", static_cast<int32_t>(archive.bytes.size()), archive.bytes);
    ScratchDir dir;
    test::writeFileBytes(dir.file("Piano_Soft.fxp"), file);

    Preset p = importTarget();
    ASSERT_EQ(loadFile(p, dir.file("Piano_Soft.fxp")), "");
    EXPECT_EQ(p.info.date, "2003/04/05");
    std::string error;
    saveFxp(p, dir.file("again.fxp"), error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(test::readFileBytes(dir.file("again.fxp")), file);
}

TEST(FxpFileTest, LongNamesAreCutInTheHeaderOnly) {
    const std::string thirty = "A preset name of 30 characters";
    ASSERT_EQ(thirty.size(), 30u);
    ScratchDir dir;
    const std::string path = dir.file("long.fxp");
    std::string error;
    saveFxp(samplePreset(thirty), path, error);
    ASSERT_EQ(error, "");
    // The name field has 28 bytes, and one is the terminator: 27 characters remain, "A preset name
    // of 30 charact".
    EXPECT_EQ(parsePublished(test::readFileBytes(path)).prgName, thirty.substr(0, 27));
    // The target already has the full name, so this shows that the import does not replace it with
    // the cut one from the header.
    Preset p = importTarget(thirty);
    EXPECT_EQ(loadFile(p, path), "");
    EXPECT_EQ(p.info.name, thirty);
}

TEST(FxpFileTest, ImportErrors) {
    const std::vector<unsigned char> archive = archiveOf(samplePreset());
    const int32_t size = static_cast<int32_t>(archive.size());
    const std::vector<unsigned char> good = fxpFile("CcnK", "FPCh", "Sn3q", "Piano/Soft", size, archive);

    std::vector<unsigned char> flipped = archive;
    // One flipped bit inside the archive, with the header left intact, so the digest check has to
    // find it.
    flipped[flipped.size() - 20] ^= 0x10;
    std::vector<unsigned char> tooNew = archive;
    tooNew[4] = 0x05;  // version 0x02000005

    // The expected texts separate the stages: magics, id, chunk size, completeness of the chunk,
    // then the archive itself. 400001 is one more than the largest accepted size, and size + 1
    // promises a byte that is not there. In the 2-byte case the chunk still has four bytes, which
    // brings the file to 64, beyond the 63 that are refused as too short; the archive may use just
    // the first two.
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        std::string error;
    } cases[] = {
        {"0 bytes", {}, "empty file"},
        {"1 byte", {'C'}, "not a FXP file"},
        {"63 bytes", std::vector<unsigned char>(good.begin(), good.begin() + 63), "not a FXP file"},
        {"header without chunk", std::vector<unsigned char>(good.begin(), good.begin() + 60), "not a FXP file"},
        {"chunk magic", fxpFile("CcnX", "FPCh", "Sn3q", "x", size, archive), "not a FXP file"},
        {"fx magic", fxpFile("CcnK", "FBCh", "Sn3q", "x", size, archive), "not a FXP file"},
        {"regular program", fxpFile("CcnK", "FxCk", "Sn3q", "Piano/Soft", size, archive), "not a FXP preset"},
        {"foreign id", fxpFile("CcnK", "FPCh", "Abcd", "x", size, archive), "not a FXP preset"},
        {"chunk size 0", fxpFile("CcnK", "FPCh", "Sn3q", "x", 0, archive), "invalid FXP"},
        {"chunk size 400001", fxpFile("CcnK", "FPCh", "Sn3q", "x", 400001, archive), "invalid FXP"},
        {"chunk size negative", fxpFile("CcnK", "FPCh", "Sn3q", "x", -1, archive), "invalid FXP"},
        {"chunk cut short", fxpFile("CcnK", "FPCh", "Sn3q", "x", size + 1, archive), "FXP file is incomplete"},
        {"newer archive", fxpFile("CcnK", "FPCh", "Sn3q", "x", size, tooNew),
         "cannot read this FXP file (wrong version)"},
        {"digest", fxpFile("CcnK", "FPCh", "Sn3q", "x", size, flipped), "corrupt FXP file: inconsistent settings"},
        {"chunk of 2 bytes", fxpFile("CcnK", "FPCh", "Sn3q", "x", 2, {'P', 'r', 'V', 'K'}),
         "corrupt FXP file: invalid stream"},
        {"not an archive", fxpFile("CcnK", "FPCh", "Sn3q", "x", 8, std::vector<unsigned char>(8, 'z')),
         "corrupt FXP file: Not a Sonavire preset!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh target for each case, so that no import can hide what another one changed.
        Preset p = importTarget();
        EXPECT_EQ(loadBytes(p, c.bytes), c.error);
        // A failed import leaves the preset exactly as it was.
        EXPECT_EQ(p.info.name, "Piano_Soft");
        EXPECT_EQ(p.info.kind, PresetInfo::kBuiltInLibrary);
        EXPECT_EQ(p.values.diapason, 415.0f);
    }
    // The unaltered bytes import cleanly, so each error above is due to the change its case made.
    Preset p = importTarget();
    EXPECT_EQ(loadBytes(p, good), "");
}

TEST(FxpFileTest, AcceptedIdsAndTheLargestChunk) {
    std::vector<unsigned char> archive = archiveOf(samplePreset());
    // The header name "x" and the archive are the same in each round, so only the id varies.
    for (const char* id : {"Sn3q", "Sn3m", "Sn3p", "Sn2q"}) {
        SCOPED_TRACE(id);
        Preset p = importTarget();
        EXPECT_EQ(loadBytes(p, fxpFile("CcnK", "FPCh", id, "x", static_cast<int32_t>(archive.size()), archive)),
                  "");
    }
    archive.resize(400000, 0);  // bytes after the archive are not read
    Preset p = importTarget();
    // 400000 is the upper limit: the same header with 400001 is refused in ImportErrors.
    EXPECT_EQ(loadBytes(p, fxpFile("CcnK", "FPCh", "Sn3q", "x", 400000, archive)), "");
}

TEST(FxpFileTest, StreamThatAlreadyFailed) {
    ScratchDir dir;
    Preset p = importTarget();
    // The reason why the open failed must come through the load unchanged, not as "empty file".
    EXPECT_EQ(loadFile(p, dir.file("missing.fxp")), "No such file or directory");

    // A stream already at its end has nothing to give: not a success.
    const unsigned char none = 0;
    // One real byte gives the stream a valid pointer although its size is 0.
    MemUStream drained(&none, 0, "drained");
    unsigned char byte;
    // The end is noted by a read that finds nothing, so this read has to come before the load.
    ASSERT_EQ(drained.read(&byte, 1), 0u);
    ASSERT_TRUE(drained.endReached());
    std::string error;
    loadFxp(p, drained, error);
    EXPECT_EQ(error, "empty file");
    EXPECT_EQ(p.info.name, "Piano_Soft");
}

TEST(FxpFileDeathTest, ImportNeedsAFilePath) {
    // Unlike importTarget(), this preset never gets a path, and loading into it must end the
    // program. EXPECT_DEATH runs the call in a child process and looks for the text in its error
    // output, so the test program itself goes on.
    Preset p;
    const std::vector<unsigned char> none;
    EXPECT_DEATH(loadBytes(p, none), "pst:169: failed assertion");
}

// Lowers the largest file this process may write, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Crossing the limit raises SIGXFSZ, which ends the process by default. Once it is
        // ignored, the write fails with "File too large" instead, so this must come before the
        // limit is lowered.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        // Lowers only the soft limit. The hard one stays, which is what allows an ordinary process
        // to raise the soft one again afterwards.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // The limit goes back first, so that the default signal action is never in force together
        // with the low limit.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

using test::folderEntries;

TEST(FxpFileTest, FailedSaveKeepsTheFileItReplaces) {
    ScratchDir dir;
    const std::string path = dir.file("Keep.fxp");
    const std::vector<unsigned char> old(3000, 0x5A);
    test::writeFileBytes(path, old);
    // The header takes 60 bytes: a limit of 30 stops the save inside it, while 100 lets it through
    // and stops 40 bytes into the chunk. The two messages tell these stages apart.
    struct Case {
        rlim_t limit;
        std::string error;
    } cases[] = {
        {30, "Error while saving FXP file " + path + ": File too large"},
        {100, "Error while saving FXP data in " + path + ": File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        std::string error;
        {
            // The inner block ends the limit before the checks, so they and their output run under
            // normal conditions.
            FileSizeLimit limit(c.limit);
            saveFxp(samplePreset(), path, error);
        }
        EXPECT_EQ(error, c.error);
        // The old 3000 bytes must be intact, so the save may not write into the existing file
        // before it knows that the new one is complete.
        EXPECT_EQ(test::readFileBytes(path), old);
        EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"Keep.fxp"});  // no temporary left
    }
}

TEST(FxpFileTest, SaveErrorsNameTheFileAndTheReason) {
    ScratchDir dir;
    test::writeFileBytes(dir.file("plain"), {1, 2, 3});
    // "plain" is a file, so no folder can be made or opened below it, and the system reports "Not
    // a directory".
    const std::string underFile = dir.file("plain/x.fxp");
    std::string error;
    saveFxp(samplePreset(), underFile, error);
    EXPECT_EQ(error, "Could not write to the FXP file " + underFile + ": Not a directory");

    const std::string folder = dir.file("folder.fxp");
    std::filesystem::create_directory(folder);
    saveFxp(samplePreset(), folder, error);
    EXPECT_EQ(error, "Could not write to the FXP file " + folder + ": Is a directory");
    // The failed save must not have removed the folder or put a file in its place.
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    test::NoticeCapture quiet;
    Preset bad = samplePreset();
    // A diapason of 0 makes the save fail on the values, not on the disk; no file may appear under
    // the name.
    bad.values.diapason = 0.0f;
    const std::string never = dir.file("never.fxp");
    saveFxp(bad, never, error);
    EXPECT_EQ(error, "Internal error");
    EXPECT_FALSE(std::filesystem::exists(never));
}

TEST(FxpFileTest, SaveReplacesTheFileAndKeepsItsPermissions) {
    ScratchDir dir;
    const std::string path = dir.file("Mode.fxp");
    test::writeFileBytes(path, {9, 9, 9});
    // 0640 differs from the 0644 that new files commonly get, so the mode found afterwards has to
    // come from the replaced file.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    std::string error;
    saveFxp(samplePreset(), path, error);
    ASSERT_EQ(error, "");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask removes the file type bits, which st_mode holds as well.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(parsePublished(test::readFileBytes(path)).fxID, "Sn3q");
    // A single entry shows that the save left no second file beside the target.
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"Mode.fxp"});
}

}  // namespace
}  // namespace qndl
