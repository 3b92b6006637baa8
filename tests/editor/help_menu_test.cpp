// SPDX-License-Identifier: GPL-3.0-or-later
// The help menu: its items in order, what each opens, and the About item
// that the command manager runs itself.
#include "editor/help_menu.h"
#include "formats/bundle_paths.h"
#include "tests/editor/ui_manager_rig.h"
#include "tests/support/url_opener_recorder.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Checks the help menu from both ends: the items that are filled in, and what happens when an
// item's id is performed. The id is the only link between the two, so the second test calls ids
// directly without building a menu. Each test starts its own UI manager from the fixture's world.
class HelpMenuTest : public ::testing::Test {
protected:
    test::UIManagerWorld world;
};

TEST_F(HelpMenuTest, ItemsInMenuOrderEndingWithTheAboutCommand) {
    auto ui = world.start();
    juce::PopupMenu menu;
    fillHelpMenu(*ui, menu);
    std::vector<std::string> items;
    // The iterator stands before the first item, so next has to run before each getItem.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator) {
            items.push_back("-");
            continue;
        }
        EXPECT_TRUE(item.isEnabled);
        EXPECT_FALSE(item.isTicked);
        items.push_back(std::to_string(item.itemID) + " " + item.text.toStdString());
    }
    // Ids do not follow the menu order: 4 stands before 3, and 7 is not used.
    const std::vector<std::string> expected{"1 Sonavire manual (English)", "2 Sonavire manual (French)",
                                            "4 Video tutorials",          "3 FAQ",
                                            "5 Support on the web",       "-",
                                            "6 Sonavire user forum",      "-",
                                            "8 Check for updates",        "13125 About"};
    EXPECT_EQ(items, expected);
}

TEST_F(HelpMenuTest, EachItemOpensItsDocumentOrPageAndTheRestDoNothing) {
    auto ui = world.start();
    test::UrlOpenerRecorder opener;
    // Ten ids, of which 0, 13125 and 7 open nothing; the two manuals and five pages leave seven
    // lines to wait for.
    for (int id : {0, 13125, 7, 1, 2, 4, 3, 5, 6, 8}) performHelpMenuItem(*ui, id);
    // The openers run side by side: their lines come in any order.
    juce::StringArray lines;
    lines.addLines(opener.waitForLines(7));
    lines.removeEmptyStrings();
    // Both lists are sorted the same way, so the comparison does not depend on which opener
    // finished first.
    lines.sort(false);
    const FilePath resources = getPluginResourcesFolder();
    juce::StringArray expected;
    for (const char* manual : {"sonavire-english.pdf", "sonavire-francais.pdf"})
        expected.add("1|" + resources.childFile(manual).toFileUrl());
    for (const char* page : {kVideoTutorialsUrl, kFaqUrl, kSupportUrl, kUserForumUrl, kUpdatesUrl})
        expected.add(juce::String("1|") + page);
    expected.sort(false);
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace qndl
