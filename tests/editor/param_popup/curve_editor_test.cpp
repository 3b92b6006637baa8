// SPDX-License-Identifier: GPL-3.0-or-later
// The curve editor's gestures on a 101 x 51 grid over linear 0..1 axes
// (column i shows i / 100, row j shows 1 - j / 50): clicks, insertion,
// drags with their limits and snapping, the fine and whole-curve drags,
// the wheel, deletion, the hit test, the bands and the path's size.
#include "editor/param_popup/control_point_balloon.h"
#include "editor/param_popup/curve_editor.h"
#include "params/records/interpolated_data.h"
#include "params/table/param_interpolators.h"
#include "tests/editor/main_window/widget_rig.h"

#include <gtest/gtest.h>

#include <memory>

namespace qndl {
namespace {

using juce::ModifierKeys;

class RecordingHandler : public CurveEditor::Handler {
public:
    void curveChanged() override { ++changes; }
    void pointAction(int id) override { actions.push_back(id); }
    void showPopup(const juce::MouseEvent&) override { ++popups; }
    int changes = 0, popups = 0;
    std::vector<int> actions;
};

class CurveEditorTest : public ::testing::Test {
protected:
    CurveEditorTest() {
        curve.setFloatPoints({0.2f, 0.8f}, {0.3f, 0.6f});
        editor = std::make_unique<CurveEditor>(&curve, unit.get(), unit.get());
        editor->setBounds(0, 0, 101, 51);
        editor->handler = &handler;
    }
    static float px(float key) { return key * 100.0f + 0.5f; }
    static float py(float value) { return (1.0f - value) * 50.0f + 0.5f; }
    juce::MouseEvent at(float x, float y, ModifierKeys mods = ModifierKeys(ModifierKeys::leftButtonModifier)) {
        return test::mouseAt(*editor, {x, y}, mods);
    }
    void press(float x, float y, ModifierKeys mods = ModifierKeys(ModifierKeys::leftButtonModifier)) {
        editor->mouseDown(at(x, y, mods));
    }
    void dragTo(float x, float y, ModifierKeys mods = ModifierKeys(ModifierKeys::leftButtonModifier)) {
        editor->mouseDrag(at(x, y, mods));
    }
    void release(float x, float y) { editor->mouseUp(at(x, y)); }

    std::unique_ptr<Param01Interpolator> unit = ParamPowInterpolator::createLinear(0.0, 1.0);
    InterpolatedData curve;
    RecordingHandler handler;
    std::unique_ptr<CurveEditor> editor;
};

TEST_F(CurveEditorTest, ClicksOnPointsAndOnEmptySpace) {
    const InterpolatedData before = curve;
    press(px(0.2f), py(0.3f));
    release(px(0.2f), py(0.3f));
    EXPECT_EQ(curve, before);
    EXPECT_EQ(handler.changes, 0);

    // Empty space: a point on the curve at the column's centre key; the
    // release snaps it and tells the host once.
    press(50.2f, 2.0f);
    ASSERT_EQ(curve.pointCount(), 3u);
    EXPECT_FLOAT_EQ(curve.keyAt(1), 0.5f);
    EXPECT_NEAR(curve.valueAt(1), before.evaluate(0.5f), 1e-6f);
    release(50.2f, 2.0f);
    EXPECT_EQ(handler.changes, 1);
    EXPECT_FLOAT_EQ(curve.valueAt(1), editor->snapY(curve.valueAt(1)));
    EXPECT_EQ(editor->getDraggedPointId(), -1);
}

TEST_F(CurveEditorTest, DragsKeepBetweenNeighboursAndSnap) {
    // Neighbours in adjacent columns: the middle point stays between them.
    curve.setFloatPoints({0.49f, 0.5f, 0.51f}, {0.5f, 0.2f, 0.5f});
    editor->invalidatePaths();
    press(px(0.5f), py(0.2f));
    dragTo(px(0.5f) + 30.0f, py(0.2f));
    EXPECT_FLOAT_EQ(curve.keyAt(1), 0.5f);
    release(px(0.5f) + 30.0f, py(0.2f));

    // Fine drag: 0.1 px per mouse pixel, unsnapped; the release snaps.
    curve.setFloatPoints({0.2f, 0.8f}, {0.3f, 0.6f});
    const ModifierKeys shift(ModifierKeys::leftButtonModifier | ModifierKeys::shiftModifier);
    press(px(0.2f), py(0.3f), shift);
    dragTo(px(0.2f) + 4.0f, py(0.3f), shift);
    EXPECT_NEAR(curve.keyAt(0), 0.2f + 0.004f, 1e-5f);
    release(px(0.2f) + 4.0f, py(0.3f));
    EXPECT_FLOAT_EQ(curve.keyAt(0), 0.2f);
    EXPECT_EQ(handler.changes, 2);
}

TEST_F(CurveEditorTest, AltDragsTheWholeCurveWithinTheAxes) {
    const ModifierKeys alt(ModifierKeys::leftButtonModifier | ModifierKeys::altModifier);
    press(50.0f, 25.0f, alt);
    dragTo(10.0f, 25.0f, alt);  // the left point stops at the first column's centre
    EXPECT_FLOAT_EQ(curve.keyAt(0), 0.0f);
    EXPECT_NEAR(curve.keyAt(1), 0.6f, 1e-5f);
    EXPECT_EQ(handler.changes, 0);
    release(10.0f, 25.0f);
    EXPECT_EQ(handler.changes, 1);  // stored once, at the release

    curve.setConstant(0.5f);
    press(50.0f, 25.0f, alt);
    dragTo(50.0f, -500.0f, alt);
    EXPECT_FLOAT_EQ(curve.getConstantValue(), 1.0f);
    dragTo(50.0f, 900.0f, alt);
    EXPECT_FLOAT_EQ(curve.getConstantValue(), 0.0f);
    release(50.0f, 900.0f);
    EXPECT_EQ(handler.changes, 2);
}

TEST_F(CurveEditorTest, WheelDeleteAndHitTest) {
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 1.0f;
    editor->mouseWheelMove(at(90.0f, 5.0f), wheel);  // no point within 12 px
    EXPECT_EQ(handler.changes, 0);
    editor->mouseWheelMove(at(px(0.2f) + 5.0f, py(0.3f)), wheel);
    EXPECT_NEAR(curve.valueAt(0), 0.3f - 3.0f / 50.0f, 1e-5f);
    EXPECT_EQ(handler.changes, 1);

    editor->mouseMove(at(90.0f, 5.0f));
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(curve.pointCount(), 2u);
    editor->mouseMove(at(px(0.8f), py(0.6f)));
    editor->mouseDown(at(px(0.8f), py(0.6f), ModifierKeys(ModifierKeys::middleButtonModifier)));
    EXPECT_EQ(curve.pointCount(), 1u);
    EXPECT_EQ(handler.changes, 2);

    // Equal distances: the later point wins; ctrl-click asks for MIDI learn.
    curve.setFloatPoints({0.375f, 0.4375f}, {0.5f, 0.5f});
    EXPECT_EQ(editor->findPointNear(41.125f, py(0.5f)), 1);
    press(px(0.375f) - 3.0f, py(0.5f), ModifierKeys(ModifierKeys::leftButtonModifier | ModifierKeys::ctrlModifier));
    EXPECT_EQ(handler.actions, (std::vector<int>{curve.idAt(0)}));
    press(5.0f, 5.0f, ModifierKeys(ModifierKeys::leftButtonModifier | ModifierKeys::ctrlModifier));
    EXPECT_EQ(handler.actions.size(), 1u);
    press(5.0f, 5.0f, ModifierKeys(ModifierKeys::rightButtonModifier));
    EXPECT_EQ(handler.popups, 1);
}

TEST_F(CurveEditorTest, WithoutHandlerAndDrawing) {
    editor->handler = nullptr;
    press(30.0f, 10.0f);
    dragTo(35.0f, 12.0f);
    EXPECT_EQ(curve.pointCount(), 3u);
    EXPECT_EQ(editor->getPointBalloon(), nullptr);
    release(35.0f, 12.0f);

    // A transparent band draws nothing under the hover.
    editor->setColours(juce::Colours::red, juce::Colours::transparentBlack, juce::Colours::transparentBlack,
                       juce::Colours::transparentBlack, juce::Colours::red, juce::Colours::white);
    editor->mouseMove(at(70.0f, 45.0f));
    juce::Image image(juce::Image::ARGB, 101, 51, true);
    {
        juce::Graphics g(image);
        editor->paint(g);
    }
    EXPECT_TRUE(image.getPixelAt(70, 2).isTransparent());

    // A steep curve on a wide axis: at most 256 lines a segment.
    curve.setFloatPoints({0.0f, 1.0f}, {0.0f, 1.0f});
    editor->setBounds(0, 0, 2000, 2000);
    editor->rebuildPaths();
    int lines = 0;
    for (juce::Path::Iterator it(editor->getLinePath()); it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo) ++lines;
    EXPECT_LE(lines, 3 * 256);
    EXPECT_GE(lines, 3);
}

}  // namespace
}  // namespace qndl
