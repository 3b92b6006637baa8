// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/preset/preset_names.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace qndl {
namespace {

// Checks the texts derived for presets: the version stamp, slot names, today's date, file names
// made from preset names, and names recovered with the help of a program name. Making a file name
// replaces slashes, and restoring brings one back where the program name still shows it.
TEST(PresetNames, VersionStampAndSlotNames) {
    EXPECT_EQ(presetVersionStamp(), "Sonavire LUMO 3.6.3/20100705");
    EXPECT_EQ(programSlotName(0), "Program0");
    EXPECT_EQ(programSlotName(31), "Program31");
}

TEST(PresetNames, DateHasItsFormat) {
    const std::string date = currentDateString();
    ASSERT_FALSE(date.empty());
    EXPECT_TRUE(std::regex_match(date, std::regex("[0-9]{4}/(0[1-9]|1[0-2])/(0[1-9]|[12][0-9]|3[01])"))) << date;
}

// Whatever the name, the file name is one component of the bank folder.
TEST(PresetNames, FileNameNeverLeavesTheBankFolder) {
    struct Case {
        std::string name;
        std::string fileName;
    };
    const std::string longSlash = std::string(85, 'a') + "/../x";
    // Dots are replaced just for the whole names "." and ".."; elsewhere they stay, because
    // without a separator they lead nowhere.
    const Case cases[] = {
        {"Piano/Soft", "Piano_Soft"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {std::string("a\0b", 3), "a_b"},
        {longSlash, std::string(85, 'a') + "_.._x"},  // past position 80 too
        {"..", "__"},
        {".", "_"},
        {"...x", "...x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(presetNameToFileName(c.name), c.fileName) << c.name;
    }
}

TEST(PresetNames, FileNameIsCutToALengthFileSystemsAccept) {
    EXPECT_EQ(presetNameToFileName(std::string(300, 'x')), std::string(kMaxPresetFileNameBytes, 'x'));
    // A two-byte character across the limit is dropped whole.
    std::string name(kMaxPresetFileNameBytes - 1, 'x');
    // C3 would be the last byte inside the limit and A9 the first outside, so cutting by bytes
    // alone would leave half a character.
    name += "\xC3\xA9tude";
    const std::string cut = presetNameToFileName(name);
    EXPECT_EQ(cut, std::string(kMaxPresetFileNameBytes - 1, 'x'));
    EXPECT_EQ(presetNameToFileName(std::string(kMaxPresetFileNameBytes, 'y')).size(), kMaxPresetFileNameBytes);
}

TEST(PresetNames, RestoreFromProgramName) {
    struct Case {
        std::string name, program, restored;
    };
    const std::string longName = "A long preset name with/more than 27";  // tail beyond 27 kept
    // Where the program has a slash, an underscore, colon or backslash in the name becomes one; a
    // space there or a longer program leaves the name alone. The long case restores the slash at
    // index 23 and keeps the tail.
    const Case cases[] = {
        {"Piano_Soft", "Piano/Soft", "Piano/Soft"},
        {"Piano:Soft", "Piano/Soft", "Piano/Soft"},
        {"Piano\\Soft", "Piano/Soft", "Piano/Soft"},
        {"Piano_Soft", "Piano Soft", "Piano_Soft"},
        {"Piano_Soft", "Piano_Soft", "Piano_Soft"},
        {"A long preset name with_more than 27", longName.substr(0, 27), longName},
        {"Short", "Short but longer", "Short"},
        {"", "", ""},
        {"", "x", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(restoreNameFromProgramName(c.name, c.program), c.restored) << c.name << " / " << c.program;
    }
}

}  // namespace
}  // namespace qndl
