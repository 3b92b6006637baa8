// SPDX-License-Identifier: GPL-3.0-or-later
// The scrolling view of the bar graph (FTViewport): it owns the graph and
// writes the main value over it, beside the main line (below it near the
// top of the bar area, above it near the bottom, else on the side away
// from the first bar).
// Threads: message
//     auto* viewport = new FTViewport(pair);
//     viewport->setGraph(new FTBarGraph(&link, pair, width));   // owned
#pragma once

#include "bas/signals.h"
#include "editor/note_edit_pairs.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class FTBarGraph;

class FTViewport : public juce::Viewport, public sigslot::HasSlots {
public:
    explicit FTViewport(const NoteEditParam& pair);
    ~FTViewport() override;

    void setGraph(FTBarGraph* graph);
    FTBarGraph* graph() const { return graph_; }
    // Where the value tag goes: its row and whether it hangs below the line.
    bool tagBelowLine(int lineY) const;
    void paintOverChildren(juce::Graphics& g) override;

private:
    NoteEditParam pair_;
    FTBarGraph* graph_ = nullptr;  // the viewed component
};

}  // namespace qndl
