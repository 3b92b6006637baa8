// SPDX-License-Identifier: GPL-3.0-or-later
// The preset manager window over the seven-file library and a user bank
// matches its goldens: each theme sorted by instrument, and the default
// theme sorted by name and by bank. After a deliberate change, regenerate
// with LUMO_UPDATE_GOLDENS=1 and look at the pictures in tests/gui/goldens.
#include "tests/editor/preset_manager/preset_manager_rig.h"
#include "tests/support/image_compare.h"
#include "tools/ui_gallery/preset_manager_shots.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

using PresetManagerGallery = test::PresetManagerRig;

TEST_F(PresetManagerGallery, TheWindowMatchesItsGoldensByThemeAndSortKey) {
    makeLive("Mine", "Warm");
    for (const char* theme : test::kEditorThemes) {
        const juce::Image shot = shootPresetManager(*env.manager, theme, 0);
        ASSERT_TRUE(shot.isValid()) << theme;
        EXPECT_TRUE(test::matchesGolden(shot, std::string("presets_manager_") + theme));
    }
    EXPECT_TRUE(test::matchesGolden(shootPresetManager(*env.manager, "default", 1), "presets_manager_by_name"));
    EXPECT_TRUE(test::matchesGolden(shootPresetManager(*env.manager, "default", 2), "presets_manager_by_bank"));
}

}  // namespace
}  // namespace qndl
