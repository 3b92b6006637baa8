// SPDX-License-Identifier: GPL-3.0-or-later
// The per-note bar graph as the note window shows it: the model (control
// marks, commit, main value, global slider, paste and copy, unchanged
// rebuilds) and the editing by mouse, wheel and menu.
#include "gui/clipboard_access.h"
#include "params/table/param_descriptor.h"
#include "params/table/param_interpolators.h"
#include "tests/editor/note_editors/note_window_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qndl {
namespace {

using test::barOf;
using test::centreOf;

// Drives a note window's bar graph without a screen: a test opens a window through the rig, feeds
// the graph synthetic mouse, wheel, menu or clipboard input, and reads the result back from the
// bars, the stored curve, the main value, the control notes or the log of host calls. For pairs
// with a main value the stored curve holds factors, so a bar shows main value times factor.
// Expectations are mostly stated in units, the position on the value scale from 0 at the bottom to
// 1 at the top. The paint tests further down derive from the same fixture and look at pixels of a
// snapshot.
class NoteBarGraphTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests may use window and graph
    // without checking them again. Pair 27 starts with a main value of 0.125 and a flat factor of
    // 1, which is where the 0.125 in the expectations comes from.
    void SetUp() override {
        window = notes.open(test::NoteWindowWorld::pairOf(27));
        ASSERT_NE(window, nullptr);
        graph = window->graph();
        ASSERT_EQ(graph->bars.size(), 88u);
    }
    // Collects keys in bar order, so comparing with an ascending list checks the order of the bars
    // as well as the marks.
    std::vector<float> marked() const {
        std::vector<float> keys;
        for (const FTBarGraph::Bar& bar : graph->bars)
            if (bar.control) keys.push_back(bar.key);
        return keys;
    }
    // Looks the bar up again at each call, so it reads the value current after the last edit.
    float unit(float note) { return graph->unitOf(barOf(*graph, note).value); }
    // The inverse of reading a unit off the graph: 0 gives the bottom edge and 1 the top, since
    // rows grow downwards. Rounding to a whole pixel can shift the unit by half a row, hence the
    // wide tolerances where a test presses at this row.
    int rowForUnit(float u) const {
        return graph->barArea.getBottom() - static_cast<int>(std::lround(u * graph->barArea.getHeight()));
    }
    // Coordinates are relative to the graph. A drag passes the position of its press as down,
    // because the graph may measure movement from there; presses, releases and moves leave it out.
    juce::MouseEvent at(int x, int y, int mods = juce::ModifierKeys::leftButtonModifier,
                        std::optional<juce::Point<float>> down = std::nullopt) {
        return test::mouseAt(*graph, {static_cast<float>(x), static_cast<float>(y)}, juce::ModifierKeys(mods), down);
    }
    // Gives the same text form that copy writes into its list, so tests can build paste input and
    // check copied items with it.
    juce::String text(double value) const {
        return juce::String::fromUTF8(graph->valueKey.valueToText(value, false).c_str());
    }

    test::NoteWindowWorld notes;
    // Tests read and write its text directly, and the graph's copy and paste work on that same
    // text.
    MemoryClipboard clipboard;
    NoteParamFineTuneComponent* window = nullptr;
    FTBarGraph* graph = nullptr;
};

TEST_F(NoteBarGraphTest, ControlNotesMarkTheNearestBarsFromAnAscendingCopy) {
    struct Case {
        std::vector<float> notes, marked;
    };
    // The cases cover the rounding and the range: 60.5 lies between two bars and goes to the lower
    // one, 60.6 goes to 61, and 200 lands on the highest bar, 108. Notes given as 84, 36 still
    // come out ascending.
    for (const Case& c : std::vector<Case>{{{36, 60, 84}, {36, 60, 84}},
                                           {{60.5f}, {60}},
                                           {{60.6f}, {61}},
                                           {{200}, {108}},
                                           {{84, 36}, {36, 84}},
                                           {{}, {}}}) {
        notes.setControlNotes(c.notes);
        EXPECT_EQ(marked(), c.marked) << c.notes.size();
    }
    // A rebuild with nothing changed must not recompute the bars, which the counter makes visible.
    const int recomputed = graph->barRecomputations;
    graph->rebuild();
    EXPECT_EQ(graph->barRecomputations, recomputed);
}

TEST_F(NoteBarGraphTest, CommitStoresTheBarsRelativeToTheMainValue) {
    // With the main value at 0.125, a bar at 0.25 is stored as 0.25 / 0.125 = 2, while the
    // untouched neighbour is stored as 0.125 / 0.125 = 1. Reading the bar after the commit gives
    // 0.125 * 2 = 0.25 again.
    barOf(*graph, 60).value = 0.25f;
    graph->commitBars();
    const InterpolatedData stored = notes.curve(test::kStrikeCurve);
    ASSERT_EQ(stored.keys.size(), 88u);
    EXPECT_FLOAT_EQ(stored.evaluate(60.0f), 2.0f);
    EXPECT_FLOAT_EQ(stored.evaluate(61.0f), 1.0f);
    EXPECT_FLOAT_EQ(barOf(*graph, 60).value, 0.25f);
}

TEST_F(NoteBarGraphTest, AFactorPairAtZeroMovesItsMainOffZeroAndItsSliderRefusesZero) {
    const ParamRef width(13), widthCurve(14);
    // With the main value at 0 every product is 0, so no factor could express a bar above zero.
    // The commit therefore has to give the main value a tiny amount first.
    notes.setMain(width, 0.0f);
    notes.setCurve(widthCurve, 1.0f);
    NoteParamFineTuneComponent* unison = notes.open(test::NoteWindowWorld::pairOf(13));
    ASSERT_NE(unison, nullptr);
    FTBarGraph& bars = *unison->graph();
    ASSERT_EQ(bars.globalValue, 0.0);
    bars.commitBars();
    // The value at 1e-7 of this scale is still 0: the first power of ten
    // above it that is not.
    double bottom = 0.0;
    // The loop body runs at least once because bottom starts at 0. It tries units 1e-7, 1e-6 and
    // so on, and stops at the first whose value exceeds 1e-12, which is the value the commit is
    // expected to choose.
    for (double unit = 1e-7; bottom <= 1e-12; unit *= 10.0) bottom = bars.valueOf(unit);
    EXPECT_LT(bottom, 1e-3);
    EXPECT_NEAR(notes.value(width), bottom, 1e-9);
    // The main value has moved, yet the bars must still look like zero.
    EXPECT_NEAR(bars.bars[0].value, 0.0, 1e-6);
    EXPECT_NE(std::find(notes.hostCalls().begin(), notes.hostCalls().end(), "value 13"), notes.hostCalls().end());
    notes.setMain(width, 1.0f);
    // Starting from 1, a slider position whose value is 0 is refused outright, so the main value
    // stays at 1 and is not replaced by the small value used by the commit.
    unison->globalSlider()->setValue(0.0, true);
    EXPECT_FLOAT_EQ(static_cast<float>(notes.value(width)), 1.0f);
}

TEST_F(NoteBarGraphTest, APairWithoutMainHasNoSliderAndWritesNoMain) {
    NoteParamFineTuneComponent* detune = notes.open(test::NoteWindowWorld::pairOf(11));
    ASSERT_NE(detune, nullptr);
    EXPECT_EQ(detune->globalSlider(), nullptr);
    FTBarGraph& bars = *detune->graph();
    EXPECT_EQ(bars.globalValue, 0.0);
    // Drops the calls made so far, so that the check at the end sees just those of the commit.
    notes.hostCalls().clear();
    // Without a main value to divide by, the curve holds the bar value itself: 3 is stored as 3.
    bars.bars[5].value = 3.0f;
    bars.commitBars();
    EXPECT_FLOAT_EQ(notes.curve(test::kDetuneCurve).evaluate(bars.bars[5].key), 3.0f);
    EXPECT_TRUE(notes.hostCalls().empty());
}

TEST_F(NoteBarGraphTest, GlobalSliderKeepsTheBarsWhereTheyAre) {
    CustomSlider* slider = window->globalSlider();
    ASSERT_NE(slider, nullptr);
    const InterpolatedData before = notes.curve(test::kStrikeCurve);
    const double u = slider->getValue();
    // A move of half of 1e-4 is too small to count as a change. The curve is compared for exact
    // equality, so a commit that merely rewrote it with rounding noise would fail here.
    slider->setValue(u + 0.5e-4, true);
    EXPECT_EQ(notes.curve(test::kStrikeCurve), before);
    EXPECT_FLOAT_EQ(static_cast<float>(notes.value(test::kStrikePoint)), 0.125f);
    // A real move changes the main value, and the curve is rescaled by old over new to hold the
    // bars still. If the main value went from 0.125 to 0.25, the factors would go from 1 to 0.5.
    slider->setValue(u + 0.1, true);
    const double moved = notes.value(test::kStrikePoint);
    EXPECT_GT(moved, 0.125);
    for (const FTBarGraph::Bar& bar : graph->bars) EXPECT_NEAR(bar.value, 0.125f, 1e-5f);
    EXPECT_NEAR(notes.curve(test::kStrikeCurve).evaluate(60.0f), 0.125 / moved, 1e-5);
}

TEST_F(NoteBarGraphTest, ASliderDragTellsTheHostOneGesture) {
    CustomSlider* slider = window->globalSlider();
    ASSERT_NE(slider, nullptr);
    notes.hostCalls().clear();
    // The drag callbacks are called by hand around the value changes, because setting the value
    // alone has no start or end. Both changes must fall inside one begin and end pair.
    graph->sliderDragStarted(slider);
    slider->setValue(slider->getValue() + 0.05, true);
    slider->setValue(slider->getValue() + 0.05, true);
    graph->sliderDragEnded(slider);
    EXPECT_EQ(notes.hostCalls(), (std::vector<std::string>{"begin 27", "value 27", "value 27", "end 27"}));
}

TEST_F(NoteBarGraphTest, PasteTakesTheBracketedListOrNothing) {
    // Values as their texts give them back.
    const auto rounded = [&](double unit) {
        double v = 0.0;
        EXPECT_TRUE(graph->valueKey.textToValue(text(graph->valueOf(unit)).toStdString(), &v));
        return v;
    };
    const double a = rounded(0.3), b = rounded(0.6);
    const double top = graph->valueDescriptor->first->maximum();
    struct Case {
        juce::String text;
        bool changes;
        double first, second;
    };
    juce::String many = "[";
    // Builds 100 items for 88 bars; the surplus must be ignored and not make the list invalid.
    for (int i = 0; i < 100; ++i) many << (i > 0 ? ", " : "") << text(b);
    many << "]";
    // Brackets are optional, and text before or after them is skipped. One unreadable item or an
    // empty list rejects the whole paste. A number beyond the range is limited to the maximum, and
    // a list shorter than the graph leaves the remaining bars alone, so after the single item the
    // second bar is still 0.125.
    for (const Case& c : std::vector<Case>{{"[" + text(a) + ", " + text(b) + "]", true, a, b},
                                           {text(a) + ", " + text(b), true, a, b},
                                           {"Strike Point = [" + text(b) + ", " + text(a) + "] copied", true, b, a},
                                           {"[" + text(a) + ", x]", false, 0, 0},
                                           {"[]", false, 0, 0},
                                           {many, true, b, b},
                                           {"[1e9]", true, top, 0.125}}) {
        // Starts each case from a flat curve without keys. A curve that still has no keys
        // afterwards shows that a rejected paste committed nothing, not even equal values.
        notes.setCurve(test::kStrikeCurve, 1.0f);
        clipboard.text = c.text;
        graph->pasteFromClipboard();
        const float first = graph->bars[0].value, second = graph->bars[1].value;
        if (!c.changes) {
            EXPECT_FLOAT_EQ(first, 0.125f) << c.text;
            EXPECT_EQ(notes.curve(test::kStrikeCurve).keys.size(), 0u) << c.text;
            continue;
        }
        EXPECT_NEAR(first, c.first, 1e-3) << c.text;
        EXPECT_NEAR(second, c.second, 1e-3) << c.text;
        // Only the 100-item list is long enough to reach the bar at index 50.
        EXPECT_NEAR(graph->bars[50].value, c.text == many ? b : 0.125, 1e-3) << c.text;
    }
}

TEST_F(NoteBarGraphTest, CopyGivesTheNameAndEveryBarInKeyOrder) {
    // The value is set on the bar without a commit, so the copied list must come from the bars as
    // shown and not from the stored curve. Key 21 is the lowest bar and thus the first item.
    barOf(*graph, 21).value = 0.5f;
    graph->copyToClipboard();
    const juce::String copied = clipboard.text;
    ASSERT_TRUE(copied.startsWith("Strike Point = [")) << copied;
    ASSERT_TRUE(copied.endsWith("]"));
    juce::StringArray items;
    items.addTokens(copied.fromFirstOccurrenceOf("[", false, false).upToLastOccurrenceOf("]", false, false), ",", "");
    ASSERT_EQ(items.size(), 88);
    EXPECT_EQ(items[0].trim(), text(0.5));
    EXPECT_EQ(items[1].trim(), text(0.125));
}

TEST_F(NoteBarGraphTest, RightOrCtrlPressOpensTheMenuAndMiddlePressToggles) {
    notes.setControlNotes({36, 60, 84});
    const FTBarGraph::Bar& c4 = barOf(*graph, 60);
    graph->mouseDown(at(centreOf(c4), 40, juce::ModifierKeys::rightButtonModifier));
    // The position left of the graph hits no bar, so this second menu lacks the entry that toggles
    // a control note and begins with the one that clears them all.
    graph->mouseDown(at(-40, 40, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    ASSERT_EQ(notes.world.boxes.menus.size(), 2u);
    const std::vector<std::string> withBar = notes.world.boxes.menus[0].texts();
    ASSERT_EQ(withBar.size(), 5u);
    EXPECT_EQ(withBar[0], "Remove this control note");
    EXPECT_EQ(withBar[1], "Clear all control notes");
    EXPECT_EQ(withBar[2], "Copy (" + juce::KeyPress('c', juce::ModifierKeys::commandModifier, 0).getTextDescription().toStdString() + ")");
    EXPECT_EQ(withBar[4], "Set all notes to " + graph->valueKey.valueToText(0.125, true));
    // The ids do not follow the order on screen: 3 clears the control notes and 1, shown last,
    // sets all notes to the main value. Another test answers the menu with these two ids.
    EXPECT_EQ(notes.world.boxes.menus[1].ids(), (std::vector<int>{3, 4, 5, 1}));
    graph->mouseDown(at(centreOf(barOf(*graph, 50)), 40, juce::ModifierKeys::middleButtonModifier));
    EXPECT_EQ(notes.controlNotes(), (std::vector<float>{36, 50, 60, 84}));
    graph->mouseDown(at(centreOf(barOf(*graph, 60)), 40, juce::ModifierKeys::middleButtonModifier));
    EXPECT_EQ(notes.controlNotes(), (std::vector<float>{36, 50, 84}));
}

TEST_F(NoteBarGraphTest, AFastStrokeSetsEveryBarOnTheLine) {
    // With no control notes there is no handle for the press to catch, so the press draws on the
    // bars.
    notes.setControlNotes({});
    const int top = rowForUnit(0.8f), bottom = rowForUnit(0.2f);
    const int x0 = centreOf(barOf(*graph, 40)), x1 = centreOf(barOf(*graph, 70));
    graph->mouseDown(at(x0, top));
    // One drag event jumps across thirty bars, as a fast mouse does. The graph has to fill in the
    // bars between the two positions itself.
    graph->mouseDrag(at(x1, bottom, juce::ModifierKeys::leftButtonModifier, juce::Point<float>(x0, top)));
    graph->mouseUp(at(x1, bottom, 0));
    EXPECT_NEAR(unit(40), 0.8f, 0.01f);
    EXPECT_NEAR(unit(70), 0.2f, 0.01f);
    for (float note = 41; note < 70; ++note) {
        const FTBarGraph::Bar& bar = barOf(*graph, note);
        // Fraction of the way along the stroke at this bar's left edge. Halfway, the line is at
        // 0.8 - 0.6 * 0.5 = 0.5.
        const float along = static_cast<float>(bar.x0 - 1 - x0) / static_cast<float>(x1 - x0);
        EXPECT_NEAR(unit(note), 0.8f - 0.6f * along, 0.03f) << note;
    }
    // The bar just before the start of the stroke keeps its value.
    EXPECT_NEAR(unit(39), graph->unitOf(0.125), 1e-6);
}

TEST_F(NoteBarGraphTest, OctaveModeMovesTheWholePitchClass) {
    notes.setControlNotes({});
    graph->drawMode = FTBarGraph::kOctave;
    const float c = graph->unitOf(0.125);
    // A quarter of the scale above the current value; the press alone already applies it, without
    // a drag.
    const int y = rowForUnit(c + 0.25f);
    graph->mouseDown(at(centreOf(barOf(*graph, 60)), y));
    graph->mouseUp(at(centreOf(barOf(*graph, 60)), y, 0));
    const float moved = unit(60) - c;
    EXPECT_NEAR(moved, 0.25f, 0.01f);
    // These notes are whole octaves away from 60, in both directions and up to the highest bar.
    for (const float note : {24.0f, 36.0f, 72.0f, 108.0f}) EXPECT_NEAR(unit(note) - c, moved, 1e-4f) << note;
    EXPECT_NEAR(unit(62), c, 1e-6f);
}

TEST_F(NoteBarGraphTest, ShiftEditsThePressedBarByATenth) {
    notes.setControlNotes({});
    const float c = graph->unitOf(0.125);
    const int x = centreOf(barOf(*graph, 60)), y = rowForUnit(c);
    graph->mouseDown(at(x, y, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    // Read after the press, so that the pixel rounding of the press row does not enter the
    // difference.
    const float start = unit(60);
    graph->mouseDrag(at(x + 80, y - 40, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier,
                        juce::Point<float>(x, y)));
    // Forty pixels up count as four. Moving 80 pixels sideways at the same time must not hand the
    // edit over to another bar.
    EXPECT_NEAR(unit(60) - start, 40.0f * 0.1f / graph->barArea.getHeight(), 1e-4f);
    EXPECT_NEAR(unit(72), c, 1e-6f);
}

TEST_F(NoteBarGraphTest, AHandleDragBendsTheProfileBetweenItsNeighbours) {
    notes.setControlNotes({36, 60, 84});
    const float c = graph->unitOf(0.125);
    struct Case {
        int shift;
        float raise;
    };
    // A drag by the full height raises the handle by a whole unit, or by a fifth of it with shift
    // held. Note 48 lies midway between the control notes 36 and 60 and so gets half the raise;
    // results are limited to 1.
    for (const Case& k : {Case{0, 1.0f}, Case{juce::ModifierKeys::shiftModifier, 0.2f}}) {
        notes.setCurve(test::kStrikeCurve, 1.0f);
        const FTBarGraph::Bar& c4 = barOf(*graph, 60);
        const int x = centreOf(c4), y = graph->rowOf(c4.value);
        const int h = graph->barArea.getHeight();
        // The press is made without shift in both cases, and the modifier comes in with the drag.
        graph->mouseDown(at(x, y));
        ASSERT_EQ(graph->dragOrigin, c4.index);
        graph->mouseDrag(at(x, y - h, juce::ModifierKeys::leftButtonModifier | k.shift, juce::Point<float>(x, y)));
        graph->mouseUp(at(x, y - h, k.shift));
        EXPECT_NEAR(unit(60), std::min(1.0f, c + k.raise), 1e-3f) << k.raise;
        EXPECT_NEAR(unit(48), std::min(1.0f, c + k.raise * 0.5f), 1e-3f) << k.raise;
        // The neighbouring control notes anchor the bend, so nothing moves at 36 or beyond 84.
        EXPECT_NEAR(unit(36), c, 1e-4f);
        EXPECT_NEAR(unit(90), c, 1e-4f);
        EXPECT_EQ(notes.controlNotes(), (std::vector<float>{36, 60, 84}));
    }
}

TEST_F(NoteBarGraphTest, AHandleStopsAtItsNeighbourAndMergesThere) {
    notes.setControlNotes({36, 60, 84});
    const FTBarGraph::Bar& c4 = barOf(*graph, 60);
    const int x = centreOf(c4), y = graph->rowOf(c4.value);
    graph->mouseDown(at(x, y));
    const int far = centreOf(barOf(*graph, 100));
    // Aims past the next control note at 84. The target stays on 84 during the drag, and on
    // release the two notes become one, leaving 36 and 84.
    graph->mouseDrag(at(far, y, juce::ModifierKeys::leftButtonModifier, juce::Point<float>(x, y)));
    EXPECT_EQ(graph->dragTarget, barOf(*graph, 84).index);
    graph->mouseUp(at(far, y, 0));
    EXPECT_EQ(notes.controlNotes(), (std::vector<float>{36, 84}));
}

TEST_F(NoteBarGraphTest, ARailDragMovesTheNoteAndKeepsTheValues) {
    notes.setControlNotes({36, 60, 84});
    // Gives the two lowest bars values of their own, so the profile that must survive the move is
    // not flat.
    clipboard.text = "[" + text(0.2) + ", " + text(0.3) + "]";
    graph->pasteFromClipboard();
    std::vector<float> before;
    for (const FTBarGraph::Bar& bar : graph->bars) before.push_back(bar.value);
    // The rail is a separate area from the bars: a drag there moves the control note from 60 to 65
    // without bending the profile around it.
    const int railY = graph->railArea.getCentreY();
    const int x = centreOf(barOf(*graph, 60));
    graph->mouseDown(at(x, railY));
    graph->mouseDrag(at(centreOf(barOf(*graph, 65)), railY, juce::ModifierKeys::leftButtonModifier,
                        juce::Point<float>(x, railY)));
    graph->mouseUp(at(centreOf(barOf(*graph, 65)), railY, 0));
    EXPECT_EQ(notes.controlNotes(), (std::vector<float>{36, 65, 84}));
    for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(graph->bars[i].value, before[i], 1e-5f) << i;
}

TEST_F(NoteBarGraphTest, TheWheelStepsABarOrRaisesAroundAHandle) {
    notes.setControlNotes({36, 60, 84});
    const float c = graph->unitOf(0.125);
    juce::MouseWheelDetails up{};
    up.deltaY = 0.5f;
    const float step = 0.1f;  // a fifth of the increment
    const FTBarGraph::Bar& c4 = barOf(*graph, 60);
    // A wheel increment of 0.5 gives 0.5 / 5 = 0.1 of the scale. On a handle the step tapers off
    // towards the neighbouring control notes: the full 0.1 at 60, 0.05 at 48 and nothing at 84.
    graph->mouseWheelMove(at(centreOf(c4), graph->rowOf(c4.value), 0), up);
    EXPECT_NEAR(unit(60), c + step, 1e-3f);
    EXPECT_NEAR(unit(48), c + step / 2, 1e-3f);
    EXPECT_NEAR(unit(84), c, 1e-4f);
    EXPECT_EQ(notes.controlNotes(), (std::vector<float>{36, 60, 84}));
    // Note 100 is no control note, so the wheel steps this bar alone and leaves 99 as it was.
    graph->mouseWheelMove(at(centreOf(barOf(*graph, 100)), 5, 0), up);
    EXPECT_NEAR(unit(100), c + step, 1e-3f);
    EXPECT_NEAR(unit(99), c, 1e-4f);
}

TEST_F(NoteBarGraphTest, MenuSetsEveryNoteOrClearsTheControlNotesOfEveryWindow) {
    notes.setControlNotes({36, 60, 84});
    // A second window is created beside the fixture's one and owned here, so two graphs are alive
    // at once and share the control notes.
    std::unique_ptr<juce::Component> other(FineTuneComponent::create(test::NoteWindowWorld::pairOf(6), notes.world.manager.get()));
    auto* volume = dynamic_cast<NoteParamFineTuneComponent*>(other.get());
    ASSERT_NE(volume, nullptr);
    const auto marks = [](const FTBarGraph& g) {
        return std::count_if(g.bars.begin(), g.bars.end(), [](const FTBarGraph::Bar& b) { return b.control; });
    };
    EXPECT_EQ(marks(*volume->graph()), 3);
    // A toggle in one window re-marks the other.
    graph->mouseDown(at(centreOf(barOf(*graph, 50)), 40, juce::ModifierKeys::middleButtonModifier));
    EXPECT_EQ(marks(*volume->graph()), 4);
    // The answer is queued before the menu opens, and showing the menu then acts on it as if the
    // entry had been picked.
    notes.world.boxes.menuAnswers.push_back(3);
    graph->showContextMenu(centreOf(barOf(*graph, 50)), 40);
    EXPECT_TRUE(notes.controlNotes().empty());
    EXPECT_EQ(marks(*graph), 0);
    EXPECT_EQ(marks(*volume->graph()), 0);
    // Raises the lowest bar to 0.5, a factor of 4, so that setting all notes to the main value has
    // something to undo. Afterwards the stored factors must be 1.
    clipboard.text = "[" + text(0.5) + "]";
    graph->pasteFromClipboard();
    notes.world.boxes.menuAnswers.push_back(1);
    graph->showContextMenu(10, 40);
    const InterpolatedData neutral = notes.curve(test::kStrikeCurve);
    for (const float v : neutral.values) EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST_F(NoteBarGraphTest, ToolClicksStartFromTheValuesAtEachClick) {
    clipboard.text = "[" + text(0.2) + ", " + text(0.5) + ", " + text(0.2) + "]";
    graph->pasteFromClipboard();
    const auto units = [&] {
        std::vector<float> u;
        for (const FTBarGraph::Bar& bar : graph->bars) u.push_back(graph->unitOf(bar.value));
        return u;
    };
    const std::vector<float> u0 = units();
    // The generator is seeded alike before both clicks, so both draw the same random offsets.
    std::srand(5);
    window->buttonClicked(window->randomizeButton());
    const std::vector<float> u1 = units();
    std::srand(5);
    window->buttonClicked(window->randomizeButton());
    const std::vector<float> u2 = units();
    // The same seeds give the same offsets, added the second time to the first result.
    bool moved = false;
    for (size_t i = 0; i < u0.size(); ++i) {
        EXPECT_NEAR(u2[i] - u1[i], u1[i] - u0[i], 1e-5f) << i;
        moved = moved || std::fabs(u1[i] - u0[i]) > 1e-6f;
    }
    EXPECT_TRUE(moved);
    window->buttonClicked(window->smoothButton());
    const std::vector<float> once = units();
    window->buttonClicked(window->smoothButton());
    // Smoothing an already smoothed profile changes it further. If the second click started from
    // the profile before the first, the two results would be equal.
    EXPECT_NE(units(), once);
}

TEST_F(NoteBarGraphTest, ResetRestoresTheLibraryMainValueAndCurveAndKeepsTheControlNotes) {
    NoteParamFineTuneComponent* volume = notes.open(test::NoteWindowWorld::pairOf(6));
    ASSERT_NE(volume, nullptr);
    const ParamRef main(6), curve(7);
    // The library's values are taken before the edits below, as they are what the reset has to
    // bring back.
    const double libraryMain = notes.value(main);
    const InterpolatedData libraryCurve = notes.curve(curve);
    EXPECT_TRUE(volume->resetButton()->isVisible());
    notes.setMain(main, static_cast<float>(libraryMain) - 3.0f);
    notes.setCurve(curve, 2.0f);
    notes.setControlNotes({40, 70});
    notes.hostCalls().clear();
    volume->buttonClicked(volume->resetButton());
    EXPECT_FLOAT_EQ(static_cast<float>(notes.value(main)), static_cast<float>(libraryMain));
    EXPECT_EQ(notes.curve(curve), libraryCurve);
    EXPECT_EQ(notes.controlNotes(), (std::vector<float>{40, 70}));
    // The main value is reported to the host as one complete gesture, while restoring the curve
    // adds no call.
    EXPECT_EQ(notes.hostCalls(), (std::vector<std::string>{"begin 6", "value 6", "end 6"}));
}

TEST_F(NoteBarGraphTest, SliderTipLevelWithTheMainLine) {
    CustomSlider* slider = window->globalSlider();
    ASSERT_NE(slider, nullptr);
    const juce::Rectangle<int> area = graph->barArea;
    FTViewport* view = window->viewport();
    EXPECT_EQ(slider->getX(), view->getRight());
    // The slider extends 5 pixels beyond the bar area at the top and at the bottom, which makes it
    // 10 taller.
    EXPECT_EQ(slider->getY(), view->getY() + area.getY() - 5);
    EXPECT_EQ(slider->getHeight(), area.getHeight() + 10);
    const float lineY = static_cast<float>(area.getBottom()) - graph->unitOf(0.125) * static_cast<float>(area.getHeight());
    // Both sides are brought into window coordinates: the knob point is relative to the slider,
    // and the line is relative to the graph inside the viewport. One pixel is allowed for
    // rounding.
    EXPECT_NEAR(slider->getY() + slider->knobRailPoint().y, view->getY() + lineY, 1.0);
}

}  // namespace
}  // namespace qndl

namespace qndl {
namespace {

// Adds a snapshot of the graph and helpers to locate the main value's line, so that tests can
// check single pixels. Set the bars and hover state first, then paint, because an image does not
// follow later changes.
class NoteBarGraphPaintTest : public NoteBarGraphTest {
protected:
    // The snapshot covers the graph's local bounds, so the graph's own coordinates serve directly
    // as pixel positions.
    juce::Image paint() { return graph->createComponentSnapshot(graph->getLocalBounds(), false); }
    int line() const {
        const float u0 = graph->unitOf(graph->globalValue);
        return static_cast<int>(std::lround(graph->barArea.getBottom() - u0 * graph->barArea.getHeight()));
    }
    // Rows of the column that something covers, outside the main line's own three.
    int rowsCovered(const juce::Image& image, int x) const {
        int rows = 0;
        // Gold has a green channel of 215 and counts as covered, whereas the blue of the handles
        // has 146 and stays below the limit of 150.
        for (int y = graph->barArea.getY(); y < graph->barArea.getBottom(); ++y)
            if (std::abs(y - line()) > 1 && image.getPixelAt(x, y).getGreen() > 150) ++rows;
        return rows;
    }
};

TEST_F(NoteBarGraphPaintTest, ANeutralCurveDrawsNoFullRowAndTwoAndAHalfPixelsFillTwoRowsAndAHalf) {
    notes.setControlNotes({});
    const juce::Image neutral = paint();
    for (const FTBarGraph::Bar& bar : graph->bars) EXPECT_EQ(rowsCovered(neutral, bar.x0), 0) << bar.key;
    FTBarGraph::Bar& c4 = barOf(*graph, 60);
    const float h = static_cast<float>(graph->barArea.getHeight());
    // Works back from pixels to a value: 2.5 rows above the line, divided by the height, gives the
    // unit. The bar then fills the rows at line - 1 and line - 2 and half of line - 3.
    c4.value = static_cast<float>(graph->valueOf((graph->barArea.getBottom() - (line() - 2.5f)) / h));
    const juce::Image raised = paint();
    const juce::Colour gold(0xffffd700u);
    EXPECT_EQ(raised.getPixelAt(c4.x0, line() - 2), gold);
    EXPECT_NEAR(raised.getPixelAt(c4.x0, line() - 3).getAlpha(), 128, 2);  // half gold over the clear graph
    EXPECT_EQ(raised.getPixelAt(c4.x0, line() - 4).getGreen(), neutral.getPixelAt(c4.x0, line() - 4).getGreen());
}

TEST_F(NoteBarGraphPaintTest, AHandleLightsWithinTwelvePixels) {
    notes.setControlNotes({60});
    const FTBarGraph::Bar& c4 = barOf(*graph, 60);
    const int x = centreOf(c4), y = graph->rowOf(c4.value);
    struct Case {
        int dx, dy;
        bool lit;
    };
    // The reach is measured on each axis separately. The corner at -12, -12 is about 17 pixels
    // away and still lights, while 13 along a single axis does not.
    for (const Case& c : {Case{12, 3, true}, Case{-12, -12, true}, Case{13, 0, false}, Case{0, 13, false}}) {
        graph->mouseMove(at(x + c.dx, y + c.dy, 0));
        EXPECT_EQ(barOf(*graph, 60).hovered, c.lit) << c.dx << " " << c.dy;
    }
    // The last case left the handle unlit, so the mouse has to return before the picture is taken.
    graph->mouseMove(at(x, y, 0));
    const juce::Image lit = paint();
    const juce::Colour blue(0xff0092ffu);
    // The alpha is overridden, so this compares the hue of the line and not how opaque it is.
    EXPECT_EQ(lit.getPixelAt(c4.x0 - 1, y).withAlpha(1.0f), blue);
    EXPECT_EQ(lit.getPixelAt(c4.x0, y).withAlpha(1.0f), blue);  // two pixels thick while lit
    EXPECT_EQ(lit.getPixelAt(c4.x0 + 1, graph->railArea.getY()), blue);
}

TEST_F(NoteBarGraphPaintTest, ASoundingKeyGlowsInThreeTicksAndFadesInFive) {
    const FTBarGraph::Bar& e4 = barOf(*graph, 64);
    // Writes the voice count while holding the status lock. The lock ends with the lambda, so it
    // is not held during the animation ticks that follow.
    const auto sounding = [&](int voices) {
        const AupLock lock(notes.world.aup(), aup_level::kStatus);
        notes.world.aup().engineStatus().keyActivity[static_cast<size_t>(e4.index)].voices = voices;
    };
    sounding(1);
    // The glow rises by 0.4 a tick and is capped at 1, so the third step is just 0.2.
    const float expectedUp[3] = {0.4f, 0.8f, 1.0f};
    for (const float glow : expectedUp) {
        graph->animationTick();
        EXPECT_NEAR(barOf(*graph, 64).glow, glow, 1e-6f);
    }
    const juce::Image glowing = paint();
    // Near the top of the graph, far above a bar at 0.125, so the brightness comes from the glow
    // and not from the bar.
    EXPECT_GT(glowing.getPixelAt(e4.x0, graph->barArea.getY() + 2).getBrightness(), 0.5f);
    sounding(0);
    for (int tick = 0; tick < 4; ++tick) graph->animationTick();
    EXPECT_GT(barOf(*graph, 64).glow, 0.0f);
    graph->animationTick();
    // Compared exactly, because the fade must end at zero and not leave a small remainder.
    EXPECT_EQ(barOf(*graph, 64).glow, 0.0f);
    EXPECT_EQ(barOf(*graph, 65).glow, 0.0f);
}

}  // namespace
}  // namespace qndl
