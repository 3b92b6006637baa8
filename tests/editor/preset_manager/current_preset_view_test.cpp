// SPDX-License-Identifier: GPL-3.0-or-later
// The preset manager's view of the live preset and the dialog of its
// author and comment: what the view shows and when it refreshes, and what
// Ok and Cancel store and announce.
#include "editor/preset_manager/current_preset_view.h"
#include "editor/preset_manager/preset_metadata_dialog.h"
#include "editor/toolbar/preset_dialog_openers.h"
#include "gui/component_registry.h"
#include "gui/fake_modal_window_holder.h"
#include "tests/editor/preset_manager/preset_manager_rig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qndl {
namespace {

// Counts the announcements of the preset information.
struct InfoHeard : UILink {
    // Hangs the listener below the given link, which is how broadcasts from the manager reach it.
    explicit InfoHeard(UILink* parent) : UILink(parent) {}
    void paramsChanged(const ParamGroupMask& mask) override {
        if (mask.testGroup(group::kPresetInfo)) ++count;
    }
    int count = 0;
};

class CurrentPresetViewTest : public test::PresetManagerRig {
protected:
    // Writes the live information without announcing it. The view keeps its old text until
    // announce() is called, which lets the tests separate a change from its refresh.
    void setInfo(const std::string& name, const std::string& author, const std::string& comment) {
        AupLock lock(env.aup(), aup_level::kValues);
        env.aup().presetInfo().name = name;
        env.aup().presetInfo().author = author;
        env.aup().presetInfo().comment = comment;
    }
    void announce(int code) {
        ParamGroupMask mask;
        mask.setGroup(code);
        env.manager->broadcastParamChanges(mask);
    }
    // Returns the content of the dialog window found in the registry, or null if no such window
    // opened. The pointer is good only until that dialog is closed or opened anew.
    EditPresetMetadataDialog* openDialog(CurrentPresetInfoView& view) {
        view.editButton().triggerClick();
        // triggerClick only posts a message, so the dialog does not exist before the queue has
        // run.
        test::runPendingMessages();
        auto* holder = dynamic_cast<FakeModalWindowHolder*>(
            env.manager->getComponentRegistry().findComponent("edit_preset_metadata"));
        return holder != nullptr ? dynamic_cast<EditPresetMetadataDialog*>(holder->getContent()) : nullptr;
    }
};

TEST_F(CurrentPresetViewTest, TheViewShowsThePresetLiterallyAndRefreshesOnlyOnItsGroups) {
    makeLive("Mine", "Warm");
    ObfPMComp* window = open();
    ASSERT_NE(window, nullptr);
    CurrentPresetInfoView& view = window->presetInfo();
    EXPECT_TRUE(view.instrumentText().startsWith("grand/a, version: "));

    setInfo("A<b>&", "", "");
    announce(group::kPresetInfo);
    const juce::String text = view.presetText().getText();
    // The name contains characters that mean something in markup. They must arrive escaped inside
    // the view's own bold tags, so the user sees them literally and they cannot alter the layout.
    EXPECT_NE(text.indexOf("<b>A&lt;b&gt;&amp;</b>"), -1) << text;
    EXPECT_NE(text.indexOf("Author:</font>&nbsp;<br/>"), -1) << text;  // an empty author keeps its label
    EXPECT_TRUE(text.endsWith("Comment:</font>&nbsp;")) << text;

    // A sound change leaves the text; the instrument's group refreshes it.
    setInfo("Other", "", "");
    announce(94);  // the reverb settings
    EXPECT_EQ(view.presetText().getText(), text);
    {
        AupLock lock(env.aup(), aup_level::kValues);
        env.aup().userValues().instrument.name = "not installed";
    }
    announce(group::kInstrumentIdentity);
    EXPECT_NE(view.presetText().getText(), text);
    EXPECT_TRUE(view.instrumentText().startsWith("???, version: 1.0")) << view.instrumentText();
    EXPECT_TRUE(view.pictureBounds().isEmpty());
}

TEST_F(CurrentPresetViewTest, OkStoresTheTrimmedTextsAndAnnouncesOnceCancelStoresNothing) {
    makeLive("Mine", "Warm");
    // The stored texts are padded on purpose: the dialog shows them trimmed, while the stored ones
    // must keep their spaces until Ok is pressed.
    setInfo("Warm", "  Me  ", " first line ");
    ObfPMComp* window = open();
    ASSERT_NE(window, nullptr);
    InfoHeard heard(env.manager.get());

    EditPresetMetadataDialog* dialog = openDialog(window->presetInfo());
    ASSERT_NE(dialog, nullptr);
    // A SafePointer becomes null when its component is deleted, so the check below proves that the
    // first dialog is really gone and not merely hidden behind the second.
    const juce::Component::SafePointer<EditPresetMetadataDialog> first(dialog);
    dialog = openDialog(window->presetInfo());  // reopening replaces it
    ASSERT_NE(dialog, nullptr);
    test::runPendingMessages();
    EXPECT_EQ(first.getComponent(), nullptr);
    EXPECT_EQ(dialog->authorEditor().getText(), "Me");
    EXPECT_EQ(dialog->commentEditor().getText(), "first line");
    EXPECT_EQ(dialog->okButton().getButtonText(), "Ok");
    EXPECT_EQ(dialog->cancelButton().getButtonText(), "Cancel");
    EXPECT_EQ(dialog->authorLabel().getText(), "Author");

    // Cancel after typing stores and announces nothing.
    dialog->authorEditor().setText("Someone else", false);
    dialog->cancelButton().triggerClick();
    test::runPendingMessages();
    EXPECT_EQ(heard.count, 0);
    {
        AupLock lock(env.aup(), aup_level::kValues);
        // The padding is still there, so neither opening the dialog, which trims for display, nor
        // Cancel wrote anything back.
        EXPECT_EQ(env.aup().presetInfo().author, "  Me  ");
    }

    // Ok: trimmed texts, line breaks kept, empty texts stored too, one announcement.
    struct Case {
        const char* author;
        const char* comment;
        const char* storedAuthor;
        const char* storedComment;
    };
    // Trimming takes the line break at the end but not the one between the lines. The second case
    // follows the first on the same preset, so its empty texts must overwrite "Me" and the two
    // lines.
    const Case cases[] = {{" Me ", "line one\nline two\n", "Me", "line one\nline two"}, {"  ", "", "", ""}};
    for (const Case& c : cases) {
        dialog = openDialog(window->presetInfo());
        ASSERT_NE(dialog, nullptr);
        dialog->authorEditor().setText(c.author, false);
        dialog->commentEditor().setText(c.comment, false);
        heard.count = 0;
        dialog->okButton().triggerClick();
        test::runPendingMessages();
        EXPECT_EQ(heard.count, 1);
        // The lock lasts to the end of this round and is released before the next dialog opens.
        AupLock lock(env.aup(), aup_level::kValues);
        EXPECT_EQ(env.aup().presetInfo().author, c.storedAuthor);
        EXPECT_EQ(env.aup().presetInfo().comment, c.storedComment);
    }
}

TEST(PresetPictureFit, PicturesFitTheAreaCentredAndNeverLarger) {
    const juce::Rectangle<int> area(4, 4, 76, 76);
    struct Case {
        int width, height;
        juce::Rectangle<int> drawn;
    };
    // The scale is the smaller of the two ratios. For 200x100 it is 76/200, which gives 76x38, and
    // the 38 spare pixels are halved: 4 + 19 = 23 from the top. For 50x200 it is 76/200 again,
    // giving 19x76. A picture without width gives an empty rectangle instead of a division by
    // zero.
    const Case cases[] = {
        {200, 100, {4, 23, 76, 38}},  // wide: the area's width, centred vertically
        {100, 100, {4, 4, 76, 76}},   // square
        {50, 200, {32, 4, 19, 76}},   // tall: the area's height, centred horizontally (28.5 rounds to even)
        {0, 10, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(fitPictureInArea(area, c.width, c.height), c.drawn) << c.width << "x" << c.height;
    const juce::Rectangle<int> wide(0, 0, 200, 50);
    // In a wide area the height is the limit: 64x64 shrinks to 50x50, and (200 - 50) / 2 puts it
    // 75 pixels from the left.
    EXPECT_EQ(fitPictureInArea(wide, 64, 64), juce::Rectangle<int>(75, 0, 50, 50));
}

TEST(PresetDialogCaptions, ACaptionFillsTheRoomLeftOfItsFieldFourPixelsLower) {
    juce::Component parent;
    juce::TextEditor field;
    field.setTooltip("who made it");
    parent.addAndMakeVisible(field);
    field.setBounds(100, 30, 200, 22);
    // The caller owns the label. It is declared after the parent and the field, so it is destroyed
    // first and leaves a parent that still exists.
    std::unique_ptr<juce::Label> caption(addLabelForComponent(&field, "Author"));
    // The field starts at x 100 and y 30. The caption runs from the parent's left edge to 10
    // pixels short of the field, hence the width of 90, and sits at 30 + 4 = 34 with the field's
    // height.
    EXPECT_EQ(caption->getBounds(), juce::Rectangle<int>(0, 34, 90, 22));
    EXPECT_EQ(caption->getParentComponent(), &parent);
    EXPECT_EQ(caption->getTooltip(), "who made it");
    EXPECT_EQ(caption->getFont().getHeight(), 14.0f);
}

}  // namespace
}  // namespace qndl
