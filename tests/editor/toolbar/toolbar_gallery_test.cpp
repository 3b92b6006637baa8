// SPDX-License-Identifier: GPL-3.0-or-later
// The toolbar's dialogs over the gallery's editor scene match their
// goldens per theme: the save-as dialog in its holder and the A/B
// difference balloon. After a deliberate change, regenerate with
// LUMO_UPDATE_GOLDENS=1 and look at the pictures in tests/gui/goldens.
#include "editor/toolbar/big_toolbar.h"
#include "editor/toolbar/preset_dialog_openers.h"
#include "gui/component_registry.h"
#include "tests/editor/editor_world.h"
#include "tests/support/image_compare.h"
#include "tools/ui_gallery/editor_shots.h"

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

}  // namespace
}  // namespace qndl
