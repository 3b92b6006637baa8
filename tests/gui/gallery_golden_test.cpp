// SPDX-License-Identifier: GPL-3.0-or-later
// The gallery's fixture layout, drawn in each theme, matches its goldens;
// the shots the tool writes are the same pictures.
#include "tests/gui/support/gui_test_world.h"
#include "tests/support/image_compare.h"
#include "tests/support/test_support.h"
#include "tools/ui_gallery/gallery_scene.h"
#include "tools/ui_gallery/toolkit_pages.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Draws the gallery and the toolkit pages off screen and compares them with stored golden
// pictures. Each test sets up its own GuiTestWorld before it draws. The shots test goes through
// files instead: it writes the pictures into a scratch folder, reads them back and holds them
// against the goldens the first test uses.
const std::string kFixture = std::string(LUMO_GUI_TEST_DIR) + "/fixtures/gallery";

TEST(GalleryGolden, EveryThemeMatchesItsGolden) {
    test::GuiTestWorld world;  // a fresh picture cache, boxes recorded
    GalleryScene scene(kFixture);
    ASSERT_EQ(scene.themeNames(), juce::StringArray({"day", "night"}));
    for (const juce::String& theme : scene.themeNames()) {
        scene.setTheme(theme);
        EXPECT_TRUE(test::matchesGolden(scene.snapshot(), "gallery_" + theme.toStdString())) << theme;
    }
    // Drawing the themes must not have raised a message box.
    EXPECT_TRUE(world.boxes().texts.empty());
}

TEST(GalleryGolden, ShotsAreTheThemePictures) {
    test::GuiTestWorld world;
    test::ScratchDir out;
    std::string error;
    ASSERT_TRUE(writeGalleryShots(kFixture, out.path() + "/shots", error)) << error;
    for (const char* theme : {"day", "night"}) {
        // The file is named after the bare theme, its golden with a prefix: day.png against
        // gallery_day.
        const juce::Image shot = test::readPng(out.path() + "/shots/" + theme + ".png");
        const juce::Image golden = test::readPng(test::goldenPath(std::string("gallery_") + theme));
        EXPECT_TRUE(test::imagesMatch(shot, golden, std::string("shot_") + theme)) << theme;
    }
}

TEST(GalleryGolden, ToolkitPagesMatchTheirGoldens) {
    test::GuiTestWorld world;
    for (const juce::String& name : toolkitPageNames()) {
        const std::unique_ptr<juce::Component> page = makeToolkitPage(name);
        ASSERT_NE(page, nullptr) << name;
        // A scale of 1 ties the picture's size to the page's own bounds.
        const juce::Image shot = page->createComponentSnapshot(page->getLocalBounds(), true, 1.0f);
        EXPECT_TRUE(test::matchesGolden(shot, "toolkit_" + name.toStdString())) << name;
    }
    // An unknown name gives null, not an empty page.
    EXPECT_EQ(makeToolkitPage("none"), nullptr);
}

}  // namespace
}  // namespace qndl
