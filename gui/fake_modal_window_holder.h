// SPDX-License-Identifier: GPL-3.0-or-later
// The pseudo-modal window (FakeModalWindowHolder): covers a component with
// a snapshot of itself under a black veil that fades in over four ticks of
// the shared animation timer (to 0.5 when dark, else 0.3), and shows a
// content component on top, as a focus container with the keyboard focus.
// It owns itself and the content. The content closes it by hiding itself;
// a click on the veil closes it where allowed. Closing hides the holder at
// once and deletes it, with the content, on the message loop, so the code
// that hid the content may go on using it until it returns.
// Opacities 0..1; pixels of the covered component.
// Threads: message
//     auto* dialog = new SaveAsDialog;
//     auto* holder = new FakeModalWindowHolder(editor, dialog, false, true, true);
//     dialog->setCentreRelative(0.5f, 0.5f); registry.setComponent("save_as", holder);
#pragma once

#include "gui/animation_timer.h"
#include "gui/safe_component_ptr.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

class FakeModalWindowHolder : public juce::Component, public juce::ComponentListener, public AnimationTimer {
public:
    FakeModalWindowHolder(juce::Component* covered, juce::Component* content, bool closeOnClickOutside, bool dark,
                          bool grabFocus);
    ~FakeModalWindowHolder() override;

    // Hides the holder now and deletes it on the message loop; a second
    // call changes nothing.
    void close();
    bool isClosing() const { return closing_; }

    float getOpacity() const { return opacity_; }
    bool hasSnapshot() const { return snapshot_ != nullptr; }
    juce::Component* getContent() const { return contentWatch_.get(); }

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void componentVisibilityChanged(juce::Component& component) override;
    void animationTick() override;

private:
    std::unique_ptr<juce::Image> snapshot_;
    juce::Component* content_;  // owned while live
    SafeComponentPtr contentWatch_;
    bool closeOnClickOutside_;
    bool dark_;
    bool grabFocus_;
    float opacity_ = 0.0f;
    int ticks_ = 0;
    SafeComponentPtr previousFocus_;
    bool closing_ = false;
};

}  // namespace qndl
