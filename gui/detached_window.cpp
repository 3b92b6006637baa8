// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/detached_window.h"

#include "bas/notices.h"
#include "gui/look_and_feel.h"

namespace qndl {
namespace {

// Shows a panel it does not own and ties its own life to it. Any change among its children posts a
// check command; if the entry's panel is dead when that arrives, the window removes itself from
// the entry and deletes itself. Closing therefore only deletes the panel. Moves and resizes reach
// the entry only after restoreAndShow has finished.
inline constexpr const char* kAssertSource = "plugin/detachable_window_manager";
inline constexpr juce::uint32 kBackground = 0xffe0e0e0u;

}  // namespace

DetachedWindow::DetachedWindow(DetachableWindowManager::Entry* entry, DetachableWindowManager* manager)
    : juce::DocumentWindow(entry->content.get() != nullptr ? entry->content.get()->getName() : entry->name,
                           juce::Colour(kBackground), juce::DocumentWindow::closeButton, true),
      entry_(entry),
      manager_(manager) {
    setUsingNativeTitleBar(false);
    setTitleBarHeight(kTitleBarHeight);
    setAlwaysOnTop(true);
}

// The manager must still be alive here, since it is asked for the key listener.
DetachedWindow::~DetachedWindow() {
    if (attachButton_ != nullptr) attachButton_->removeListener(this);
    attachButton_.reset();
    if (auto* keys = manager_->getKeyListener()) removeKeyListener(keys);
    setContentNonOwned(nullptr, false);  // the panel is not the window's to delete
}

// Tests the point 10 pixels below the top middle and tries milder moves first. On an area of 1920
// x 1080 at (0, 0), a window 400 wide at (500, -50) only moves down, to (500, 0). At (-500, 100)
// its middle is off to the left, so it goes to (10, 0). One 4000 wide fails that test too, as 2010
// lies outside, and lands at (20, 20).
juce::Point<int> DetachedWindow::keepOnScreen(juce::Rectangle<int> bounds, juce::Rectangle<int> area) {
    const juce::Point<int> middle(bounds.getX() + bounds.getWidth() / 2, bounds.getY() + 10);
    if (area.contains(middle)) return bounds.getPosition();
    if (area.contains(juce::Point<int>(middle.x, area.getY() + 10))) return {bounds.getX(), area.getY()};
    const int x = area.getX() + bounds.getWidth() / 2 + 10;
    if (area.contains(juce::Point<int>(x, area.getY() + 10))) return {area.getX() + 10, area.getY()};
    return {area.getX() + 20, area.getY() + 20};
}

void DetachedWindow::restoreAndShow(bool withAttachButton) {
    juce::Component* panel = entry_->content.get();
    if (panel == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 42, 0);
    if (entry_->constrainer != nullptr) {
        setResizable(true, true);
        setConstrainer(entry_->constrainer);
    }
    if (withAttachButton && SnvLookAndFeel::hasInstance()) {
        attachButton_.reset(SnvLookAndFeel::getInstance()->createAttachButton());
        if (attachButton_ != nullptr) {
            attachButton_->addListener(this);
            // Names the Component version because a ResizableWindow discourages adding children
            // beside its content component.
            juce::Component::addAndMakeVisible(attachButton_.get());
        }
    }
    setContentComponentSize(panel->getWidth(), panel->getHeight());
    setContentNonOwned(panel, false);
    if (entry_->windowBounds.getX() != DetachableWindowManager::kUnset) {
        setBounds(entry_->windowBounds);
        const juce::Point<int> middle(getX() + getWidth() / 2, getY() + 10);
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(middle))
            setTopLeftPosition(keepOnScreen(getBounds(), display->userArea));
    }
    if (attachButton_ != nullptr) attachButton_->setTopLeftPosition(44 - attachButton_->getWidth(), 2);
    if (auto* keys = manager_->getKeyListener()) addKeyListener(keys);
    setVisible(true);
    // Set last, so that the sizing above cannot overwrite the stored bounds before they are read.
    shown_ = true;
}

void DetachedWindow::childrenChanged() {
    juce::DocumentWindow::childrenChanged();
    if (juce::Component* panel = entry_->content.get()) setName(panel->getName());
    // Also posted when the attach button is added or panels are swapped; the check then finds a
    // live panel and does nothing.
    postCommandMessage(kCheckCommand);
}

void DetachedWindow::resized() {
    juce::DocumentWindow::resized();
    if (!shown_) return;
    if (attachButton_ != nullptr) attachButton_->setTopLeftPosition(44 - attachButton_->getWidth(), 2);
    entry_->windowBounds = getBounds();
}

void DetachedWindow::moved() {
    juce::DocumentWindow::moved();
    if (shown_) entry_->windowBounds = getBounds();
}

void DetachedWindow::handleCommandMessage(int commandId) {
    juce::DocumentWindow::handleCommandMessage(commandId);
    if (commandId != kCheckCommand || entry_->content.get() != nullptr) return;
    // Cleared first, so the manager never sees a dead window. The entry stays marked as detached,
    // so a panel added again under its name opens in a new window.
    entry_->window = nullptr;
    delete this;
}

void DetachedWindow::closeButtonPressed() {
    // The window follows through the check message.
    delete entry_->content.get();
}

void DetachedWindow::buttonClicked(juce::Button* button) {
    if (button == attachButton_.get()) {
        // setAttached deletes this window, so no member may be touched after the call.
        if (juce::Component* panel = entry_->content.get()) manager_->setAttached(panel, true);
    }
}

}  // namespace qndl
