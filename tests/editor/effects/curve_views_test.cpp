// SPDX-License-Identifier: GPL-3.0-or-later
// The equaliser and velocity page in the real editor: clipboard texts
// through the memory clipboard, menus answered by the test presenter, the
// stored curves and their hub announcements, the hit lines of the velocity
// view and the page's buttons.
#include "editor/effects/curve_clipboard_text.h"
#include "editor/effects/curve_page.h"
#include "editor/effects/equaliser_view.h"
#include "editor/effects/midi_learn_panel.h"
#include "editor/effects/velocity_view.h"
#include "editor/param_popup/param_edit_popup.h"
#include "gui/clipboard_access.h"
#include "params/records/interpolated_data.h"
#include "params/sync/param_group.h"
#include "tests/editor/editor_rig.h"
#include "tests/editor/editor_world.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

// Drives the equaliser and velocity views through their menus, key presses, pastes and MIDI
// callbacks, then compares three things: the curve stored in the Aup, the view's own copy, and the
// groups a probe listener heard. Parameter 100 is the equaliser curve, and 101 to 103 are the
// velocity maps 0 to 2. Tests seed a curve with store(), which also makes the views reload and
// empties the probe's log, so what is heard afterwards comes from the action under test.
constexpr int kEqualizerGroup = 29;
constexpr int kVelocityGroup = 30;

// Member order matters here. The clipboard is built before the world and outlives it, and the log
// is declared before the listener that holds a reference to it.
class CurveViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(world.openEditor(), nullptr);
        page = world.main().equalizerVelocityPanel();
        ASSERT_NE(page, nullptr);
        // The probe hangs below the manager in the link tree, so it hears the hub's broadcasts
        // without being part of the page.
        listener = std::make_unique<test::RecordingListener>(world.manager.get(), "probe", heard);
    }
    void TearDown() override {
        listener.reset();
    }
    EqualizerComponent& eq() { return *page->equalizerView(); }
    VelocityComponent& vel() { return *page->velocityView(); }
    // Reads the curve from the Aup and not from the view, so a view that changed only its own copy
    // is caught.
    InterpolatedData stored(int id) {
        InterpolatedData c;
        EXPECT_TRUE(ParamRef::getCurve(ParamRef(static_cast<std::uint16_t>(id)), &world.aup(), &c));
        return c;
    }
    void store(int id, std::vector<float> keys, std::vector<float> values) {
        InterpolatedData c;
        c.setFloatPoints(keys, values);
        ASSERT_TRUE(ParamRef::setCurve(ParamRef(static_cast<std::uint16_t>(id)), &world.aup(), c));
        ParamGroupMask all;
        all.setGroup(group::kAllButStatusFigures);
        // Writing through ParamRef alone would leave the views on their old curves; the broadcast
        // makes them reload. The log is cleared after it so that this announcement is not mistaken
        // for one made by a view.
        world.manager->broadcastParamChanges(all);
        heard.clear();
    }
    static bool ctrl(EquVelCommonComponent& view, char letter) {
        // commandModifier is Ctrl on Windows and Linux and Cmd on macOS. The result tells whether
        // the view consumed the key.
        return view.keyPressed(juce::KeyPress(letter, juce::ModifierKeys::commandModifier, 0));
    }
    // The announced group of every probe entry: 29, 30 or 105.
    std::vector<int> announced() const {
        // A mask with both bits set is read as the all-groups code. The velocity group is the
        // fallback, so a mask with neither bit also comes out as 30.
        std::vector<int> out;
        for (const test::HeardEntry& e : heard)
            if (e.what == "params")
                out.push_back(e.groups.testGroup(kVelocityGroup) && e.groups.testGroup(kEqualizerGroup)
                                  ? group::kAllButStatusFigures
                                  : e.groups.testGroup(kEqualizerGroup) ? kEqualizerGroup : kVelocityGroup);
        return out;
    }
    // The velocity view on the note-on map, as a new editor shows it.
    void showNoteOnMap() {
        // Showing the equaliser first matters: with the velocity view already up, the second call
        // would move on to the next map instead of just showing the current one.
        page->showEqualizer();
        page->showVelocityOrNextMap();
        ASSERT_EQ(vel().getMapIndex(), 0);
    }
    void answerMenu(EquVelCommonComponent& view, int item, int pointId = -1) {
        // The answer has to be queued before the menu opens, because the presenter replies as it
        // is shown unless menus are deferred. A point id of -1 means that no point is hovered.
        world.boxes.menuAnswers.push_back(item);
        view.openMenu(pointId);
    }

    MemoryClipboard clipboard;
    test::EditorWorld world;
    EqualizerVelocityPanel* page = nullptr;
    test::HeardLog heard;
    std::unique_ptr<test::RecordingListener> listener;
};

TEST_F(CurveViewsTest, CopiedCurvesReadAsTheirParametersTextsAndPasteBackUnchanged) {
    eq().applyPreset(0);
    EXPECT_TRUE(ctrl(eq(), 'c'));
    // Gains are written with a sign and one decimal, except zero, which is a bare 0.
    EXPECT_EQ(clipboard.text, "Equalizer = [50, 500, 3000, 9000, 15000; +4.0, 0, -8.0, -16.0, -24.0]");
    const InterpolatedData before = stored(100);
    heard.clear();
    // Pasting back the text of the current curve is no edit: 50 Hz stays although other pasted
    // text is clamped at 60 Hz, and nothing is announced.
    EXPECT_TRUE(ctrl(eq(), 'v'));
    EXPECT_EQ(stored(100), before) << "the preset's ends beyond the axis are kept";
    EXPECT_TRUE(heard.empty());

    store(101, {0, 1}, {0, 1});
    vel().copyCurveToClipboard();
    // Stored velocities run from 0 to 1 but are written on the 0 to 127 scale, so the stored end
    // point 1 reads as 127.
    EXPECT_EQ(clipboard.text, "Velocity = [0, 127; 0, 127]");

    // Pasted values are clamped to the target's axes.
    clipboard.text = "[20; 40]";
    eq().pasteCurveFromClipboard();
    // The key 20 is raised to 60 and the value 40 lowered to 25. The text also shows that a name
    // before the bracket is not required.
    EXPECT_EQ(stored(100).keys, std::vector<float>{60.0f});
    EXPECT_EQ(stored(100).values, std::vector<float>{25.0f});
    clipboard.text = "Velocity = [0, 64, 127; 127, 127, 127]";
    vel().pasteCurveFromClipboard();
    const InterpolatedData map = stored(101);
    ASSERT_EQ(map.keys.size(), 3u);
    // 64 on the text's scale becomes 64/127, about 0.504, which is compared with a float
    // tolerance; the end point has to be exactly 1.
    EXPECT_FLOAT_EQ(map.keys[1], 64.0f / 127.0f);
    EXPECT_EQ(map.keys.back(), 1.0f);
    EXPECT_EQ(map.values, (std::vector<float>{1, 1, 1}));
    EXPECT_FALSE(ctrl(vel(), 'x'));
}

TEST_F(CurveViewsTest, UnreadablePastesChangeNothingAndSayNothing) {
    store(100, {100, 1000}, {3, -3});
    // Builds a well-formed curve text of n points with rising keys and flat gains: n = 2 gives
    // "[60, 61; 0, 0]". Only its length can make a paste fail.
    const auto values = [](int n) {
        juce::String keys, gains;
        for (int i = 0; i < n; ++i) {
            keys << (i ? ", " : "") << (60 + i);
            gains << (i ? ", " : "") << "0";
        }
        return "[" + keys + "; " + gains + "]";
    };
    // In order: lists of unequal length, no closing bracket, no second list, two empty lists, a
    // bracket closed before it opens, a word among the numbers, and a valid text with too many
    // points.
    for (const juce::String& text : {juce::String("x = [1, 2; 3]"), juce::String("[0.5; 0.5"), juce::String("[0.5]"),
                                     juce::String("[;]"), juce::String("] [1; 2"), juce::String("[1, two; 3, 4]"),
                                     values(1000)}) {
        clipboard.text = text;
        eq().pasteCurveFromClipboard();
        EXPECT_EQ(stored(100).keys, (std::vector<float>{100, 1000})) << text.substring(0, 40);
        EXPECT_TRUE(heard.empty()) << text.substring(0, 40);
    }
    // A text of exactly the maximum length is still accepted, which fixes the limit as inclusive.
    clipboard.text = values(kMaxPastedCurvePoints);
    eq().pasteCurveFromClipboard();
    EXPECT_EQ(stored(100).pointCount(), static_cast<size_t>(kMaxPastedCurvePoints));
}

TEST_F(CurveViewsTest, TheEqualiserStoresPresetsResetsAndDeletionsWithoutItsLogFlag) {
    EXPECT_EQ(eq().pointText(0, 50.0f, 4.0f), "50 Hz, +4.0 dB");

    answerMenu(eq(), EqualizerComponent::kFirstPresetItem);
    EXPECT_EQ(stored(100).keys, (std::vector<float>{50, 500, 3000, 9000, 15000}));
    EXPECT_EQ(stored(100).values, (std::vector<float>{4, 0, -8, -16, -24}));
    EXPECT_EQ(announced(), std::vector<int>{kEqualizerGroup});
    EXPECT_FALSE(stored(100).logKeys);
    // The view works with logarithmic keys while the stored curve does not carry that flag, so the
    // next check compares the keys alone and not the whole curves.
    EXPECT_TRUE(eq().getCurve().logKeys);
    EXPECT_EQ(eq().getCurve().keys, stored(100).keys) << "the view reloaded";

    // The reset reloads the view (sender included) before the common part
    // stores the view's curve once more (sender excluded).
    heard.clear();
    answerMenu(eq(), EquVelCommonComponent::kResetItem);
    EXPECT_TRUE(stored(100).isConstant());
    EXPECT_EQ(stored(100).values, std::vector<float>{0.0f});
    EXPECT_EQ(announced(), (std::vector<int>{group::kAllButStatusFigures, group::kAllButStatusFigures}));

    store(100, {1000}, {-6});
    // Deleting the only point does not leave an empty curve: the point at 1000 Hz with -6 dB
    // becomes a constant curve of -6 dB.
    answerMenu(eq(), EquVelCommonComponent::kDeletePointItem, eq().getCurve().idAt(0));
    EXPECT_TRUE(stored(100).isConstant());
    EXPECT_EQ(stored(100).values, std::vector<float>{-6.0f});
    EXPECT_FALSE(stored(100).logKeys);

    heard.clear();
    // The equaliser menu has four presets, with indexes 0 to 3, so 4 is the first one out of
    // range.
    eq().applyPreset(4);
    EXPECT_TRUE(heard.empty()) << "an unknown preset stores nothing";
}

TEST_F(CurveViewsTest, TheMenuOffersPointItemsOnlyOnAHoveredPoint) {
    store(100, {100, 1000}, {3, -3});
    // The shortcut text is asked of JUCE rather than spelled out, since it differs between
    // platforms.
    const juce::String copy = juce::KeyPress('c', juce::ModifierKeys::commandModifier, 0).getTextDescription();
    const juce::String paste = juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0).getTextDescription();
    eq().openMenu(-1);
    EXPECT_EQ(world.boxes.menus.back().ids(), (std::vector<int>{100, 101, 102, 1000, 1001, 1002, 1003}));
    EXPECT_EQ(world.boxes.menus.back().texts()[1], ("Copy (" + copy + ")").toStdString());
    EXPECT_EQ(world.boxes.menus.back().texts()[2], ("Paste (" + paste + ")").toStdString());
    // The menu takes a point's id, not its index. The two point items come first and shift the
    // rest, so text 5 below belongs to item 1000, the first preset.
    eq().openMenu(eq().getCurve().idAt(1));
    EXPECT_EQ(world.boxes.menus.back().ids(), (std::vector<int>{1, 2, 100, 101, 102, 1000, 1001, 1002, 1003}));
    EXPECT_EQ(world.boxes.menus.back().texts()[5], "Clavinet EQ Soft");
    EXPECT_EQ(world.boxes.menus.back().target, nullptr) << "shown at the mouse";

    // A menu answered after its view went does nothing.
    world.boxes.deferMenus = true;
    world.boxes.menuAnswers.push_back(EquVelCommonComponent::kResetItem);
    eq().openMenu(-1);
    // Closing the editor destroys the view while its menu is still waiting for an answer. The page
    // pointer is dead from here on, but stored() still works because the Aup belongs to the
    // manager.
    world.closeEditor();
    world.boxes.answerMenu();
    EXPECT_EQ(stored(100).keys, (std::vector<float>{100, 1000}));
}

TEST_F(CurveViewsTest, EditingAndLearningAPointReachTheEditor) {
    store(100, {100, 1000}, {3, -3});
    const int id = eq().getCurve().idAt(1);
    answerMenu(eq(), EquVelCommonComponent::kEditPointItem, id);
    // The popup is looked for only after the queued messages have run. The registry returns the
    // holder, and the popup itself is one of its children.
    test::runPendingMessages();
    juce::Component* holder = world.editor->registry().findComponent("param_edit_popup");
    ASSERT_NE(holder, nullptr);
    ParamEditPopup* popup = nullptr;
    for (juce::Component* child : holder->getChildren())
        if (auto* p = dynamic_cast<ParamEditPopup*>(child)) popup = p;
    ASSERT_NE(popup, nullptr);
    const ParamEditPopupRequest& request = popup->request();
    EXPECT_EQ(request.title, "Equalizer");
    ASSERT_EQ(request.entries.size(), 2u);
    // A point is addressed by three numbers: the curve parameter 100, then 4096 plus the point's
    // id, then the field, 92 for the frequency and 93 for the value.
    const auto point = [id](int field) {
        return ParamRef({100, static_cast<std::uint16_t>(4096 + id), static_cast<std::uint16_t>(field)});
    };
    EXPECT_EQ(request.entries[0].label, "Freq (Hz)");
    EXPECT_EQ(request.entries[0].key, point(92));
    EXPECT_EQ(request.entries[1].label, "Value");
    EXPECT_EQ(request.entries[1].key, point(93));
    for (const ParamEditPopupEntry& entry : request.entries) {
        EXPECT_TRUE(entry.offerMidiLearn);
        EXPECT_FALSE(entry.offerRandomise);
        EXPECT_TRUE(entry.secondKey.isEmpty());
    }
    EXPECT_EQ(request.anchor.get(), &eq());

    // The point action goes to MIDI learn for the value field alone, with a range of 0 to 1 rather
    // than one in decibels.
    eq().pointAction(id);
    test::runPendingMessages();
    juce::Component* learn = world.editor->registry().findComponent("midi_learn");
    ASSERT_NE(learn, nullptr);
    MidiLearnComponent* panel = nullptr;
    for (juce::Component* child : learn->getChildren())
        if (auto* p = dynamic_cast<MidiLearnComponent*>(child)) panel = p;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->action().name, "SetParameter");
    EXPECT_EQ(panel->action().param, point(93));
    EXPECT_EQ(panel->action().min, 0.0f);
    EXPECT_EQ(panel->action().max, 1.0f);
}

TEST_F(CurveViewsTest, VelocityPresetsAndResetsOfEveryMap) {
    struct Row {
        int map, item;
        std::vector<float> keys, values;
    };
    std::vector<float> x;
    // Eight keys, i/7 raised to 1.7, so they crowd towards the soft end: i = 1 gives about 0.037
    // and i = 7 gives 1. The curves are compared exactly, so these float steps must give the very
    // same bits as the view's; rewriting the expression may break the test.
    for (int i = 0; i < 8; ++i) x.push_back(std::pow(static_cast<float>(i) * 0.14285715f, 1.7f));
    const auto shaped = [&x](float (*f)(float)) {
        std::vector<float> y;
        for (float v : x) y.push_back(f(v));
        return y;
    };
    // These are 25/127 and 95/127, the knees of the sustain map's default: 0 up to the first, 1
    // from the second, and a ramp between them.
    const float k25 = 0.19685039f, k95 = 0.7480315f;
    // Rows are grouped by map because the loop picks a map from the menu only when the row's map
    // differs from the shown one.
    const std::vector<Row> rows = {
        {0, 1000, x, shaped([](float v) { return std::sqrt(v); })},
        {0, 1001, x, shaped([](float v) { return std::pow(v, 0.7f); })},
        {0, 1002, {0, 1}, {0, 1}},
        {0, 1003, x, shaped([](float v) { return std::pow(v, 1.5f); })},
        {0, 1004, x, shaped([](float v) { return v * v; })},
        {0, EquVelCommonComponent::kResetItem, {0, 1}, {0, 1}},
        {1, 1000, {0, 1}, {1, 1}},
        {1, 1001, {0, 0.5f, 1}, {0, 1, 1}},
        {1, 1002, {0, 0.2f, 1}, {0.5f, 1, 1}},
        {1, EquVelCommonComponent::kResetItem, {0, 1}, {1, 1}},
        {2, EquVelCommonComponent::kResetItem, {0, k25, k95, 1}, {0, 0, 1, 1}},
    };
    showNoteOnMap();
    for (const Row& row : rows) {
        if (vel().getMapIndex() != row.map) answerMenu(vel(), VelocityComponent::kFirstMapItem + row.map);
        // A single odd point is seeded before each row, so a menu item that stores nothing cannot
        // pass on the result of the row before. Item 1002 and the reset of map 0, for instance,
        // expect the same curve.
        store(101 + row.map, {0.3f}, {0.3f});
        answerMenu(vel(), row.item);
        const InterpolatedData curve = stored(101 + row.map);
        EXPECT_EQ(curve.keys, row.keys) << row.map << " " << row.item;
        EXPECT_EQ(curve.values, row.values) << row.map << " " << row.item;
        EXPECT_EQ(announced().front(), kVelocityGroup) << row.map << " " << row.item;
        EXPECT_EQ(vel().getCurve().keys, row.keys) << "the view reloaded";
    }
    EXPECT_EQ(x.back(), 1.0f);

    // "View" ticks the shown map; the sustain map has no presets.
    vel().openMenu(-1);
    EXPECT_EQ(world.boxes.menus.back().ids(), (std::vector<int>{100, 101, 102, 5000, 5001, 5002}));
    // Entries 3 to 5 are the three maps, and the last row of the table left map 2 on show.
    for (size_t i = 3; i < 6; ++i) EXPECT_EQ(world.boxes.menus.back().items[i].ticked, i == 5);
}

TEST_F(CurveViewsTest, PlayedVelocitiesLightTheirColumnsAndFade) {
    showNoteOnMap();
    const size_t n = vel().getHitCounters().size();
    // There is one counter for each pixel column including both edges, hence width plus one.
    ASSERT_EQ(n, static_cast<size_t>(vel().getGraphArea().getWidth() + 1));
    const auto lit = [this] {
        std::vector<size_t> out;
        for (size_t i = 0; i < vel().getHitCounters().size(); ++i)
            if (vel().getHitCounters()[i] > 0) out.push_back(i);
        return out;
    };
    const auto midi = [](int type, int value) {
        return std::vector<TimedMidiMsg>{{MidiMsg(type, 60, value, 7, 0), 0.0}};
    };
    vel().midiEventsReceived(midi(MidiMsg::NoteOn, 127));
    vel().midiEventsReceived(midi(MidiMsg::NoteOff, 0));
    // Velocity 127 falls in the last column, n - 1, and not one past it. The note-off leaves no
    // line because the note-on map is shown.
    EXPECT_EQ(lit(), std::vector<size_t>{n - 1});
    EngineEvent key;
    key.type = 0;
    key.value = 0.25f;
    vel().keyboardMidiSent(key);
    // A value is multiplied by the column count and cut to a whole number: with 201 columns, 0.25
    // gives 50.25 and so column 50.
    EXPECT_EQ(lit(), (std::vector<size_t>{static_cast<size_t>(0.25f * static_cast<float>(n)), n - 1}));

    page->showVelocityOrNextMap();  // the note-off map, lines cleared
    EXPECT_TRUE(lit().empty());
    vel().midiEventsReceived(midi(MidiMsg::NoteOff, 0));
    // On this map a note-off with velocity 0 lights the middle column and not the first.
    EXPECT_EQ(lit(), std::vector<size_t>{static_cast<size_t>(0.5f * static_cast<float>(n))});

    page->showVelocityOrNextMap();  // the sustain map
    vel().midiEventsReceived(midi(MidiMsg::NoteOn, 100));
    vel().midiEventsReceived(midi(MidiMsg::Controller, 100));
    EXPECT_TRUE(lit().empty());
    // The sustain map ignores both notes and controller messages. It follows the value of
    // parameter 1, which the view reads when the hub notifies it.
    ASSERT_TRUE(ParamRef::setUnitValue(ParamRef(1), &world.aup(), 0.75f));
    EXPECT_TRUE(lit().empty()) << "only at the next notification";
    ParamGroupMask none;
    // An empty mask is enough, so the view reads the value whichever groups are announced.
    world.manager->broadcastParamChanges(none);
    EXPECT_EQ(lit(), std::vector<size_t>{static_cast<size_t>(0.75f * static_cast<float>(n))});
    for (int tick = 0; tick < 3; ++tick) vel().timerCallback();
    world.manager->broadcastParamChanges(none);
    // Each tick takes one off the counter. Had the unchanged value counted as a new hit, the
    // counter would be back at kFreshHit.
    EXPECT_EQ(vel().getHitCounters()[lit().front()], VelocityComponent::kFreshHit - 3) << "unchanged: not lit again";

    // Together with the three ticks above, 21 ticks count the line down and the last of them still
    // repaints to erase it. The next tick finds nothing to fade and must not repaint.
    for (int tick = 3; tick < 21; ++tick) {
        vel().timerCallback();
        EXPECT_TRUE(vel().didLastTickRepaint()) << tick;
    }
    vel().timerCallback();
    EXPECT_FALSE(vel().didLastTickRepaint());
    EXPECT_TRUE(lit().empty());

    // A fresh line is brighter than the base colour, at 14 it is the plain opaque colour, and
    // older lines fade through alpha.
    EXPECT_EQ(VelocityComponent::hitLineColour(21), juce::Colour(0xff70c070).brighter(1.425f));
    EXPECT_EQ(VelocityComponent::hitLineColour(14), juce::Colour(0xff70c070).withAlpha(1.0f));
    EXPECT_EQ(VelocityComponent::hitLineColour(4), juce::Colour(0xff70c070).withAlpha(0.3f));
}

TEST_F(CurveViewsTest, ThePageCyclesTheMapsAndResetsTheShownView) {
    showNoteOnMap();
    store(100, {100, 1000}, {3, -3});
    store(101, {0.2f}, {0.2f});
    page->buttonClicked(page->resetButton());
    EXPECT_EQ(stored(101).keys, (std::vector<float>{0, 1}));
    EXPECT_EQ(stored(100).keys, (std::vector<float>{100, 1000})) << "only the shown view resets";

    // The velocity view is already up, so this click moves on to map 1. The later click, made from
    // the equaliser, only brings that map back.
    page->buttonClicked(page->velButton());
    page->buttonClicked(page->eqButton());
    EXPECT_FALSE(page->isVelocityViewShown());
    page->buttonClicked(page->resetButton());
    EXPECT_TRUE(stored(100).isConstant());
    page->buttonClicked(page->velButton());
    EXPECT_TRUE(page->isVelocityViewShown());
    EXPECT_EQ(vel().getMapIndex(), 1) << "back on the map shown before";
    EXPECT_EQ(vel().getState(), 1);

    EngineEvent key;
    key.type = 1;
    key.value = 0.5f;
    // From map 1 the clicks go to 2, wrap to 0 and return to 1. A key event is sent before each
    // click so that a line carried over to the next map would show in the counters.
    for (int expected : {2, 0, 1}) {
        vel().keyboardMidiSent(key);
        page->buttonClicked(page->velButton());
        EXPECT_EQ(vel().getMapIndex(), expected);
        EXPECT_EQ(vel().getState(), expected);
        EXPECT_EQ(vel().getParamRef(), ParamRef(static_cast<std::uint16_t>(101 + expected)));
        for (unsigned c : vel().getHitCounters()) EXPECT_EQ(c, 0u);
    }
    EXPECT_TRUE(vel().isVisible());
    EXPECT_FALSE(eq().isVisible());
}

}  // namespace
}  // namespace qndl
