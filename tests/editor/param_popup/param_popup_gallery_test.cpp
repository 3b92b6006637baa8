// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter pop-up's gallery pages match their goldens: a slider's
// pop-up in every theme, Humanize with the hovered density strip, three
// rows and an assigned controller in the default theme. After a deliberate
// change, regenerate with LUMO_UPDATE_GOLDENS=1 and look at the pictures
// in tests/gui/goldens before committing them.
#include "tests/editor/editor_world.h"
#include "tests/support/image_compare.h"
#include "tools/ui_gallery/editor_shots.h"
#include "tools/ui_gallery/param_popup_shots.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

TEST(ParamPopupGallery, PagesMatchTheirGoldens) {
    test::EditorWorld world;
    ASSERT_NE(world.openEditor(), nullptr);
    applyEditorFixture(*world.manager);
    for (const char* theme : {"default", "electric", "celesta", "vibra", "pianoforte", "clavinet"}) {
        const juce::Image shot = shootParamPopup(*world.manager, ParamPopupPage::kSlider, theme);
        ASSERT_TRUE(shot.isValid());
        EXPECT_TRUE(test::matchesGolden(shot, std::string("param_popup_") + theme));
    }
    const juce::Image humanize = shootParamPopup(*world.manager, ParamPopupPage::kHumanize, "default");
    EXPECT_TRUE(test::matchesGolden(humanize, "param_popup_humanize"));
    EXPECT_TRUE(test::matchesGolden(shootParamPopup(*world.manager, ParamPopupPage::kThreeRows, "default"),
                                    "param_popup_rows"));
    EXPECT_TRUE(test::matchesGolden(shootParamPopup(*world.manager, ParamPopupPage::kAssigned, "default"),
                                    "param_popup_midi"));
}

}  // namespace
}  // namespace qndl
