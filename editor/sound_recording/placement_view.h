// SPDX-License-Identifier: GPL-3.0-or-later
// One projection of the placement model (SR2DView, SR2DMarker): the
// top-down view (axis 0: x right, y up the screen), the front view (axis 1:
// x right, z up) or, as the base of the mini view, the whole floor. Its
// world is the engine's frame in metres, so a marker sits where the engine
// places that output. It lays out one marker per microphone, the head with
// its diameter and angle handles and the lid's free end, hit-tests them,
// and lets the mouse drag them: the model's copy changes during the drag
// and is committed on release. A right click posts the marker's parameter
// pop-up; a drag on the background scrolls through the scroll handler.
// The tooltip names the marker under the mouse and what dragging it does.
//
// The gestures are methods taking (x, y, modifiers), so they run without a
// display; JUCE's mouse calls only forward to them.
// Units: metres in the world, pixels on the screen; `scale` px per metre,
// (`originX`, `originY`) the world at the left column and bottom row.
// Threads: message
// Failure: coordinates are finite in a validated record; a front-view lid
// drag while the lid cannot open (angle 0) is ignored.
//
//     SR2DView top(&positions, &graphics, 0, false);
//     top.setBounds(section.getBounds());
//     top.pressAt(x, y, juce::ModifierKeys::leftButtonModifier);
#pragma once

#include "editor/sound_recording/mic_positions.h"
#include "editor/sound_recording/mic_positions_client.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qndl {

class GraphicalStuff;
class SmoothScrollHandler;
struct InstrumentPictures;

struct SR2DMarker {
    juce::Point<float> position;
    int listIndex = 0;
    float nearRadius = 30.0f;  // metres: the handle shows within scale x nearRadius px
    float hitRadius = 20.0f;   // pixels
    bool pressed = false;
    bool hovered = false;
    bool near = false;
    int grabOffsetX = 0;
    int grabOffsetY = 0;
};

class SR2DView : public juce::Component, public juce::TooltipClient, public SR2DPositionsClient {
public:
    SR2DView(SR2DPositions* positions, GraphicalStuff* graphics, int axis, bool isMini);
    ~SR2DView() override = default;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void positionsChanged() override;
    // The text of the marker under the last mouse position; none over the
    // background.
    juce::String getTooltip() override;
    juce::String tooltipFor(const SR2DMarker& marker) const;

    // The gestures (pixels of this view).
    void moveTo(int x, int y);
    void exitView();
    void pressAt(int x, int y, const juce::ModifierKeys& modifiers);
    void dragTo(int x, int y, const juce::ModifierKeys& modifiers);
    void releaseAt(int x, int y, const juce::ModifierKeys& modifiers);

    juce::Point<float> worldToPixel(const std::vector<float>& v) const;
    void pixelToWorld(std::vector<float>& v, juce::Point<float> p) const;
    juce::Point<float> lidEndPoint(float lidPosition) const;

    void paintInstrument(juce::Graphics& g);
    void paintHead(juce::Graphics& g);
    void paintHandles(juce::Graphics& g);
    void paintBoardOutline(juce::Graphics& g);

    // The marker under the point, or null (ties go to the first laid out).
    SR2DMarker* hitMarker(int x, int y);

    std::vector<SR2DMarker> micMarkers;
    SR2DMarker headMarker, diameterHandle, angleHandle, lidHandle, backgroundMarker;
    bool isMini;
    int axis;
    float originX = -1.3f;
    float originY = -2.5f;
    float scale = 50.0f;
    std::vector<SR2DMarker*> markers;
    int lastMouseX = -1000;
    int lastMouseY = -1000;
    SmoothScrollHandler* scrollHandler = nullptr;
    SR2DPositions* positions;
    GraphicalStuff* graphics;

protected:
    const InstrumentPictures& family() const;
    // The head circle's factor k and its value at a 10 cm head.
    void headFactors(float& k, float& k10) const;

private:
    void layoutMarkers();
    void nearTest();
    void postPopup(const SR2DMarker& marker);
    juce::Point<float> frontHinge() const;
};

}  // namespace qndl
