// SPDX-License-Identifier: GPL-3.0-or-later
// The per-note bar graph (FTBarGraph) of the note-parameter window: one
// bar per key of the instrument, each showing the key's value (the pair's
// main value times, or plus, the per-note curve at the key) as a bar from
// the main line; the note rail below it with the shared control notes;
// the sounding keys' glow. Drawing with the mouse (one note, or every
// note of the same name in "Octave" mode; shift a tenth as fast), the
// wheel, middle press and double-click on the rail (control notes), a
// handle's drag that bends the profile around its control note, a rail
// drag that moves one, and the context menu. Every edit of the bars is
// written back into the editor-side record as the pair's curve relative
// to the main value and group 105 is announced once (commitBars); every
// change of the control notes the same way (writeControlNotes). The
// graph keeps no truth of its own: it reads the record again on every
// announcement of groups 100 or 84.
// Threads: message
// Failures: a factor pair whose main value stays 0 after the commit's
// repair and a control-note move without a drag are broken invariants.
//     auto* graph = new FTBarGraph(&windowLink, pair, viewport.getWidth());
//     graph->barArea = {graph->barArea.getX(), 10, graph->barArea.getWidth(), 120};
#pragma once

#include "bas/signals.h"
#include "editor/note_edit_pairs.h"
#include "editor/note_editors/note_rail_layout.h"
#include "editor/ui_link.h"
#include "gui/animation_timer.h"
#include "gui/custom_slider.h"
#include "params/records/interpolated_data.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qndl {

struct ParamDescriptor;

class FTBarGraph : public juce::Component,
                   public UILink,
                   public CustomSliderListener,
                   public AnimationTimer,
                   public sigslot::HasSlots {
public:
    struct Bar {
        int index = 0;
        int x0 = 0, x1 = 0;
        bool playing = false;
        bool black = false;
        float glow = 0.0f;
        float key = 0.0f;
        float value = 0.0f;
        int octave = 0, pitchClass = 0;
        bool control = false;
        bool hovered = false;
    };
    enum DrawMode { kSimpleDraw = 1, kOctave = 2 };

    FTBarGraph(UILink* parent, const NoteEditParam& pair, int initialWidth);
    ~FTBarGraph() override;

    void rebuild();
    void commitBars();
    // Randomize (true) or smooth from the tool snapshot.
    void applyToolFromSnapshot(bool randomize, float amount);
    // Spreads the bars from the main line so that the farthest moves by
    // the amount (unit values), from the tool snapshot.
    void rescaleBars(float amount);
    // Starts a tool gesture: the snapshot of the curve, a new seed pool.
    void startToolGesture();
    void pasteFromClipboard();
    void copyToClipboard();
    void writeControlNotes();

    // 0..1 scale of the pair's point values.
    float unitOf(double value) const;
    double valueOf(double unit) const;
    int rowOf(float value) const;  // the bar area's row of a value
    int barAt(int x) const;        // index, -1 for none
    int nearestHandle(int x, int y) const;
    void updateHoverLabels(int x, int y);
    void updateHoveredHandle(int x, int y);
    void showContextMenu(int x, int y);

    void sliderValueChanged(CustomSlider* slider) override;
    void sliderDragStarted(CustomSlider* slider) override;
    void sliderDragEnded(CustomSlider* slider) override;
    void paramsChanged(const ParamGroupMask& groups) override;
    void animationTick() override;

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    NoteEditParam pair;
    InterpolatedData workingCurve, cachedCurve, toolSnapshot;
    double globalValue = 0.0;
    double cachedGlobalValue = -1.0;
    std::vector<float> controlNoteKeys;
    std::vector<int> randomSeeds;
    // The key whose scale and texts the bars use: the main parameter's,
    // which holds the same kind of value as a bar, else the curve point's.
    ParamRef valueKey;
    const ParamDescriptor* keyDescriptor = nullptr;
    const ParamDescriptor* valueDescriptor = nullptr;
    juce::Rectangle<int> barArea, railArea;
    std::vector<Bar> bars;
    RailLayout layout;
    int targetWidth = 0;
    int drawMode = kSimpleDraw;
    CustomSlider* globalSlider = nullptr;  // the window's
    juce::Label* noteLabel = nullptr;      // the window's
    juce::Label* valueLabel = nullptr;
    sigslot::Signal0 layoutChanged;
    sigslot::Signal0 areaChanged;
    // Rebuilds that recomputed the bars (for tests of the unchanged path).
    int barRecomputations = 0;

    // The gesture state.
    int lastMouseX = -1000, lastMouseY = -1000;
    float dragDY = 0.0f;
    bool drawing = false;
    int dragOrigin = -1, dragTarget = -1;
    bool dragDeforms = false;
    InterpolatedData dragSnapshot;
    bool controlNotesMoved = false;

private:
    double absoluteValue(const InterpolatedData& curve, float key) const;
    void recomputeBars(const InterpolatedData& curve);
    void resetGesture();
    void drawStroke(const juce::MouseEvent& e);
    void applyControlNoteMove(int target);
    void moveTargetFor(const juce::MouseEvent& e);
    void writeMainValue(double value);
    void toggleControlNoteOnRail(const juce::MouseEvent& e);

    bool sliderGesture_ = false;
};

}  // namespace qndl
