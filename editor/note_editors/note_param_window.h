// SPDX-License-Identifier: GPL-3.0-or-later
// The note edit window of every pair but the spectrum profile
// (NoteParamFineTuneComponent): the frame with the bar graph in a
// horizontally scrolling view, the global slider of the pair's main value
// beside it (none without a main parameter; its tip level with the main
// line), the "draw_mode" button ("simple draw" or "Octave"), and the
// frame's tools on the graph: randomize, smooth, rescale (a click applies
// 0.02, a drag the drag's amount, always from the values at the press)
// and reset to the library preset's main value and curve (shown only
// while the preset is in the library; the control notes stay).
// Threads: message
// Failures: a draw mode other than the two is a broken invariant.
//     auto* window = new NoteParamFineTuneComponent(&editorLink, fineTune.findSection("note_param", false, false), pair);
#pragma once

#include "editor/note_editors/note_edit_window.h"

#include <memory>

namespace qndl {

class CustomSlider;
class FTBarGraph;
class FTViewport;

class NoteParamFineTuneComponent : public FineTuneComponent {
public:
    NoteParamFineTuneComponent(UILink* parent, const XUIElement& section, const NoteEditParam& pair);
    ~NoteParamFineTuneComponent() override;

    FTBarGraph* graph() const;
    FTViewport* viewport() const { return viewport_.get(); }
    CustomSlider* globalSlider() const { return globalSlider_.get(); }
    XUIButton* drawModeButton() const { return drawModeButton_.get(); }

    void buttonClicked(juce::Button* button) override;
    void copyToClipboard() override;
    void pasteFromClipboard() override;
    void dragStarted(XUIButtonAsSlider* slider, bool restartedForShift) override;
    void dragged(XUIButtonAsSlider* slider, float amount) override;
    void paramsChanged(const ParamGroupMask&) override {}
    void resized() override;

    void resetToLibraryCurve();
    void placeGlobalSlider();
    void centreGraph();

private:
    void layoutAreas();
    void refreshDrawModeText();

    std::unique_ptr<FTViewport> viewport_;
    juce::Rectangle<int> graphBounds_;
    std::unique_ptr<CustomSlider> globalSlider_;
    juce::Image knobImage_;
    juce::BorderSize<int> graphMargins_;
    std::unique_ptr<XUIButton> drawModeButton_;
};

}  // namespace qndl
