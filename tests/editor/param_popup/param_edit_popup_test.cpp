// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter pop-up through the open editor over the project's layout:
// its title and row layout, typed values and wheel steps, Humanize with
// the density strip, the MIDI button's menu, closing and replacing, and
// the strip's handles.
#include "editor/param_popup/param_edit_popup.h"
#include "editor/param_popup/param_value_field.h"
#include "editor/param_popup/randomise_density_strip.h"
#include "gui/fake_modal_window_holder.h"
#include "gui/xui_button.h"
#include "midi/mapping_set.h"
#include "params/records/auto_randomize_range.h"
#include "params/table/param_interpolators.h"
#include "params/table/param_ref.h"
#include "tests/editor/editor_world.h"
#include "tests/editor/main_window/widget_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qndl {
namespace {

// Opens the pop-up in a complete editor and compares its widgets with the parameter values stored
// in the processor. A request goes through the manager, pending messages are run so that the
// pop-up gets placed, and shown() then finds it in its holder. Tests call the pop-up's handlers
// directly and read the result back through ParamRef. The strip tests reuse the same world but
// build the strip on its own. Steps within a test build on the values left by earlier ones.
const ParamRef kDiapason(8);
const ParamRef kStrikePoint(27);

ParamEditPopupEntry entry(const ParamRef& key, const char* label = "", bool humanize = false) {
    ParamEditPopupEntry e;
    e.label = label;
    e.key = key;
    e.offerRandomise = humanize;
    e.offerMidiLearn = true;
    return e;
}

class ParamEditPopupTest : public ::testing::Test {
protected:
    // The helpers below use the editor and its manager, so a failed opening has to stop the test
    // here.
    void SetUp() override { ASSERT_NE(world.openEditor(), nullptr); }

    juce::Component* holder() { return world.editor->registry().findComponent("param_edit_popup"); }
    // Opens the pop-up as a widget would, anchored on the main window.
    ParamEditPopup* open(ParamEditPopupRequest request) {
        // The request is a copy, so the caller's stays as it was; an anchor set by the caller is
        // replaced.
        request.anchor = SafeComponentPtr(&world.main());
        world.manager->showParamEditPopup(request);
        test::runPendingMessages();
        return shown();
    }
    // Returns null when there is no holder, when the holder is hidden or when it has no pop-up
    // among its children. The tests read null as "closed", so the lookup is repeated after each
    // action instead of keeping an old pointer.
    ParamEditPopup* shown() {
        juce::Component* h = holder();
        if (h == nullptr || !h->isVisible()) return nullptr;
        for (juce::Component* child : h->getChildren())
            if (auto* popup = dynamic_cast<ParamEditPopup*>(child)) return popup;
        return nullptr;
    }
    double value(const ParamRef& key) {
        // If the read fails, the expectation is reported and the caller goes on with -99 instead
        // of an uninitialised number.
        double v = -99.0;
        EXPECT_TRUE(ParamRef::getValueAsDouble(key, &world.aup(), &v));
        return v;
    }
    AutoRandomizeRange range(const ParamRef& key) {
        AutoRandomizeRange r;
        EXPECT_TRUE(ParamRef::getAutoRandomizeRange(key, &world.aup(), &r));
        return r;
    }
    void setRange(const ParamRef& key, AutoRandomizeRange r) {
        ASSERT_TRUE(ParamRef::setAutoRandomizeRange(key, &world.aup(), r));
    }
    static juce::String text(const ParamRef& key, double v) {
        return juce::String::fromUTF8(key.valueToText(v, false).c_str());
    }
    // Narrowed to float and widened again so that an exact comparison with a stored float holds:
    // 0.1, for example, becomes about 0.1000000015.
    static double maximumOf(const ParamRef& key) { return static_cast<float>(key.getDescriptor()->first->maximum()); }
    void pressReturn(ParamEditPopup& popup, const juce::String& typed) {
        juce::TextEditor& field = *popup.rows().front().valueEditor;
        // The false suppresses the text-change notice, so the Return handler called next is what
        // applies the text. Just the first row is driven.
        field.setText(typed, false);
        popup.textEditorReturnKeyPressed(field);
    }

    test::EditorWorld world;
};

TEST_F(ParamEditPopupTest, TitleAndRowLayout) {
    ParamEditPopup* empty = open({});
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->titleLabel()->getText(), "");
    // With no rows the content falls back to the minimum width of 150, and the height is the 21 px
    // above the first row plus 5 px below.
    EXPECT_EQ(empty->content()->getBounds().getWidth(), 150);
    EXPECT_EQ(empty->content()->getBounds().getHeight(), 26);

    ParamEditPopupRequest one;
    one.entries = {entry(kDiapason)};
    ParamEditPopup* popup = open(one);
    ASSERT_NE(popup, nullptr);
    // A request without a title takes the parameter's family name in the current theme, followed
    // by its unit in brackets. The expected text is built from the same sources, so it follows the
    // layout's theme.
    juce::String title = juce::String::fromUTF8(
        kDiapason.getFamilyDisplayName(world.manager->layout()->getCurrentThemeName().toStdString()).c_str());
    title << " (" << juce::String::fromUTF8(paramUnitSuffix(kDiapason.getUnit()).c_str()) << ")";
    EXPECT_EQ(popup->titleLabel()->getText(), title);
    const ParamEditPopup::Row& row = popup->rows().front();
    EXPECT_EQ(row.valueEditor->getText(), text(kDiapason, value(kDiapason)));
    // Without a label no label column is reserved and the field starts at the left margin of 5.
    EXPECT_EQ(row.valueEditor->getBounds(), juce::Rectangle<int>(5, 21, 70, 17));
    EXPECT_EQ(row.midiButton->getY(), 21);
    EXPECT_LE(row.midiButton->getHeight(), 17);
    // The longest controller text fits after the arrow.
    EXPECT_LE(juce::Font(12.0f).getStringWidth("Controller 127 / Channel16"), row.midiButton->getWidth() - 17);

    ParamEditPopupRequest three;
    three.title = "Head position";
    three.entries = {entry(ParamRef(8), "X"), entry(ParamRef(27), "Y (long)"), entry(ParamRef(8), "")};
    popup = open(three);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->titleLabel()->getText(), "Head position");
    // The widest label sets the column for all rows: "Y (long)" in the 14 px font plus 7.
    const int labelColumn = juce::Font(14.0f).getStringWidth("Y (long)") + 7;
    std::vector<int> ys, xs;
    for (const ParamEditPopup::Row& r : popup->rows()) {
        ys.push_back(r.valueEditor->getY());
        xs.push_back(r.valueEditor->getX());
        EXPECT_EQ(r.midiButton->getX(), labelColumn + 85);
    }
    EXPECT_EQ(ys, (std::vector<int>{21, 38, 55}));
    // The unlabelled third row moves its field to the margin, but its MIDI button stays in the
    // column shared with the other rows.
    EXPECT_EQ(xs, (std::vector<int>{labelColumn + 10, labelColumn + 10, 5}));
    const int midiColumn = popup->rows().front().midiButton->getWidth() + 5;
    EXPECT_EQ(popup->content()->getWidth(), std::max(150, labelColumn + midiColumn + 85));
    // The last row starts at 55, is 17 high and has 5 px below it, which makes 77.
    EXPECT_EQ(popup->content()->getHeight(), 55 + 17 + 5);
}

TEST_F(ParamEditPopupTest, TypedValuesAndWheelSteps) {
    ParamEditPopupRequest one;
    one.entries = {entry(kDiapason)};
    ParamEditPopup* popup = open(one);
    ASSERT_NE(popup, nullptr);
    const double before = value(kDiapason);

    pressReturn(*popup, "not a number");
    // Text that does not parse leaves the stored value exactly as it was.
    EXPECT_EQ(value(kDiapason), before);

    // Above the maximum: the maximum is stored, and shown, not the typed text.
    auto& calls = world.world.processor.hostAutomation->calls;
    // Cleared so that the search below cannot match a host call made before this entry.
    calls.clear();
    pressReturn(*popup, "1e9");
    EXPECT_EQ(value(kDiapason), maximumOf(kDiapason));
    EXPECT_EQ(popup->rows().front().valueEditor->getText(), text(kDiapason, maximumOf(kDiapason)));
    // The 8 is the index of kDiapason: a typed value has to reach the host's automation as well as
    // the parameter.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "value 8"), calls.end());

    // A wheel step adds one step of the shown decimals to the field's
    // number; a zero increment steps down. The field then shows the stored
    // value, selected.
    const int decimals = kDiapason.getDescriptor()->decimals;
    // A parameter shown with one decimal steps by 0.1, one shown with two by 0.01.
    const double step = std::pow(10.0, -decimals);
    ModalTextEditorWithMouseWheel& field = *popup->rows().front().valueEditor;
    for (const float increment : {1.0f, 0.0f}) {
        // Put back to 430 for both directions. The stored value differs by then, so the result
        // shows that the step starts from the field's number.
        field.setText("430", false);
        popup->stepValueWithWheel(&field, increment);
        const double expected = 430.0 + (increment > 0.0f ? step : -step);
        EXPECT_NEAR(value(kDiapason), expected, 1e-4) << increment;
        EXPECT_EQ(field.getText(), text(kDiapason, value(kDiapason)));
        EXPECT_EQ(field.getHighlightedText(), field.getText());
    }
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 1.0f;
    // The same step through a real wheel event on the field. The loop ended one step below 430, so
    // one step up must return to 430.
    field.mouseWheelMove(test::mouseAt(field, {1.0f, 1.0f}), wheel);
    EXPECT_NEAR(value(kDiapason), 430.0, 1e-4);
    EXPECT_NE(shown(), nullptr);  // Return and the wheel leave it open
}

TEST_F(ParamEditPopupTest, HumanizeShowsTheDensityStripUnderItsRow) {
    AutoRandomizeRange off = range(kStrikePoint);
    // Switched off first, so that the row starts without a strip whatever the loaded state holds.
    off.enabled = 0;
    setRange(kStrikePoint, off);
    ParamEditPopupRequest two;
    two.entries = {entry(kStrikePoint, "A", true), entry(kDiapason, "B")};
    ParamEditPopup* popup = open(two);
    ASSERT_NE(popup, nullptr);
    // Both references are used across the clicks below, so toggling Humanize has to change the
    // rows in place; rebuilding the row list would leave them dangling.
    const ParamEditPopup::Row& first = popup->rows().front();
    const ParamEditPopup::Row& second = popup->rows().back();
    ASSERT_NE(first.humanizeButton, nullptr);
    EXPECT_EQ(first.humanizeButton->getButtonText(), "Humanize");
    EXPECT_EQ(first.densityEditor, nullptr);
    // Position and height are taken before the click, since the strip is checked by how far it
    // moves things.
    const int secondY = second.valueEditor->getY();
    const int height = popup->content()->getHeight();

    popup->buttonClicked(first.humanizeButton.get());
    EXPECT_EQ(range(kStrikePoint).enabled, 1);
    ASSERT_NE(first.densityEditor, nullptr);
    // The row is 17 high, so the strip begins 3 px under it. It runs from the field's left edge to
    // 3 px beyond the Humanize button.
    EXPECT_EQ(first.densityEditor->getY(), first.valueEditor->getY() + 20);
    EXPECT_EQ(first.densityEditor->getX(), first.valueEditor->getX());
    EXPECT_EQ(first.densityEditor->getRight(), first.humanizeButton->getRight() + 3);
    // Rows below the strip move down by 25 and the content grows by the same amount; the second
    // click must undo both.
    EXPECT_EQ(second.valueEditor->getY(), secondY + 25);
    EXPECT_EQ(popup->content()->getHeight(), height + 25);

    popup->buttonClicked(first.humanizeButton.get());
    EXPECT_EQ(range(kStrikePoint).enabled, 0);
    EXPECT_EQ(first.densityEditor, nullptr);
    EXPECT_EQ(second.valueEditor->getY(), secondY);
    EXPECT_NE(shown(), nullptr);
}

TEST_F(ParamEditPopupTest, MidiButtonAssignsAndUnassigns) {
    {
        // The mapping set is replaced under the list lock, and the block releases that lock before
        // the pop-up opens. An empty set guarantees that the button starts as plain "MIDI".
        const AupLock lock(world.aup(), aup_level::kLists);
        world.aup().mappingSet().assign(MidiMappingSet());
    }
    ParamEditPopupRequest one;
    one.entries = {entry(kDiapason)};
    ParamEditPopup* popup = open(one);
    ASSERT_NE(popup, nullptr);
    XUIButton* midi = popup->rows().front().midiButton.get();
    EXPECT_EQ(midi->getButtonText(), "MIDI");
    popup->buttonClicked(midi);  // dismissed
    ASSERT_EQ(world.boxes.menus.size(), 1u);
    // With nothing assigned, the menu has no Unassign entry.
    EXPECT_EQ(world.boxes.menus[0].texts(), (std::vector<std::string>{"Assign MIDI Control"}));
    EXPECT_NE(shown(), nullptr);

    // An assigned controller: its text on the button, and Unassign.
    {
        const AupLock lock(world.aup(), aup_level::kLists);
        auto* set = dynamic_cast<MidiMappingSet*>(world.aup().mappingSet().get());
        set->addControllerMapping(21, kDiapason);
        set->sortAndUpdateDigest();
    }
    // The mapping was added directly to the processor's set, so the pop-up is told to read it
    // again. The button pointer taken earlier must survive this refresh.
    popup->refreshValues();
    const MidiMapping assigned = popup->rows().front().assignedMapping;
    EXPECT_EQ(midi->getButtonText(), juce::String(assigned.event.toString()));
    // The answer is queued before the click because the menu is answered inside buttonClicked; by
    // the next line the choice has already been carried out.
    world.boxes.menuAnswers.push_back(ParamEditPopup::kUnassignMidi);
    popup->buttonClicked(midi);
    EXPECT_EQ(world.boxes.menus.back().texts(),
              (std::vector<std::string>{"Assign MIDI Control", "Unassign MIDI Control"}));
    EXPECT_EQ(midi->getButtonText(), "MIDI");
    {
        const AupLock lock(world.aup(), aup_level::kLists);
        auto* set = dynamic_cast<MidiMappingSet*>(world.aup().mappingSet().get());
        // Searches by action, not by controller number, so a mapping left on some other controller
        // would be found too.
        EXPECT_EQ(set->findMappingForAction(MidiMappingActionData::makeSetParameter(kDiapason, 0, 1)), nullptr);
    }
    // Unassigning keeps the very same pop-up open. This has to hold before the next click, which
    // uses a button that belongs to it.
    ASSERT_EQ(shown(), popup);

    // Assign closes the pop-up and asks for MIDI learn.
    world.boxes.menuAnswers.push_back(ParamEditPopup::kAssignMidi);
    popup->buttonClicked(midi);
    // The pop-up is gone from view before messages run, so closing does not wait for them; the
    // remaining messages are then handled while the world still exists.
    EXPECT_EQ(shown(), nullptr);
    test::runPendingMessages();
}

TEST_F(ParamEditPopupTest, ClosingAndReplacing) {
    ParamEditPopupRequest one;
    one.entries = {entry(kDiapason)};
    ParamEditPopup* first = open(one);
    ASSERT_NE(first, nullptr);
    // Opened while the first is still showing. From here on "first" must not be used, since the
    // new pop-up takes its place.
    ParamEditPopup* second = open(one);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(world.editor->registry().findComponent("param_edit_popup"), holder());

    second->textEditorEscapeKeyPressed(*second->rows().front().valueEditor);
    EXPECT_EQ(shown(), nullptr);
    test::runPendingMessages();

    ParamEditPopup* third = open(one);
    ASSERT_NE(third, nullptr);
    // A click on the pop-up's own background closes it, as Escape does.
    third->mouseUp(test::mouseAt(*third, {1.0f, 1.0f}));
    EXPECT_EQ(shown(), nullptr);
    test::runPendingMessages();

    // An anchor gone before the pop-up is placed: it stands in its container.
    auto anchor = std::make_unique<juce::Component>();
    world.main().addAndMakeVisible(*anchor);
    one.anchor = SafeComponentPtr(anchor.get());
    // Called directly because open() would replace the anchor and run the messages at once. The
    // anchor has to die between the request and the placing.
    world.manager->showParamEditPopup(one);
    anchor.reset();
    test::runPendingMessages();
    ParamEditPopup* orphan = shown();
    ASSERT_NE(orphan, nullptr);
    // With no anchor to stand beside, the pop-up must still lie entirely inside its parent.
    EXPECT_TRUE(orphan->getParentComponent()->getLocalBounds().contains(orphan->getBounds()));
}

// The strip alone, over Strike Point, its range multiplicative.
class DensityStripTest : public ParamEditPopupTest {
protected:
    // The base set-up comes first because it opens the editor that the strip needs. Low and high
    // are factors of the value: 0.0884 * 0.5 = 0.0442 and 0.0884 * 2 = 0.1768, so both outer
    // handles start short of the upper axis end at 0.5.
    void SetUp() override {
        ParamEditPopupTest::SetUp();
        AutoRandomizeRange r = range(kStrikePoint);
        r.enabled = 1;
        r.low = 0.5f;
        r.high = 2.0f;
        setRange(kStrikePoint, r);
        ASSERT_TRUE(ParamRef::setFloat(kStrikePoint, &world.aup(), 0.0883883f));  // 1/64 * 2^2.5
        strip = std::make_unique<AutoRandomizeParamEditComponent>(world.editor.get(), kStrikePoint);
        strip->setBounds(0, 0, 304, 26);
    }
    juce::MouseEvent at(float x, float y) {
        return test::mouseAt(*strip, {x, y});
    }
    void drag(int handle, float toX) {
        // The handle is looked up afresh for each drag, since earlier drags move it. Pressing
        // exactly on its centre leaves no grab offset, so toX is where the handle is asked to go.
        const juce::Point<float> h = strip->handle(handle);
        strip->mouseDown(at(h.x, h.y));
        strip->mouseDrag(at(toX, h.y));
        strip->mouseUp(at(toX, h.y));
    }
    std::unique_ptr<AutoRandomizeParamEditComponent> strip;
};

TEST_F(DensityStripTest, HoverReachAndTexts) {
    using S = AutoRandomizeParamEditComponent;
    const juce::Point<float> peak = strip->handle(S::kPeak);
    const juce::Point<float> high = strip->handle(S::kHigh);
    // The reach is 8 px sideways, and vertical distance does not count: 500 px above or below
    // still hits, 9 px to the side misses.
    EXPECT_EQ(strip->handleAt(peak.x - 8.0f, peak.y - 500.0f), S::kPeak);
    EXPECT_EQ(strip->handleAt(high.x + 8.0f, high.y + 500.0f), S::kHigh);
    EXPECT_EQ(strip->handleAt(high.x + 9.0f, high.y), S::kNone);
    EXPECT_EQ(strip->handleAt(peak.x - 9.0f, peak.y - 500.0f), S::kNone);
    EXPECT_TRUE(strip->getTooltip().startsWith("Probability density for the dynamically randomized parameter."));

    // A strip narrower than its caption keeps a grid of at least 1 x 1.
    strip->setBounds(0, 0, 50, 4);
    EXPECT_EQ(strip->getGridArea().getWidth(), 1);
    EXPECT_EQ(strip->getGridArea().getHeight(), 1);
}

TEST_F(DensityStripTest, DraggingHandles) {
    using S = AutoRandomizeParamEditComponent;
    // The starting positions are kept because later checks compare against them after the handles
    // have moved.
    const float peakX = strip->handle(S::kPeak).x;
    const float lowX = strip->handle(S::kLow).x;
    const float highX = strip->handle(S::kHigh).x;
    EXPECT_NEAR(peakX - lowX, highX - peakX, 0.01f);  // ratios 1/2 and 2 on a log axis

    // The symmetric bump: e^-3 just inside each outer handle, 0 beyond.
    EXPECT_NEAR(strip->densityAt(peakX), 1.0, 1e-9);
    // Sampled 0.002 px inside the edges, because the density drops there from e^-3, about 0.05,
    // straight to 0.
    EXPECT_NEAR(strip->densityAt(lowX + 0.002f), std::exp(-3.0), 1e-3);
    EXPECT_NEAR(strip->densityAt(highX - 0.002f), std::exp(-3.0), 1e-3);
    EXPECT_EQ(strip->densityAt(highX + 1.0f), 0.0);
    EXPECT_EQ(strip->densityAt(lowX - 1.0f), 0.0);
    EXPECT_NEAR(strip->densityAt(peakX - 10.0f), strip->densityAt(peakX + 10.0f), 1e-6);

    // Low stops at the peak.
    drag(S::kLow, peakX + 40.0f);
    EXPECT_NEAR(strip->handle(S::kLow).x, strip->handle(S::kPeak).x, 0.01f);
    // A low handle lying on the peak means a factor of 1, the largest that low can reach here.
    EXPECT_NEAR(range(kStrikePoint).low, 1.0f, 1e-4f);

    // The peak moves the value, the high handle keeps its place.
    drag(S::kPeak, peakX + 20.0f);
    EXPECT_NEAR(strip->handle(S::kPeak).x, peakX + 20.0f, 0.6f);
    EXPECT_NEAR(strip->handle(S::kHigh).x, highX, 0.6f);
    // High is stored as a factor, so holding its handle still while the value rises has to lower
    // it: a value 10 % higher would turn 2 into 2 / 1.1, about 1.82.
    EXPECT_LT(range(kStrikePoint).high, 2.0f);

    // Past the axis end: the end is stored and the handle snaps back.
    drag(S::kHigh, 2000.0f);
    // Value times factor is the position on the axis, so the product shows that the axis end 0.5
    // was stored and not the far-off mouse position. The handle rests on the centre of the last
    // column.
    EXPECT_NEAR(value(kStrikePoint) * range(kStrikePoint).high, 0.5, 1e-4);
    EXPECT_NEAR(strip->handle(S::kHigh).x, strip->getGridArea().getRight() - 0.5f, 0.01f);

    // A change from elsewhere moves all three, ratios kept.
    const AutoRandomizeRange kept = range(kStrikePoint);
    ASSERT_TRUE(ParamRef::setFloat(kStrikePoint, &world.aup(), 0.05f));
    // The value was set without going through the strip, so the notice is delivered by hand. The
    // strip must follow it without writing the range back, which the comparison with "kept"
    // checks.
    strip->paramsChanged({});
    EXPECT_EQ(range(kStrikePoint), kept);
    EXPECT_NEAR(strip->handle(S::kPeak).x, strip->valueToPixelX(0.05f), 1e-4);
}

}  // namespace
}  // namespace qndl
