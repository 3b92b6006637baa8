// SPDX-License-Identifier: GPL-3.0-or-later
// The "About" page over the project's drawn layout: the product line per
// plug-in format, the version, the installation path, the notice and the
// support link.
#include "editor/help_menu.h"
#include "editor/options/options_about_page.h"
#include "editor/options/options_dialog.h"
#include "editor/options/options_version_panel.h"
#include "gui/web_link_button.h"
#include "tests/editor/editor_world.h"
#include "tests/support/url_opener_recorder.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Checks the product line for each plug-in format, then the about page as the options dialog opens
// it. The page test prepares the environment and preferences first, builds the dialog, reads the
// version block's labels and follows a click on the support link through to the recorded opener.
// An empty format drops its comma as well.
TEST(AboutPage, ProductLinePerFormat) {
    const std::pair<const char*, const char*> table[] = {
        {"VST3", "Sonavire LUMO, VST3, 64-bit"},
        {"LV2", "Sonavire LUMO, LV2, 64-bit"},
        {"Standalone", "Sonavire LUMO, Standalone, 64-bit"},
        {"", "Sonavire LUMO, 64-bit"},
    };
    for (const auto& [format, line] : table) EXPECT_EQ(VersionSubPanel::productLine(format), line) << format;
}

TEST(AboutPage, VersionPathNoticeAndSupportLink) {
    test::EditorWorld world;
    // The folder is given with a trailing slash, and the path label shows it without one.
    const test::ScopedEnv bundle("LUMO_BUNDLE_FOLDER", "/opt/quendal/Sonavire LUMO.vst3/");
    // With no remembered tab the dialog counts as opened for the first time, which is what selects
    // the about page.
    world.manager->services()->preferences->removeValue("last_options_tab");
    std::unique_ptr<SnvOptionsPanel> dialog(createOptionsPanel(world.manager.get()));
    auto* about = dynamic_cast<AboutPanel*>(dialog->currentPage());
    ASSERT_NE(about, nullptr) << "a first opening shows the about page";
    VersionSubPanel& block = about->versionPanel();
    EXPECT_EQ(block.productLabel().getText(), "Sonavire LUMO, 64-bit") << "no plug-in wrapper in the test";
    EXPECT_EQ(block.versionLabel().getText(), "3.6.3/20100705");
    EXPECT_EQ(block.pathLabel().getText(), "/opt/quendal/Sonavire LUMO.vst3");
    const juce::StringArray lines = juce::StringArray::fromLines(block.noticeLabel().getText());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains("Quendal") && lines[0].contains("GPL-3.0-or-later") &&
                lines[0].contains("no warranty"));
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_TRUE(lines[2].contains("trademark"));

    test::UrlOpenerRecorder opener;
    EXPECT_EQ(about->supportLink().getButtonText(), kSupportUrl);
    about->supportLink().triggerClick();
    // JUCE delivers triggerClick() through the message queue, so the opener sees nothing until the
    // pending messages have run.
    test::runPendingMessages();
    EXPECT_EQ(opener.waitForLines(1), std::string("1|") + kSupportUrl + "\n");
}

}  // namespace
}  // namespace qndl
