// SPDX-License-Identifier: GPL-3.0-or-later
// The "Folders" block of the "General" page over the project's drawn
// layout and scratch user folders: the offered folders, what a choice
// stores and shows, the folder chooser, Reset, the folder links and their
// markup.
#include "bas/user_folder_manager.h"
#include "editor/options/options_folder_panel.h"
#include "editor/options/options_interface_page.h"
#include "presets/preferences.h"
#include "presets/presets_manager.h"
#include "tests/editor/editor_world.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Builds the options page over a scratch documents folder and drives its folder block as a user
// would, then reads back the combo box, the stored preference and the comment text. A test first
// puts preferences or folders in place, then calls open(), because the page takes them up while it
// is built. Clicks and chooser answers are queued and take effect when the pending messages run.
// The fixture owns the page, so references got from open() end with it. Candidate folders and link
// markup are also checked through static functions that need no page.
class FolderPanelTest : public ::testing::Test {
protected:
    // The body clears the stored preference before it reads root, so root is the folder in effect
    // without a user choice. The environment variable is set after the world is built, since
    // members are initialised in their declaration order.
    FolderPanelTest() : documents_("LUMO_DOCUMENTS_DIR", (scratch.path() + "/Documents").c_str()) {
        preferences().removeValue(kPrefUserRootFolder);
        root = UserFolderManager::instance().getRootFolder(0).toString();
    }
    juce::PropertySet& preferences() { return *world.manager->services()->preferences; }
    // Replaces an earlier page and runs the queued messages, so work posted while the page was
    // built is done before a test looks at it.
    FolderSubPanel& open() {
        page = std::make_unique<InterfaceOptionsPanel>(world.manager.get());
        test::runPendingMessages();
        return page->folderPanel();
    }
    static std::vector<std::string> items(juce::ComboBox& combo) {
        std::vector<std::string> out;
        for (int i = 0; i < combo.getNumItems(); ++i) out.push_back(combo.getItemText(i).toStdString());
        return out;
    }
    // The fxp link stands for the whole links text: the comment holds either the links or the
    // startup notice, and the notice lacks this link.
    bool showsLinks() { return page->folderPanel().pathComment().getText().contains("folder:fxp"); }

    test::EditorWorld world;
    test::ScratchDir scratch;
    std::string root;
    std::unique_ptr<InterfaceOptionsPanel> page;

private:
    // Declared after scratch because its value is built from scratch.path(); on the way out it is
    // also the first member to go.
    test::ScopedEnv documents_;
};

TEST_F(FolderPanelTest, WithoutAPreferenceTheRootInEffectIsOfferedOnceAndStored) {
    FolderSubPanel& folders = open();
    // Compares the whole list, so a root offered twice or an extra folder fails too.
    EXPECT_EQ(items(folders.folderCombo()), (std::vector<std::string>{root, scratch.path() + "/Documents/Sonavire/"}));
    EXPECT_EQ(preferences().getValue(kPrefUserRootFolder).toStdString(), root) << "opening stores the root";
    EXPECT_TRUE(showsLinks());
}

TEST_F(FolderPanelTest, OneEarlierVersionIsOffered) {
    const FilePath active = UserFolderManager::instance().getRootFolder(0);
    const juce::File base = juce::File(active.toString()).getParentDirectory();
    // With both earlier folders present the one ending in 35 wins; the one ending in 30 is offered
    // when it stands alone.
    const struct {
        bool with35, with30;
        const char* offered;
    } cases[] = {{true, true, "Sonavire35"}, {false, true, "Sonavire30"}, {false, false, nullptr}};
    for (const auto& c : cases) {
        // Both folders are made or removed in each pass, because the second case needs the first
        // folder gone that the first case created.
        for (const auto& [name, wanted] : {std::pair{"Sonavire35", c.with35}, std::pair{"Sonavire30", c.with30}}) {
            const juce::File folder = base.getChildFile(name);
            if (wanted) EXPECT_TRUE(folder.createDirectory());
            else (void)folder.deleteRecursively();
        }
        const std::vector<std::string> list = FolderSubPanel::candidateFolders(active, active);
        // Two entries are there without an earlier version, and the active folder passed twice
        // adds no extra one. An earlier version makes three and comes last, which is why back() is
        // examined.
        ASSERT_EQ(list.size(), c.offered != nullptr ? 3u : 2u);
        if (c.offered != nullptr) EXPECT_NE(list.back().find(c.offered), std::string::npos) << c.offered;
    }
}

TEST_F(FolderPanelTest, ChoicesStoreTheFolderAndSayWhenTheyApply) {
    // Stored before open(), so the page starts with a choice that differs from the root in effect.
    preferences().setValue(kPrefUserRootFolder, juce::String(scratch.path() + "/Other/"));
    FolderSubPanel& folders = open();
    EXPECT_EQ(items(folders.folderCombo()).front(), scratch.path() + "/Other/") << "the stored choice comes first";
    EXPECT_FALSE(showsLinks()) << "the startup notice at once";

    folders.chooseRootFolder(FilePath(root, false));
    test::runPendingMessages();
    EXPECT_TRUE(showsLinks()) << "the root in effect brings the links back";

    // The answer has to be queued before the click, as the chooser takes it when the messages run.
    world.boxes.fileAnswers.push_back(juce::File(scratch.path() + "/Browsed"));
    folders.browseButton().triggerClick();
    test::runPendingMessages();
    EXPECT_EQ(world.boxes.chooserTitles.back(), FolderSubPanel::kChooserTitle);
    // The chooser gave the path without a closing slash; the shown and the stored text both end in
    // one.
    EXPECT_EQ(folders.folderCombo().getText().toStdString(), scratch.path() + "/Browsed/");
    EXPECT_EQ(folders.folderCombo().getSelectedId(), 0) << "a folder outside the list selects nothing";
    EXPECT_EQ(preferences().getValue(kPrefUserRootFolder).toStdString(), scratch.path() + "/Browsed/");
    EXPECT_FALSE(showsLinks());

    folders.resetButton().triggerClick();
    test::runPendingMessages();
    // Reset writes the default folder itself instead of removing the key, so the preference holds
    // a usable path afterwards.
    const std::string fallback = UserFolderManager::getDefaultRootFolder(0).toString();
    EXPECT_EQ(preferences().getValue(kPrefUserRootFolder).toStdString(), fallback) << "never empty";
    EXPECT_EQ(folders.folderCombo().getText().toStdString(), fallback);
    // The default is one of the listed folders, so it gets a real item id, unlike the browsed
    // folder with id 0.
    EXPECT_GT(folders.folderCombo().getSelectedId(), 0);

    // A chooser answer after the panel went is dropped.
    world.boxes.fileAnswers.push_back(juce::File(scratch.path() + "/Late"));
    page->folderPanel().browseButton().triggerClick();
    page.reset();
    test::runPendingMessages();
    EXPECT_EQ(preferences().getValue(kPrefUserRootFolder).toStdString(), fallback);
}

TEST_F(FolderPanelTest, FolderLinksOpenTheirFolderAndKeepTheMarkupWhole) {
    // /bin/true does nothing and succeeds, so following a link starts no file browser on the test
    // machine.
    const test::ScopedEnv opener("LUMO_URL_OPENER", "/bin/true");
    FolderSubPanel& folders = open();
    const juce::File presets(getUserPresetsFolder().toString());
    (void)presets.deleteRecursively();
    // The folder was deleted just before, so its presence afterwards shows that the link handler
    // made it.
    EXPECT_TRUE(folders.handleURL(juce::URL("folder:fxp")));
    EXPECT_TRUE(presets.isDirectory()) << "created before it opens";
    // False tells the caller that the link is not one of the folder links.
    EXPECT_FALSE(folders.handleURL(juce::URL("https://www.quendal.example/")));

    // The title is quoted with apostrophes by default and with double quotes when the path holds
    // an apostrophe. A path with both kinds leaves no usable quote, so the title is left out and
    // the link still works.
    const struct {
        const char* folder;
        const char* link;
    } cases[] = {
        {"/home/a/Sonavire/", "<a href='folder:fxp' title='/home/a/Sonavire/'>Presets</a>"},
        {"/home/Bob's & <Co>/", "<a href='folder:fxp' title=\"/home/Bob's & <Co>/\">Presets</a>"},
        {"/home/\"quoted\" Bob's/", "<a href='folder:fxp'>Presets</a>"},
    };
    for (const auto& c : cases) {
        const juce::String link = FolderSubPanel::folderLink("folder:fxp", c.folder, "Presets");
        EXPECT_EQ(link, c.link);
        // Parses the link inside a sentence, at a width that gives the layout room. A title that
        // broke the markup would change the number of links, the address or the words.
        PicoHtmlComponent view;
        view.setSize(400, 40);
        view.setText("The " + link + " folder.");
        view.layoutIfNeeded();
        ASSERT_EQ(view.getLinks().size(), 1u) << c.folder;
        EXPECT_EQ(view.getLinks()[0]->url.toString(false), "folder:fxp");
        for (const PicoWord& word : view.getWords()) EXPECT_FALSE(word.text.contains("error")) << c.folder;
    }
}

}  // namespace
}  // namespace qndl
