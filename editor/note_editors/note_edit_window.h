// SPDX-License-Identifier: GPL-3.0-or-later
// The note edit window's frame (FineTuneComponent), which both kinds of
// note window share: the pair's navigation (previous, list menu with the
// modified marks, next, the mouse wheel), the randomize, smooth and
// rescale drag buttons and reset, close, help (its balloon registered as
// "fine_tune_help"), the detach strip, the two read-outs the graphs fill,
// ctrl+C and ctrl+V wherever the mouse is, and the layout's background
// stretched to the window. `create` builds the window a pair needs from
// "main" > "fine_tune"; the subclass holds the graph. Building a window
// stores the pair in the preference "note_edit".
// findActiveNoteEditWindow gives the active top-level window's note edit
// window: its content itself or a detached window's.
// Threads: message
// Failures: without a layout, or a layout without the pair's window,
// `create` returns null and nothing opens.
//     juce::Component* window = FineTuneComponent::create(pair, &editorLink);   // the caller owns it
#pragma once

#include "editor/note_edit_pairs.h"
#include "editor/note_editors/drag_amount_button.h"
#include "editor/ui_link.h"
#include "gui/xui_section.h"

#include <memory>

namespace qndl {

class DetachButton;

class FineTuneComponent : public XUISection,
                          public UILink,
                          public XUIButtonAsSliderListener,
                          public sigslot::HasSlots {
public:
    FineTuneComponent(UILink* parent, const XUIElement& section, const NoteEditParam& pair);
    ~FineTuneComponent() override;

    // The window for the pair, or null; the caller owns it.
    static juce::Component* create(const NoteEditParam& pair, UILink* parent);

    const NoteEditParam& pair() const { return param_; }
    // Whether the pair's per-note values differ (by more than 1e-4 on the
    // 0..1 scale) from the library preset of the current preset's bank
    // and name; never when the library holds none.
    static bool isModified(UILink& link, const NoteEditParam& pair);
    void refreshTitle();

    void themeChanged() override;
    void buttonClicked(juce::Button* button) override;
    virtual void copyToClipboard() = 0;
    virtual void pasteFromClipboard() = 0;

    bool keyPressed(const juce::KeyPress& key) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void resized() override;
    void paint(juce::Graphics& g) override;

    // The list menu and the help balloon (the buttons' actions).
    void showListMenu();
    void showHelp();

    XUIButton* prevButton() const { return prevButton_.get(); }
    XUIButton* listButton() const { return listButton_.get(); }
    XUIButton* nextButton() const { return nextButton_.get(); }
    XUIButtonAsSlider* randomizeButton() const { return randomizeButton_.get(); }
    XUIButtonAsSlider* smoothButton() const { return smoothButton_.get(); }
    XUIButtonAsSlider* rescaleButton() const { return rescaleButton_.get(); }
    XUIButton* resetButton() const { return resetButton_.get(); }
    XUIButton* closeButton() const { return closeButton_.get(); }
    XUIButton* helpButton() const { return helpButton_.get(); }
    juce::Label& xValueLabel() { return xValueLabel_; }
    juce::Label& yValueLabel() { return yValueLabel_; }
    const juce::Image& background() const { return background_; }

protected:
    // Shows the reset button while the preset is in the library, and the
    // title; the subclasses connect it to the preset tracker.
    void onPresetTrackerChanged();

    NoteEditParam param_;

private:
    void rebuildBackground();

    juce::Image background_;
    int closeRightOffset_ = 0, helpRightOffset_ = 0;
    std::unique_ptr<XUIButton> prevButton_, listButton_, nextButton_;
    std::unique_ptr<XUIButton> closeButton_, helpButton_;
    std::unique_ptr<XUIButtonAsSlider> randomizeButton_, smoothButton_;
    std::unique_ptr<XUIButton> resetButton_;
    std::unique_ptr<XUIButtonAsSlider> rescaleButton_;
    juce::Label xValueLabel_, yValueLabel_;
    std::unique_ptr<DetachButton> detachButton_;
};

// The note edit window of a top-level component: the component itself or
// a window's content; null when it is neither.
juce::Component* noteEditWindowOf(juce::Component* topLevel);
// The note edit window of the window that has the keyboard focus, else of
// the active top-level window; null when there is none.
juce::Component* findActiveNoteEditWindow();

}  // namespace qndl
