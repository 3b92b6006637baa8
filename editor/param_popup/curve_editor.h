// SPDX-License-Identifier: GPL-3.0-or-later
// The interactive editor of one curve (CurveEditor): the host's
// InterpolatedData of dimension 1, edited in place. It draws the curve as a
// line over a filled area, an image on every point and highlight bands over
// the hovered pixel column and row. A left click on empty space inserts a
// point on the curve at the column's centre; a point drags between its
// neighbours, snapped to pixel centres (shift: 0.1 px per mouse pixel,
// unsnapped until the release); Delete or the middle button removes the
// hovered point; alt drags the whole curve within the axes; the wheel moves
// a point within 12 px by 3 px. The host hears of each stored change once
// through its Handler (curveChanged; an alt drag at its release when it
// moved anything), gives the balloon's texts, shows the context menu (right
// button) and starts MIDI learn on a ctrl-click on a point. Without a
// handler the editor still edits and shows no balloon. Pixels of the
// component; points are hit within 12 px, the later of equal distances.
// A curve flagged with logarithmic keys keeps its keys in the axis's units
// and is drawn straight between its points on the logarithmic axis.
// Threads: message
// Failure: a curve of another dimension or broken grid axes are broken
// invariants and end the process.
//     CurveEditor editor(&curve, frequencyScale, gainScale);
//     editor.handler = this; editor.setBounds(area.expanded(8)); editor.setGridArea({8, 8, w, h});
#pragma once

#include "editor/param_popup/curve_grid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

class ControlPointBalloon;
class InterpolatedData;

class CurveEditor : public juce::Component, public CurveGrid {
public:
    class Handler {
    public:
        virtual ~Handler() = default;
        // The curve was edited: the host stores it.
        virtual void curveChanged() = 0;
        // The balloon's text of the point at that index ("%d %f %f").
        virtual juce::String pointText(int index, float key, float value);
        // A pop-up-menu click on the editor.
        virtual void showPopup(const juce::MouseEvent&) {}
        // A ctrl-click on a point.
        virtual void pointAction(int pointId) = 0;
    };

    CurveEditor(InterpolatedData* curve, const Param01Interpolator* xInterpolator,
                const Param01Interpolator* yInterpolator);
    ~CurveEditor() override;

    Handler* handler = nullptr;

    void setColours(juce::Colour line, juce::Colour fill, juce::Colour columnHighlight, juce::Colour rowHighlight,
                    juce::Colour hoverPoint, juce::Colour point);
    void resetInteraction();
    // Removes the point of that id (the last one leaves a constant curve of
    // its value); false when there is none. The handler is not told.
    bool deletePoint(int id);
    int getHoveredPointId() const { return hoveredPointId; }
    int getDraggedPointId() const { return draggedPointId; }
    int getHoveredColumn() const { return hoveredColumn; }
    int getHoveredRow() const { return hoveredRow; }
    void invalidatePaths();
    // The index of the point within 12 px, -1 for none.
    int findPointNear(float x, float y) const;
    // Rebuilds the line and fill paths now.
    void rebuildPaths();
    const juce::Path& getLinePath() const { return linePath; }
    ControlPointBalloon* getPointBalloon() const { return pointBalloon.get(); }

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

private:
    void updateHover(int x, int y);
    void dragPoint(const juce::MouseEvent& e);
    void moveWholeCurve(const juce::MouseEvent& e);
    void addCurveSegment(float a, float b, int depth);
    juce::Point<float> pixelOf(float key) const;
    void showPointBalloon(int index);
    void drawPointImages();
    void changed();

    juce::Colour lineColour = juce::Colours::tomato;
    juce::Colour fillColour = juce::Colours::white.withAlpha(0.3f);
    juce::Colour columnHighlightColour = juce::Colours::green.withAlpha(0.3f);
    juce::Colour rowHighlightColour = juce::Colours::green.withAlpha(0.3f);
    juce::Colour hoverPointColour = juce::Colours::tomato;
    juce::Colour pointColour = juce::Colours::white;
    InterpolatedData* curve;
    int hoveredPointId = -1;
    int draggedPointId = -1;
    int hoveredColumn = -1;
    int hoveredRow = -1;
    int lastMouseX = 0, lastMouseY = 0;
    bool dragChangedCurve = false;
    bool wholeCurveMoved = false;
    juce::Image pointImage{juce::Image::ARGB, 9, 9, true};
    juce::Image hoverPointImage{juce::Image::ARGB, 9, 9, true};
    bool pointImagesValid = false;
    juce::Path linePath;
    juce::Path fillPath;
    bool pathsDirty = true;
    std::unique_ptr<ControlPointBalloon> pointBalloon;
};

}  // namespace qndl
