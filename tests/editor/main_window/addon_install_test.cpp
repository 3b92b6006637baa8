// SPDX-License-Identifier: GPL-3.0-or-later
// Installing add-on files: a repeat replaces the copy (its notice dropped),
// a file already in place succeeds uncopied, a failure keeps the installed
// copy, rescans the library and names the folder; a FIFO never blocks.
#include "editor/main_window/addon_install.h"
#include "editor/notification_panel.h"
#include "editor/notifications.h"
#include "presets/presets_manager.h"
#include "tests/editor/ui_manager_rig.h"
#include "tests/editor/window_message_rig.h"
#include "tests/support/library_fixture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qndl {
namespace {

// Runs installAddonFile against a started UI manager and checks what it leaves behind: the bytes
// in the add-ons folder, the notices in the manager's panel and the presets the processor can
// find. Source files are written into a separate scratch folder, except where the test is about a
// file already in place. The members depend on their order: JUCE is initialised first, then the
// world is built, then the world starts the manager, and destruction runs the other way.
class AddonInstallTest : public ::testing::Test {
protected:
    // Copies the texts in the order the panel holds them, which the failure test's indexes show to
    // be oldest first.
    std::vector<std::string> noticeTexts() const {
        std::vector<std::string> texts;
        for (const auto& entry : manager->notifications()->entries()) texts.push_back(entry.notification.text);
        return texts;
    }
    // Builds a path only; the file need not exist yet, and the second test uses it to put one
    // there itself.
    std::string installed(const std::string& name) const { return world.library.addonsFolder() + "/" + name; }

    juce::ScopedJuceInitialiser_GUI juce;
    test::UIManagerWorld world;
    std::unique_ptr<SonavireUIManager> manager = world.start();
    test::ScratchDir downloads;
};

TEST_F(AddonInstallTest, ASecondInstallReplacesTheCopyAndItsRepeatNoticeIsDropped) {
    const std::string file = downloads.path() + "/Addon.SNV";
    test::writeFileBytes(file, {'o', 'n', 'e'});
    installAddonFile(*manager, FilePath(file, true));
    // The new content differs in length as well as in bytes, so an old copy or a partly
    // overwritten one would fail the comparison.
    test::writeFileBytes(file, {'t', 'w', 'o', '!'});
    installAddonFile(*manager, FilePath(file, true));
    EXPECT_EQ(test::readFileBytes(installed("Addon.SNV")), std::vector<unsigned char>({'t', 'w', 'o', '!'}));
    const std::vector<std::string> texts = noticeTexts();
    // Two installs, one entry: both successes produce the same text, so the second counts as a
    // repeat.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0],
              "The add-on file Addon.SNV has been copied into your addons folder.\n"
              "You should now see some new presets showing up in your presets menu !");
    EXPECT_EQ(manager->notifications()->entries()[0].notification.displaySeconds, 10);
    // No temporary file is left beside it.
    EXPECT_EQ(test::folderEntries(world.library.addonsFolder()), std::vector<std::string>({"Addon.SNV"}));
}

TEST_F(AddonInstallTest, AFileAlreadyInTheFolderSucceedsUncopied) {
    test::makeFolders(world.library.addonsFolder());
    test::writeFileBytes(installed("Here.snv"), {'h'});
    // Source and destination are the same path here, so a copy that first emptied its target would
    // destroy the file; the byte check below would show that.
    installAddonFile(*manager, FilePath(installed("Here.snv"), true));
    EXPECT_EQ(test::readFileBytes(installed("Here.snv")), std::vector<unsigned char>({'h'}));
    ASSERT_EQ(noticeTexts().size(), 1u);
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    EXPECT_EQ(noticeTexts()[0].rfind("The add-on file Here.snv has been copied", 0), 0u);
}

TEST_F(AddonInstallTest, AFailureKeepsTheInstalledCopyRescansAndNamesTheFolder) {
    const std::string file = downloads.path() + "/Keep.snv";
    test::writeFileBytes(file, {'k'});
    installAddonFile(*manager, FilePath(file, true));
    // A preset written meanwhile shows only after a rescan.
    world.library.writeFxp("Mine/Fresh.fxp", "Fresh", test::libraryInstrument("grand", "a", 0));
    // Without this check the lookup after the failed install would prove nothing, as the preset
    // might have been known all along.
    ASSERT_EQ(world.processor.presets.findPreset("Mine", "Fresh", nullptr), nullptr);

    // A FIFO of the same name is refused unopened; the copy stays.
    ::unlink(file.c_str());
    // The regular file had to be unlinked first, since mkfifo fails when the name already exists.
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    installAddonFile(*manager, FilePath(file, true));
    EXPECT_EQ(test::readFileBytes(installed("Keep.snv")), std::vector<unsigned char>({'k'}));
    EXPECT_NE(world.processor.presets.findPreset("Mine", "Fresh", nullptr), nullptr);

    installAddonFile(*manager, FilePath(downloads.path() + "/Missing.snv", true));
    const auto entries = manager->notifications()->entries();
    ASSERT_EQ(entries.size(), 3u);
    // Entry 0 is the first, successful install; 1 is the refused FIFO and 2 the missing file.
    // Their texts differ by file name, so neither is dropped as a repeat.
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(entries[i].notification.displaySeconds, -1);
        EXPECT_NE(entries[i].notification.text.find(" could not be copied into your addons folder " +
                                                     world.library.addonsFolder() + "/"),
                  std::string::npos)
            << entries[i].notification.text;
    }
    EXPECT_EQ(entries[2].notification.text.rfind("The file Missing.snv could not be copied", 0), 0u);
}

}  // namespace
}  // namespace qndl
