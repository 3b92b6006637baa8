// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/preset/preset_ops.h"

#include "formats/preset/preset_names.h"

#include <gtest/gtest.h>

#include <array>

namespace qndl {
namespace {

// Runs the preset information operations on small hand-filled presets and reads the resulting
// fields back. This helper supplies leftovers in the fields, so a reset or a library fill that
// misses one shows up as an old value. The tests for resetting and for library presets start from
// it, while the others start from default objects. The last test covers calls that break a
// precondition, which end the process instead of returning an error.
PresetInfo filled() {
    PresetInfo info;
    info.kind = 1;
    info.versionStamp = "old";
    info.date = "1999/01/01";
    info.digest.fill(0xAB);
    info.author = "someone";
    info.name = "n";
    info.bank = "b";
    setFilePath(info, FilePath("/x/y.fxp", true));
    info.order = 7;
    info.comment = "c";
    info.extraText = "e";
    info.referenceName = "r";
    return info;
}

TEST(Pst, ResetForEachKind) {
    for (int32_t kind : {0, 1, 2}) {
        PresetInfo info = filled();
        resetPresetInfo(info, kind);
        EXPECT_EQ(info.kind, kind);
        // Kinds 0 and 1 come out with the maker's credit line, while kind 2 comes out with no
        // author.
        EXPECT_EQ(info.author, kind == 2 ? "" : kMakerCreditLine);
        EXPECT_EQ(info.name, "");
        EXPECT_EQ(info.bank, "");
        EXPECT_EQ(info.filePath.toString(), "");
        EXPECT_EQ(info.order, 0);
        EXPECT_EQ(info.comment, "");
        EXPECT_EQ(info.extraText, "");
        EXPECT_EQ(info.referenceName, "");
        EXPECT_EQ(info.versionStamp, "Sonavire LUMO 3.6.3/20100705");
        EXPECT_EQ(info.date, currentDateString());
        EXPECT_EQ(info.digest, filled().digest);  // never touched
    }
}

TEST(Pst, ProgramBank) {
    std::array<Preset, kProgramCount> programs;
    // A volume set before the call and still -7 after it shows that filling the bank rewrites the
    // information of a preset and leaves its values alone.
    programs[5].values.volume = -7.0f;
    programs[5].info.author = "x";
    initProgramBank(programs);
    for (int i = 0; i < kProgramCount; ++i) {
        const PresetInfo& info = programs[static_cast<size_t>(i)].info;
        EXPECT_EQ(info.name, "Program" + std::to_string(i));
        EXPECT_EQ(info.kind, PresetInfo::kUser);
        EXPECT_EQ(info.author, "");
        EXPECT_EQ(info.date, currentDateString());
    }
    EXPECT_EQ(programs[5].values.volume, -7.0f);
}

TEST(Pst, LibraryPreset) {
    UserValues values;
    values.instrument.name = "concert";
    values.volume = -3.0f;
    Preset preset;
    preset.info = filled();
    // The path goes in with two leading slashes and is expected back with one. The one text passed
    // last becomes both the name and the reference name.
    initLibraryPreset(preset, 0, FilePath("//prsrc/grand.snv", true), 4, values, "Soft Hall");
    EXPECT_EQ(preset.info.kind, 0);
    EXPECT_EQ(preset.info.bank, "");
    EXPECT_EQ(preset.info.filePath.toString(), "/prsrc/grand.snv");
    EXPECT_EQ(preset.info.order, 4);
    EXPECT_EQ(preset.info.author, kMakerCreditLine);
    EXPECT_EQ(preset.info.name, "Soft Hall");
    EXPECT_EQ(preset.info.referenceName, "Soft Hall");
    EXPECT_EQ(preset.values.instrument.name, "concert");
    EXPECT_EQ(preset.values.volume, -3.0f);
    EXPECT_FALSE(canBeLibraryPreset(UserValues()));
}

TEST(Pst, FilePathAndFxpName) {
    PresetInfo info;
    info.kind = PresetInfo::kUser;
    // The upper-case extension has to be accepted here, and the path must keep its spelling. A
    // ".txt" file ends the process in the death test below.
    setFilePath(info, FilePath("/home/u/Presets/Bank/Piano_Soft.FXP", true));
    EXPECT_EQ(info.filePath.toString(), "/home/u/Presets/Bank/Piano_Soft.FXP");
    info.name = "Piano_Soft";
    // The file stem has an underscore where the stored name has a slash, so the stored spelling
    // wins.
    restoreNameFromFxp(info, "Piano/Soft");
    EXPECT_EQ(info.name, "Piano/Soft");
    setName(info, "a");
    setBank(info, "b");
    EXPECT_EQ(info.name, "a");
    EXPECT_EQ(info.bank, "b");
}

TEST(PstDeathTest, BrokenInvariants) {
    PresetInfo info;
    info.kind = PresetInfo::kUser;
    EXPECT_DEATH(setFilePath(info, FilePath("/a/b/", false)), "pst:52: failed assertion `0'");
    EXPECT_DEATH(setFilePath(info, FilePath("/a/b.txt", true)), "pst:53: failed assertion `0'");
    Preset preset;
    // EXPECT_DEATH runs each call in a child process, so info and preset stay usable afterwards.
    // Default values stop at pst:33; naming the instrument gets the next call past that check, to
    // stop at pst:35 with kind 2.
    EXPECT_DEATH(initLibraryPreset(preset, 0, FilePath(), 0, UserValues(), "x"), "pst:33: failed assertion `0'");
    UserValues named;
    named.instrument.name = "i";
    EXPECT_DEATH(initLibraryPreset(preset, 2, FilePath(), 0, named, "x"), "pst:35: failed assertion `0'");
}

}  // namespace
}  // namespace qndl
