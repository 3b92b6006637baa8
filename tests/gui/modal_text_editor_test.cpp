// SPDX-License-Identifier: GPL-3.0-or-later
// Floating text field: up onto the desktop in place with everything
// selected, back into its parent with no selection, the listener told once;
// a parent that died meanwhile ends nothing.
#include "gui/modal_text_editor.h"
#include "tests/gui/support/gui_test_world.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Hands focus events straight to a text field sitting in a real desktop window, then checks where
// the field is, what is selected and what its listener heard. The fixture builds the window and
// the field; a gain of focus lifts the field out, and a loss of focus puts it back and reports the
// closing. The listener stores the sender's pointer, so one comparison checks both the count and
// the sender.
struct Closings : ModalTextEditorListener {
    void modalTextEditorClosed(ModalTextEditor* editor) override { seen.push_back(editor); }
    std::vector<ModalTextEditor*> seen;
};

class ModalTextEditorTest : public testing::Test {
protected:
    ModalTextEditorTest() {
        dialog_ = std::make_unique<juce::Component>();
        dialog_->setBounds(100, 120, 300, 200);
        dialog_->addToDesktop(0);
        dialog_->setVisible(true);
        field_.setBounds(20, 30, 150, 24);
        field_.setText("Grand hall");
        field_.setListener(&closings_);
        dialog_->addAndMakeVisible(field_);
    }
    // A failed ASSERT can leave the field floating, and one test destroys the dialog itself, so
    // both states are checked before taking windows down.
    ~ModalTextEditorTest() override {
        if (field_.isOnDesktop()) field_.removeFromDesktop();
        if (dialog_ != nullptr) dialog_->removeFromDesktop();
    }

    test::GuiTestWorld world_;
    std::unique_ptr<juce::Component> dialog_;
    ModalTextEditor field_;
    Closings closings_;
};

TEST_F(ModalTextEditorTest, FloatsInPlaceAndComesBack) {
    // Measured before the field floats, because the position must be compared with the one it had
    // inside the dialog.
    const juce::Point<int> onScreen = field_.getScreenPosition();
    field_.focusGained(juce::Component::focusChangedByMouseClick);
    ASSERT_TRUE(field_.isFloating());
    EXPECT_EQ(field_.getParentComponent(), nullptr);
    EXPECT_EQ(field_.getScreenPosition(), onScreen);
    // "Grand hall" has ten characters, so 0 to 10 is the whole text.
    EXPECT_EQ(field_.getHighlightedRegion(), juce::Range<int>(0, 10));
    EXPECT_TRUE(closings_.seen.empty());
    field_.focusGained(juce::Component::focusChangedByMouseClick);  // already floating: stays
    EXPECT_EQ(field_.getScreenPosition(), onScreen);
    test::runPendingMessages();  // the posted command changes nothing
    EXPECT_TRUE(field_.isFloating());

    field_.focusLost(juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE(field_.isFloating());
    EXPECT_EQ(field_.getParentComponent(), dialog_.get());
    EXPECT_EQ(field_.getBounds(), juce::Rectangle<int>(20, 30, 150, 24));
    EXPECT_TRUE(field_.getHighlightedRegion().isEmpty());
    EXPECT_EQ(closings_.seen, std::vector<ModalTextEditor*>{&field_});
    field_.focusLost(juce::Component::focusChangedByMouseClick);  // at home: nothing more
    EXPECT_EQ(closings_.seen.size(), 1u);
    EXPECT_EQ(field_.getText(), "Grand hall");
}

TEST_F(ModalTextEditorTest, ParentThatDiedMeanwhileEndsNothing) {
    field_.focusGained(juce::Component::focusChangedByMouseClick);
    ASSERT_TRUE(field_.isFloating());
    dialog_->removeFromDesktop();
    // The floating field is a fixture member and not a child of the dialog at this point, so it
    // survives the dialog.
    dialog_.reset();
    field_.focusLost(juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE(field_.isFloating());
    EXPECT_EQ(field_.getParentComponent(), nullptr);
    EXPECT_EQ(closings_.seen, std::vector<ModalTextEditor*>{&field_});
}

}  // namespace
}  // namespace qndl
