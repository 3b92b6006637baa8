// SPDX-License-Identifier: GPL-3.0-or-later
// The toolbar's dialogs over the gallery's editor scene match their
// goldens per theme: the save-as dialog in its holder and the A/B
// difference balloon; the toolbar alone in each of its states, and the
// presets menu by instrument. After a deliberate change, regenerate with
// LUMO_UPDATE_GOLDENS=1 and look at the pictures in tests/gui/goldens.
#include "editor/toolbar/big_toolbar.h"
#include "editor/toolbar/preset_dialog_openers.h"
#include "gui/component_registry.h"
#include "tests/editor/editor_world.h"
#include "tests/support/image_compare.h"
#include "tools/ui_gallery/editor_shots.h"
#include "tools/ui_gallery/toolbar_shots.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

TEST(ToolbarGallery, TheSaveAsDialogAndTheDifferenceBalloonMatchTheirGoldens) {
    test::EditorWorld world;
    ASSERT_NE(world.openEditor(), nullptr);
    applyEditorFixture(*world.manager);
    for (const char* theme : {"default", "electric", "vibra"}) {
        world.manager->layout()->setTheme(theme);
        openSaveAsDialog(*world.manager, nullptr);
        EXPECT_TRUE(test::matchesGolden(shootEditor(*world.manager, theme), std::string("save_as_") + theme));
        world.manager->getComponentRegistry().setComponent("save_as", nullptr);

        world.main().toolbar()->showPresetDifferences();
        EXPECT_TRUE(test::matchesGolden(shootEditor(*world.manager, theme), std::string("changes_list_") + theme));
        world.manager->getComponentRegistry().setComponent("changes_list", nullptr);
        test::runPendingMessages();
    }
}

TEST(ToolbarGallery, TheToolbarsStatesAndThePresetsMenuMatchTheirGoldens) {
    test::EditorWorld world;
    ASSERT_NE(world.openEditor(), nullptr);
    applyEditorFixture(*world.manager);
    for (const char* theme : {"default", "electric"}) {
        for (const juce::String& scene : toolbarScenes()) {
            const juce::Image shot = shootToolbar(*world.manager, scene, theme);
            ASSERT_TRUE(shot.isValid()) << scene;
            EXPECT_TRUE(test::matchesGolden(shot, ("toolbar_" + scene + "_" + theme).toStdString()));
        }
        const juce::Image menu = shootPresetsMenu(*world.manager, theme);
        ASSERT_TRUE(menu.isValid());
        EXPECT_TRUE(test::matchesGolden(menu, std::string("presets_menu_") + theme));
        test::runPendingMessages();
    }
}

}  // namespace
}  // namespace qndl
