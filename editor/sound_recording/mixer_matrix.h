// SPDX-License-Identifier: GPL-3.0-or-later
// The matrix of five microphones (columns) by five outputs (rows)
// (MixerMatrix): 25 cells, cell number microphone x 5 + output, each showing
// its route's level and delay. A click selects a cell (ctrl adds to the
// selection), a drag selects the rectangle from the anchor cell, and after
// every mouse event the selected and pending cells go to the settings. The
// meters refresh on group 92.
// The gestures are methods taking (x, y, mouse-down x and y, modifiers), so
// they run without a display; JUCE's mouse calls only forward.
// Threads: message
// Failure: a missing "mixer_cell" or picture ends the process (the layout is
// linted); a route the record does not hold shows empty meters.
//     MixerMatrix matrix(&link, lower.findSection("mixer_matrix", false, false), &settings);
#pragma once

#include "editor/sound_recording/mixer_matrix_cell.h"
#include "editor/ui_link.h"
#include "gui/xui_section.h"

#include <memory>
#include <vector>

namespace qndl {

class MixerSettingsComponent;

class MixerMatrix : public XUISection, public UILink {
public:
    MixerMatrix(UILink* parent, const XUIElement& section, MixerSettingsComponent* settings);
    ~MixerMatrix() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paramsChanged(const ParamGroupMask& groups) override;

    void pressAt(int x, int y, const juce::ModifierKeys& modifiers);
    void dragTo(int x, int y, int downX, int downY);
    void releaseAt(int x, int y, int downX, int downY);

    MixerMatrixCell& cell(int number) { return *cells_[static_cast<std::size_t>(number)]; }
    // The first cell containing the point, or null.
    MixerMatrixCell* cellAt(int x, int y) const;
    void refreshMeters();

private:
    void handSelection(bool withPending);

    std::vector<std::unique_ptr<MixerMatrixCell>> cells_;
    MixerSettingsComponent* settings_;
};

}  // namespace qndl
