// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in instruments' pictures: 76 x 76, drawn alike every time,
// matching their goldens, with something drawn and the ground left clear
// at the corners; an unknown instrument has none; the gallery's page of
// them on every theme matches its goldens.
#include "tests/gui/support/gui_test_world.h"
#include "tests/support/image_compare.h"
#include "tools/ui_art/instrument_pictures.h"
#include "tools/ui_gallery/instrument_shots.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

TEST(InstrumentPictures, EveryInstrumentsPictureMatchesItsGolden) {
    test::GuiTestWorld world;
    ASSERT_EQ(art::instrumentPictureNames(),
              (std::vector<std::string>{"celesta", "clavinet", "fortepiano", "grand", "harpsichord", "reed", "tine",
                                        "upright", "vibraphone"}));
    for (const std::string& name : art::instrumentPictureNames()) {
        SCOPED_TRACE(name);
        const juce::Image picture = art::drawInstrumentPicture(name);
        ASSERT_TRUE(picture.isValid());
        EXPECT_EQ(picture.getWidth(), art::kInstrumentPictureSize);
        EXPECT_EQ(picture.getHeight(), art::kInstrumentPictureSize);
        EXPECT_EQ(test::countDifferingPixels(picture, art::drawInstrumentPicture(name), 0, nullptr), 0);
        EXPECT_EQ(picture.getPixelAt(0, 0).getAlpha(), 0);
        EXPECT_GT(picture.getPixelAt(38, 40).getAlpha(), 200);
        EXPECT_TRUE(test::matchesGolden(picture, "instr_pic_" + name));
    }
    EXPECT_FALSE(art::drawInstrumentPicture("theremin").isValid());
}

// The gallery's page of them on each theme of the project's drawn layout.
TEST(InstrumentPictures, TheGalleryPageOnEveryThemeMatchesItsGolden) {
    test::GuiTestWorld world;
    for (const juce::String& theme : instrumentPageThemes()) {
        const juce::Image page = instrumentPicturesPage(std::string(LUMO_UI_BUILD_DIR) + "/ui", theme);
        EXPECT_TRUE(test::matchesGolden(page, "instruments_" + theme.toStdString())) << theme;
    }
}

}  // namespace
}  // namespace qndl
