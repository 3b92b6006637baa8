// SPDX-License-Identifier: GPL-3.0-or-later
// The window of a detached panel (DetachedWindow): titled with the panel's
// name, light grey (0xffe0e0e0), a 20-pixel title bar with only a close
// button, always on top, optionally resizable and with an attach button at
// (44 - its width, 2). Once shown it writes its moves and resizes into its
// entry. Closing deletes the panel; a window whose panel died deletes
// itself once the message loop runs, never inside the deletion.
// Pixels, on the screen.
// Threads: message
// Failure: showing a window whose panel is gone ends the process.
//     auto* window = new DetachedWindow(entry, manager);
//     entry.window = window;
//     window->restoreAndShow(true);
#pragma once

#include "gui/detachable_window_manager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

class DetachedWindow : public juce::DocumentWindow, public juce::Button::Listener {
public:
    static constexpr int kCheckCommand = 0x984757;
    static constexpr int kTitleBarHeight = 20;

    DetachedWindow(DetachableWindowManager::Entry* entry, DetachableWindowManager* manager);
    ~DetachedWindow() override;

    // Shows the window with its panel, at the stored bounds brought back
    // onto a screen when they are set.
    void restoreAndShow(bool withAttachButton);
    juce::Button* getAttachButton() const { return attachButton_.get(); }
    bool isShown() const { return shown_; }
    // Where a window of this size at bounds goes so that the middle of its
    // title bar lies on the work area.
    static juce::Point<int> keepOnScreen(juce::Rectangle<int> bounds, juce::Rectangle<int> workArea);

    void childrenChanged() override;
    void resized() override;
    void moved() override;
    void handleCommandMessage(int commandId) override;
    void closeButtonPressed() override;
    void buttonClicked(juce::Button* button) override;

private:
    DetachableWindowManager::Entry* entry_;
    DetachableWindowManager* manager_;
    std::unique_ptr<juce::Button> attachButton_;
    bool shown_ = false;
};

}  // namespace qndl
