// SPDX-License-Identifier: GPL-3.0-or-later
// The notification panel: shown notifications stacked in the editor, or
// printed while no editor is open; a click dismisses them all.
#include "editor/notification_panel.h"
#include "tests/support/manual_clock.h"

#include <gtest/gtest.h>

#include <string>

namespace qndl {
namespace {

// Drives a notification backend and its panel together on a clock the tests move by hand: entries
// are posted, update() shows or expires them, and the panel's items, bounds and stderr output are
// then checked. The members are built from top to bottom, so JUCE and the clock are ready before
// the backend exists and outlast it.
class NotificationPanelTest : public ::testing::Test {
protected:
    juce::ScopedJuceInitialiser_GUI juce_;
    test::ManualClock clock;
    JuceNotificationBackend backend;
    // Bound from the backend, so it has to stay declared after it.
    JuceNotificationComponent& panel = *backend.panel();
};

TEST_F(NotificationPanelTest, WithoutAnEditorNotificationsArePrintedAndKeptForTheEditor) {
    EXPECT_FALSE(panel.isVisible());  // laid out while empty
    ASSERT_TRUE(backend.post(Notification{0, 5, "The preset Warm could not be loaded", -1}));
    // Capture starts after the post, so the expected line is what update() printed.
    testing::internal::CaptureStderr();
    backend.update();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "The preset Warm could not be loaded\n");
    ASSERT_EQ(panel.itemCount(), 1u);

    juce::Component editor;
    editor.setSize(800, 600);
    // Adding the panel this way does not make it visible, so the check below shows that
    // layoutPanel() did.
    editor.addChildComponent(panel);
    panel.layoutPanel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.getWidth(), JuceNotificationComponent::kWidth);
    EXPECT_EQ(panel.getBounds().getCentre(), editor.getLocalBounds().getCentre());

    ASSERT_TRUE(backend.post(Notification{0, 5, "Copied Bells.snv into the add-ons folder", -1}));
    testing::internal::CaptureStderr();
    backend.update();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // shown in the editor only
    ASSERT_EQ(panel.itemCount(), 2u);
    const auto& first = panel.item(0);
    const auto& second = panel.item(1);
    EXPECT_EQ(first.getPosition(), juce::Point<int>(2, 2));
    EXPECT_EQ(second.getY(), first.getBottom() + 2);
    EXPECT_EQ(first.getWidth(), JuceNotificationItemComponent::kWidth);
    EXPECT_GT(first.getHeight(), 20);
    EXPECT_EQ(panel.getHeight(), second.getBottom() + 10);
    // The editor is a local and goes before the fixture's panel, so the panel is taken out of it
    // first.
    editor.removeChildComponent(&panel);
}

TEST_F(NotificationPanelTest, ExpiredItemsLeaveAndTheLastTakesThePanelWithIt) {
    testing::internal::CaptureStderr();
    ASSERT_TRUE(backend.post(Notification{3, 5, "short", -1}));
    ASSERT_TRUE(backend.post(Notification{6, 5, "longer", -1}));
    backend.update();
    // 4 s is past the first entry's 3 s but short of the second's 6 s, so only id 1 leaves. The
    // later step to 7 s ends the other.
    clock.advanceSeconds(4);
    backend.update();
    ASSERT_EQ(panel.itemCount(), 1u);
    EXPECT_EQ(panel.item(0).id(), 2);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.item(0).getY(), 2);  // laid out again
    clock.advanceSeconds(3);
    backend.update();
    EXPECT_EQ(panel.itemCount(), 0u);
    EXPECT_FALSE(panel.isVisible());
    testing::internal::GetCapturedStderr();
}

TEST_F(NotificationPanelTest, AClickDismissesEveryShownNotification) {
    testing::internal::CaptureStderr();
    for (const char* text : {"one", "two", "three"}) ASSERT_TRUE(backend.post(Notification{0, 0, text, -1}));
    backend.update();
    ASSERT_EQ(panel.itemCount(), 3u);
    panel.dismissAll();  // what a mouse press on the panel does
    EXPECT_EQ(panel.itemCount(), 0u);
    EXPECT_FALSE(panel.isVisible());
    for (const auto& e : backend.entries()) EXPECT_EQ(e.state, NotificationBackend::kDismissed);
    // The clock has not moved since the first post: a guard of 0 s counts as passed at once.
    ASSERT_TRUE(backend.post(Notification{0, 0, "one", -1}));  // dismissed and past its guard: again
    testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace qndl
