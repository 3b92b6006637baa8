// SPDX-License-Identifier: GPL-3.0-or-later
// Backup copies of preset files: their names, their rotation over five
// saves, and writes that fail before the file is complete.
#include "editor/toolbar/preset_backups.h"
#include "formats/preset/fxp_file.h"
#include "formats/preset/preset_ops.h"
#include "params/records/preset.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qndl {
namespace {

std::string contentOf(const FilePath& file) {
    std::ifstream in(file.toString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Preset presetNamed(const std::string& name, float reverb) {
    Preset preset;
    resetPresetInfo(preset.info, PresetInfo::kUser);
    preset.info.name = name;
    preset.values.reverbDuration = reverb;
    return preset;
}

// In a child process: the file-size limit lets the write stop after 40
// bytes; the outcome leaves with the death message.
[[noreturn]] void writeUnderSizeLimit(const std::string& path) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = 40;
    limit.rlim_max = 40;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool written = writePresetWithBackup(presetNamed("Warm", 4.0f), path, error);
    std::fprintf(stderr, "written=%d error=%s\n", written ? 1 : 0, error.c_str());
    std::abort();
}

TEST(PresetBackupsTest, BackupNamesIgnoreTheExtensionAndLiveInTheBackupsFolder) {
    struct Case {
        const char* file;
        int k;
        const char* backup;
    };
    const Case cases[] = {{"/p/Mine/Soft Keys.fxp", 1, "/p/Mine/Backups/Soft Keys.fxp,1"},
                          {"/p/Mine/Soft Keys.FXP", 3, "/p/Mine/Backups/Soft Keys.fxp,3"},
                          {"/p/Mine/Take 1.5.fxp", 2, "/p/Mine/Backups/Take 1.5.fxp,2"},
                          {"/p/Mine/.hidden", 1, "/p/Mine/Backups/.hidden.fxp,1"}};
    for (const Case& c : cases)
        EXPECT_EQ(backupPathFor(FilePath(c.file, true), c.k).toString(), c.backup) << c.file;
    EXPECT_DEATH(backupPathFor(FilePath("/p/a.fxp", true), 4), "");
}

TEST(PresetBackupsTest, FiveSavesKeepTheFileAndTheThreeVersionsBeforeIt) {
    test::ScratchDir dir;
    const std::string path = dir.path() + "/Mine/Warm.fxp";
    const FilePath file(path, true);
    std::string contents[5];
    for (int i = 0; i < 5; ++i) {
        std::string error;
        ASSERT_TRUE(writePresetWithBackup(presetNamed("Warm", 1.0f + i), path, error)) << error;
        EXPECT_TRUE(error.empty());
        contents[i] = contentOf(file);
        if (i == 3) EXPECT_EQ(contentOf(backupPathFor(file, 3)), contents[0]);
    }
    EXPECT_NE(contents[4], contents[3]);
    EXPECT_EQ(contentOf(backupPathFor(file, 1)), contents[3]);
    EXPECT_EQ(contentOf(backupPathFor(file, 2)), contents[2]);
    EXPECT_EQ(contentOf(backupPathFor(file, 3)), contents[1]);  // the first version went
    // Nothing else is left in the backups folder (no half-made copy).
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/Mine/Backups")) {
        static_cast<void>(entry);
        ++entries;
    }
    EXPECT_EQ(entries, 3);
}

TEST(PresetBackupsTest, AFailedWriteLeavesTheFileAndItsBackupsAndSaysWhy) {
    test::ScratchDir dir;
    const std::string path = dir.path() + "/Mine/Warm.fxp";
    const FilePath file(path, true);
    std::string error;
    ASSERT_TRUE(writePresetWithBackup(presetNamed("Warm", 1.0f), path, error));
    ASSERT_TRUE(writePresetWithBackup(presetNamed("Warm", 2.0f), path, error));
    const std::string before = contentOf(file);
    const std::string backup = contentOf(backupPathFor(file, 1));

    // A folder that cannot hold the file: a plain file stands in its way.
    std::ofstream(dir.path() + "/Blocked") << "x";
    EXPECT_FALSE(writePresetWithBackup(presetNamed("Warm", 3.0f), dir.path() + "/Blocked/Warm.fxp", error));
    EXPECT_NE(error.find("Blocked/Warm.fxp"), std::string::npos) << error;

    // A write that fails midway: the file-size limit stops it after a few
    // bytes. The limit holds for the captured error output too, so only its
    // first words are matched.
    EXPECT_DEATH(writeUnderSizeLimit(path), "written=0 error=Error");
    EXPECT_EQ(contentOf(file), before);
    EXPECT_EQ(contentOf(backupPathFor(file, 1)), backup);
    EXPECT_FALSE(backupPathFor(file, 3).exists());
}

TEST(PresetBackupsTest, ARenameThatFailsAtTheEndKeepsEveryBackup) {
    test::ScratchDir dir;
    struct Case {
        const char* what;
        int savesBefore;  // 1: no backups folder yet; 4: all three slots full
    };
    const Case cases[] = {{"no backups yet", 1}, {"three backups", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.path() + "/" + std::to_string(c.savesBefore) + "/Warm.fxp";
        const FilePath file(path, true);
        std::string error;
        for (int i = 0; i < c.savesBefore; ++i)
            ASSERT_TRUE(writePresetWithBackup(presetNamed("Warm", 1.0f + i), path, error)) << error;
        const std::string before = contentOf(file);
        std::string backups[kPresetBackupCount];
        for (int k = 1; k <= kPresetBackupCount; ++k) backups[k - 1] = contentOf(backupPathFor(file, k));

        // The new file is complete, but it is gone when the rename comes.
        ReplacingFileWriter writer;
        ASSERT_TRUE(writeFxpUncommitted(presetNamed("Warm", 9.0f), path, writer, error)) << error;
        ASSERT_TRUE(std::filesystem::remove(writer.temporaryPath()));
        EXPECT_FALSE(commitPresetWithBackup(writer, path, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;

        EXPECT_EQ(contentOf(file), before);
        for (int k = 1; k <= kPresetBackupCount; ++k)
            EXPECT_EQ(contentOf(backupPathFor(file, k)), backups[k - 1]) << "backup " << k;
        const std::string folder = backupPathFor(file, 1).parent().toString();
        const int left = std::filesystem::exists(folder)
                             ? static_cast<int>(std::distance(std::filesystem::directory_iterator(folder),
                                                              std::filesystem::directory_iterator()))
                             : 0;
        EXPECT_EQ(left, c.savesBefore - 1);  // no half-made copy, no new folder
        EXPECT_EQ(std::filesystem::exists(folder), c.savesBefore > 1);
    }
}

TEST(PresetBackupsTest, TheTwoStepExportWritesWhatSaveFxpWrites) {
    test::ScratchDir dir;
    const Preset preset = presetNamed("Same", 7.0f);
    std::string error;
    saveFxp(preset, dir.path() + "/one.fxp", error);
    ASSERT_TRUE(error.empty()) << error;
    ReplacingFileWriter writer;
    ASSERT_TRUE(writeFxpUncommitted(preset, dir.path() + "/two.fxp", writer, error)) << error;
    EXPECT_FALSE(FilePath(dir.path() + "/two.fxp", true).exists());  // nothing replaced before the commit
    ASSERT_TRUE(commitFxp(writer, dir.path() + "/two.fxp", error)) << error;
    EXPECT_EQ(contentOf(FilePath(dir.path() + "/one.fxp", true)), contentOf(FilePath(dir.path() + "/two.fxp", true)));
}

}  // namespace
}  // namespace qndl
