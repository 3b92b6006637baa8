// SPDX-License-Identifier: GPL-3.0-or-later
// The note edit window of the spectrum profile (SpectrumFineTuneComponent):
// the frame with the control-note selector and its partial chart, the
// draw-mode button (its menu of the twelve modes), the full-spectrum view
// switch (built hidden), and the frame's tools on the shown control note:
// randomize, smooth and rescale (a click with 0.02, a drag with its
// amount, from the values at the gesture's start) and reset, which gives
// the shown note the library preset's profile there and makes it a control
// note (enabled only while the preset is in the library).
// Threads: message
// Failures: a "chart_and_rail" that fills the whole window is a layout
// error (the layout check guards it).
//     auto* window = new SpectrumFineTuneComponent(&editorLink, fineTune.findSection("spectrum_profile", false, false), pair);
#pragma once

#include "editor/note_editors/note_edit_window.h"

#include <memory>

namespace qndl {

class FTProfileControlSelector;

class SpectrumFineTuneComponent : public FineTuneComponent {
public:
    SpectrumFineTuneComponent(UILink* parent, const XUIElement& section, const NoteEditParam& pair);
    ~SpectrumFineTuneComponent() override;

    FTProfileControlSelector& selector() const { return *selector_; }
    XUIButton* drawModeButton() const { return drawModeButton_.get(); }
    XUIButton* fullSpectrumButton() const { return fullSpectrumButton_.get(); }

    void buttonClicked(juce::Button* button) override;
    void copyToClipboard() override;
    void pasteFromClipboard() override;
    void dragStarted(XUIButtonAsSlider* slider, bool restartedForShift) override;
    void dragged(XUIButtonAsSlider* slider, float amount) override;
    void paramsChanged(const ParamGroupMask&) override {}
    void resized() override;

    void resetShownNote();

private:
    void refreshButtonTexts();
    void onTrackerChanged();

    std::unique_ptr<FTProfileControlSelector> selector_;
    juce::BorderSize<int> chartMargins_;
    std::unique_ptr<XUIButton> fullSpectrumButton_;
    std::unique_ptr<XUIButton> drawModeButton_;
};

}  // namespace qndl
