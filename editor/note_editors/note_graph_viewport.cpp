// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/note_editors/note_graph_viewport.h"

#include "editor/note_editors/note_bar_graph.h"
#include "editor/note_editors/note_edit_drawing.h"
#include "params/table/param_descriptor.h"

namespace qndl {

// Shows the graph as its viewed component and paints the main value's tag over it. setGraph has to
// come before tagBelowLine, which reads the graph without a null test.
FTViewport::FTViewport(const NoteEditParam& pair) : juce::Viewport(juce::String()), pair_(pair) {}

FTViewport::~FTViewport() { disconnectAll(); }

void FTViewport::setGraph(FTBarGraph* graph) {
    graph_ = graph;
    setViewedComponent(graph, true);
}

bool FTViewport::tagBelowLine(int lineY) const {
    const juce::Rectangle<int> area = graph_->barArea;
    // With bars from row 10 to 210, lines above row 25 get the tag below, lines under row 195
    // above.
    if (lineY < area.getY() + 15) return true;
    if (lineY > area.getBottom() - 15) return false;
    return graph_->bars.empty() || graph_->bars.front().value >= graph_->globalValue;
}

void FTViewport::paintOverChildren(juce::Graphics& g) {
    if (graph_ == nullptr) return;
    const double value = pair_.mainRef.isEmpty() && graph_->valueDescriptor != nullptr
                             ? graph_->valueDescriptor->defaultValue
                             : graph_->globalValue;
    const int lineY = graph_->rowOf(static_cast<float>(value));
    // lineY counts from the graph's top: row 120 scrolled by 30 is drawn at 90.
    drawValueTag(g, 5, lineY - getViewPositionY(), tagBelowLine(lineY),
                 juce::String::fromUTF8(graph_->valueKey.valueToText(value, true).c_str()));
}

}  // namespace qndl
