// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum profile's window in the open editor: the control rail
// (presses, previews, double-clicks, moves, the written profiles, the kept
// selection), the chart's drawing, clipboard and menu, and the window's
// tools, draw modes and reset. The synthetic instrument lists 4 partials
// for every note.
#include "editor/note_editors/spectrum_selector.h"
#include "editor/note_editors/spectrum_window.h"
#include "gui/clipboard_access.h"
#include "params/records/user_values.h"
#include "tests/editor/note_editors/note_window_rig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

using test::NoteWindowWorld;

// Exercises the spectrum profile window by sending mouse events to its rail and chart and by
// pressing its buttons, then comparing the stored profiles with what the window shows. The stored
// list holds profiles for single notes; a key with one is a control note and can be edited, while
// other keys only display. An edit in the window goes into the list and is announced, and an
// announcement from elsewhere makes the window rebuild its notes. The helpers write, announce and
// look up by note, because indices and rectangles change with the instrument and the size.
NoteProfile profileAt(float note, std::vector<float> values) {
    NoteProfile profile;
    profile.noteKey = note;
    std::vector<float> keys;
    // The curve's keys are partial indices from 0, so the first partial is read with evaluate(0).
    for (size_t i = 0; i < values.size(); ++i) keys.push_back(static_cast<float>(i));
    profile.spectrum.setFloatPoints(keys, values);
    return profile;
}

// Works on the spectrum pair, key 24. Its window is a different type from the other pairs'
// windows, so the fixture has its own open instead of using the one in NoteWindowWorld.
class SpectrumWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is emptied before the window opens, so tests start without a control note.
        setProfiles({});
        window = open();
        ASSERT_NE(window, nullptr);
    }
    SpectrumFineTuneComponent* open() {
        notes.world.manager->showNoteEditWindow(NoteWindowWorld::pairOf(24), window_mode::kShow, nullptr, 0);
        test::runPendingMessages();
        // Looked up by title, as the manager names its entries; null if the entry is missing or
        // holds another kind of window.
        DetachableWindowManager::Entry* entry = notes.windows().findEntryByName("Spectrum Profile");
        return entry != nullptr ? dynamic_cast<SpectrumFineTuneComponent*>(entry->content.get()) : nullptr;
    }
    FTProfileControlSelector& selector() { return window->selector(); }
    FTProfileBars& chart() { return selector().chart(); }
    void setProfiles(ProfilData profiles) {
        {
            // Held for the write alone and released before the announcement, on which the window
            // reads the list again.
            const AupLock lock(notes.world.aup(), aup_level::kValues);
            notes.world.aup().userValues().profilFine = std::move(profiles);
        }
        notes.announce(group::kAllButStatusFigures);
    }
    ProfilData profiles() {
        const AupLock lock(notes.world.aup(), aup_level::kValues);
        // Copies under the lock, so the indexing in the tests works on a snapshot.
        return notes.world.aup().userValues().profilFine;
    }
    std::vector<float> profileKeys() {
        std::vector<float> keys;
        for (const NoteProfile& p : profiles()) keys.push_back(p.noteKey);
        return keys;
    }
    // Matches the note number exactly. An unknown note fails the test but still returns index 0,
    // which needs a rail with at least one key.
    int indexOf(float note) {
        for (const SpectrumNote& n : selector().notes)
            if (n.noteKey == note) return n.index;
        ADD_FAILURE() << note;
        return 0;
    }
    // The reference points into the selector's list, so it should not be kept across a change that
    // rebuilds the notes.
    const SpectrumNote& noteOf(float note) { return selector().notes[static_cast<size_t>(indexOf(note))]; }
    // Computed anew on each call, so it fits the current width of the rail.
    int railX(float note) { return (noteOf(note).x0 + noteOf(note).x1) / 2; }
    int railY() { return selector().railArea.getCentreY(); }
    // The optional point is where the button went down; a drag needs it, a plain press does not.
    juce::MouseEvent on(juce::Component& c, int x, int y, int mods = juce::ModifierKeys::leftButtonModifier,
                        std::optional<juce::Point<float>> down = std::nullopt) {
        return test::mouseAt(c, {static_cast<float>(x), static_cast<float>(y)}, juce::ModifierKeys(mods), down);
    }
    void doubleClick(float note) { selector().mouseDoubleClick(on(selector(), railX(note), railY())); }
    // Shows a control note with these deviations.
    void showControl(float note, std::vector<float> values) {
        // The profile has to be stored first: its announcement makes the key a control note, and
        // showNote then displays it with its values.
        setProfiles({profileAt(note, std::move(values))});
        selector().showNote(indexOf(note));
    }
    // Needs a shown note, since the pointer is not checked.
    std::vector<float> shown() { return chart().shownNote()->deviation; }

    NoteWindowWorld notes;
    MemoryClipboard clipboard;
    SpectrumFineTuneComponent* window = nullptr;
};

TEST_F(SpectrumWindowTest, WithoutProfilesTheLowestKeyShowsAndTheToolsDoNothing) {
    ASSERT_EQ(selector().notes.size(), 88u);
    for (const SpectrumNote& note : selector().notes) {
        EXPECT_FALSE(note.isControl);
        EXPECT_EQ(note.deviation, std::vector<float>(4, 0.0f));
        EXPECT_EQ(note.fullSpectrum.size(), 4u);
    }
    EXPECT_EQ(chart().shownIndex(), 0);
    // Shown and selected are separate: the chart displays key 0 although nothing has been
    // selected.
    EXPECT_EQ(selector().selectedNote, -1);
    // The shown key has no profile, so the tool has nothing to edit and must not create one.
    window->buttonClicked(window->randomizeButton());
    EXPECT_TRUE(profiles().empty());
    // The key of note 60 lies at 253 at the initial width, 48 and 72 an octave of 77 either side.
    EXPECT_EQ(noteOf(60).x0, 253);
    // The 253 is 1 column of margin, 3 outer keys of 7 and 3 octaves of 77: 1 + 21 + 231.
    EXPECT_EQ(noteOf(48).x0, 253 - 77);
    EXPECT_EQ(noteOf(72).x0, 253 + 77);
}

TEST_F(SpectrumWindowTest, ADoubleClickOnTheRailAddsOrRemovesAControlNote) {
    doubleClick(60);
    ASSERT_EQ(profileKeys(), std::vector<float>{60});
    // A new control note gets one point for each of the 4 partials, not an empty curve.
    EXPECT_EQ(profiles()[0].spectrum.keys, (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(chart().shownIndex(), indexOf(60));
    EXPECT_TRUE(noteOf(60).isControl);
    doubleClick(60);
    EXPECT_TRUE(profiles().empty());
}

TEST_F(SpectrumWindowTest, PressesCountUpToFourPixelsOutsideTheRail) {
    const int top = selector().railArea.getY();
    struct Case {
        int y;
        bool counts;
    };
    // getBottom is the first row below the rail, so +3 is the fourth row outside, matching -4 at
    // the top.
    for (const Case& c : {Case{top - 4, true}, Case{top - 5, false}, Case{selector().railArea.getBottom() + 3, true}}) {
        // Puts another note on show first, so that a press which does not count leaves a visible
        // difference.
        selector().showNote(0);
        selector().mouseDown(on(selector(), railX(60), c.y));
        EXPECT_EQ(chart().shownIndex() == indexOf(60), c.counts) << c.y;
        selector().mouseUp(on(selector(), railX(60), c.y, 0));
        // Uses another key than the press, so the two checks cannot satisfy each other.
        selector().mouseDoubleClick(on(selector(), railX(62), c.y));
        EXPECT_EQ(noteOf(62).isControl, c.counts) << c.y;
        // Removes the control note that a counted double-click added, so the next case starts
        // empty.
        setProfiles({});
    }
}

TEST_F(SpectrumWindowTest, ADragPreviewsTheNotesPassedAndLeavingShowsTheSelectedOne) {
    // Selects note 60, the one to which the chart has to return at the end.
    doubleClick(60);
    selector().mouseDown(on(selector(), railX(40), railY()));
    EXPECT_EQ(chart().shownIndex(), indexOf(40));
    // The mouse is 30 pixels below the middle of the rail, but once a press has begun there, the
    // drag goes by the horizontal position.
    selector().mouseDrag(on(selector(), railX(45), railY() + 30, juce::ModifierKeys::leftButtonModifier,
                            juce::Point<float>(railX(40), railY())));
    EXPECT_EQ(chart().shownIndex(), indexOf(45));
    selector().mouseExit(on(selector(), -5, -5, 0));
    EXPECT_EQ(chart().shownIndex(), indexOf(60));
}

TEST_F(SpectrumWindowTest, AControlNoteMovesAlongTheRailAndReplacesAnother) {
    setProfiles({profileAt(48, {1, 1, 1, 1}), profileAt(72, {2, 2, 2, 2})});
    // Dropped off the keys: nothing changes, the source is selected.
    selector().mouseDown(on(selector(), railX(48), railY()));
    // Two columns from the right edge there is no key, so the drop has no target.
    selector().mouseUp(on(selector(), selector().getWidth() - 2, railY(), 0));
    EXPECT_EQ(profileKeys(), (std::vector<float>{48, 72}));
    EXPECT_EQ(selector().selectedNote, indexOf(48));
    selector().mouseDown(on(selector(), railX(48), railY()));
    selector().mouseUp(on(selector(), railX(72), railY(), 0));
    ASSERT_EQ(profileKeys(), std::vector<float>{72});
    // The profile now at 72 has the value 1 that came from 48, so the moved note replaced the 2
    // stored there.
    EXPECT_FLOAT_EQ(profiles()[0].spectrum.evaluate(2.0f), 1.0f);
    EXPECT_EQ(selector().selectedNote, indexOf(72));
}

TEST_F(SpectrumWindowTest, ProfilesOutOfOrderOrOnOneKeyMarkEachKeyOnceAndAreWrittenInRailOrder) {
    // 48.2 falls on the same key as 48, and 72 comes first. The rail has to cope with both the
    // order and the double.
    setProfiles({profileAt(72, {2, 2, 2, 2}), profileAt(48, {1, 1, 1, 1}), profileAt(48.2f, {1, 1, 1, 1})});
    EXPECT_TRUE(noteOf(48).isControl);
    EXPECT_TRUE(noteOf(72).isControl);
    doubleClick(60);
    // The double-click writes the list anew from the rail's keys, from low to high, so the second
    // profile on key 48 is gone.
    EXPECT_EQ(profileKeys(), (std::vector<float>{48, 60, 72}));
    EXPECT_FLOAT_EQ(profiles()[0].spectrum.evaluate(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(profiles()[2].spectrum.evaluate(0.0f), 2.0f);
}

TEST_F(SpectrumWindowTest, AnEditOfALibraryPresetMarksThePairModified) {
    EXPECT_EQ(window->listButton()->getButtonText(), "Spectrum Profile");
    doubleClick(60);
    EXPECT_EQ(window->listButton()->getButtonText(), "Spectrum Profile (*)");
    EXPECT_TRUE(FineTuneComponent::isModified(*window, NoteWindowWorld::pairOf(24)));
    // The empty list matches the library's preset again, so the mark goes without a reset.
    setProfiles({});
    EXPECT_EQ(window->listButton()->getButtonText(), "Spectrum Profile");
}

TEST_F(SpectrumWindowTest, BothNoteWindowsRebuildOnTheOthersAnnouncement) {
    // Created directly and owned here, so both windows exist at once without the manager replacing
    // one by the other.
    std::unique_ptr<juce::Component> other(FineTuneComponent::create(NoteWindowWorld::pairOf(27), notes.world.manager.get()));
    auto* strike = dynamic_cast<NoteParamFineTuneComponent*>(other.get());
    ASSERT_NE(strike, nullptr);
    // Written behind both windows' backs, seen at the other window's next commit.
    InterpolatedData doubled;
    doubled.setConstant(2.0f);
    // Unlike setCurve of the fixture's world, this sends no announcement, so the strike window
    // still shows the old curve.
    ASSERT_TRUE(ParamRef::setCurve(test::kStrikeCurve, &notes.world.aup(), doubled));
    doubleClick(60);
    // The double-click's own announcement made the other window rebuild: 0.125 * 2 = 0.25.
    EXPECT_FLOAT_EQ(strike->graph()->bars[10].value, 0.25f);
    {
        const AupLock lock(notes.world.aup(), aup_level::kValues);
        notes.world.aup().userValues().profilFine = {profileAt(72, {5, 5, 5, 5})};
    }
    // The same in the other direction: committing the bars announces, and the spectrum window
    // picks up the list written above.
    strike->graph()->commitBars();
    EXPECT_TRUE(noteOf(72).isControl);
    EXPECT_FALSE(noteOf(60).isControl);
}

TEST_F(SpectrumWindowTest, ReopeningShowsTheNoteSelectedAtClosing) {
    doubleClick(72);
    // The second double-click removes the profile again but leaves the key selected, so what is
    // remembered is the selection, not a control note.
    doubleClick(72);
    EXPECT_EQ(selector().selectedNote, indexOf(72));
    notes.world.manager->showNoteEditWindow(NoteWindowWorld::pairOf(24), window_mode::kHide, window, 0);
    // The closing is finished by the queued messages. The old pointer must not be used after this
    // and is replaced by the next line.
    test::runPendingMessages();
    window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(selector().selectedNote, indexOf(72));
    EXPECT_EQ(chart().shownIndex(), indexOf(72));
}

TEST_F(SpectrumWindowTest, CopyAndPasteOfAControlNotesValues) {
    showControl(60, {0, -3, 2, 0});
    chart().copyToClipboard();
    EXPECT_EQ(clipboard.text, "Spectrum Profile{60} = [0, -3, +2, 0]");  // the value texts of the partials' key
    struct Case {
        const char* text;
        std::vector<float> result;
    };
    // An unreadable value or missing brackets reject the whole text. A valid list goes to the
    // shown note whatever note its prefix names, values are held within -80 to 80, partials past
    // the end are dropped, and those not given keep their values.
    for (const Case& c : {Case{"[1, 2, x]", {0, -3, 2, 0}}, Case{"4, 5", {0, -3, 2, 0}},
                          Case{"Spectrum Profile{72} = [4, 5]", {4, 5, 2, 0}}, Case{"[100, -100, 1, 1, 1, 1]", {80, -80, 1, 1}}}) {
        showControl(60, {0, -3, 2, 0});
        clipboard.text = c.text;
        window->pasteFromClipboard();
        EXPECT_EQ(shown(), c.result) << c.text;
    }
    // Note 50 has no profile, so the paste must leave its derived values alone.
    selector().showNote(indexOf(50));
    const std::vector<float> plain = shown();
    clipboard.text = "[7]";
    window->pasteFromClipboard();
    EXPECT_EQ(shown(), plain);
}

TEST_F(SpectrumWindowTest, TheMenuOffersZeroAndPasteOnlyOnAControlNote) {
    selector().showNote(indexOf(50));
    chart().mouseDown(on(chart(), 20, 20, juce::ModifierKeys::rightButtonModifier));
    showControl(60, {3, 3, 3, 3});
    // Queued after the first menu, which therefore closes without a choice; the answer is taken by
    // the second one.
    notes.world.boxes.menuAnswers.push_back(1);
    // A left press with ctrl opens the menu just as the right button does.
    chart().mouseDown(on(chart(), 20, 20, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    ASSERT_EQ(notes.world.boxes.menus.size(), 2u);
    EXPECT_EQ(notes.world.boxes.menus[0].ids(), std::vector<int>{2});
    EXPECT_EQ(notes.world.boxes.menus[1].ids(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(notes.world.boxes.menus[1].texts()[0], "Set to zero");
    // Choosing the first item also stores the zeros, not just the display.
    EXPECT_FLOAT_EQ(profiles()[0].spectrum.evaluate(1.0f), 0.0f);
}

TEST_F(SpectrumWindowTest, DrawingFollowsTheModeOnAControlNoteOnly) {
    const juce::Rectangle<int> area = chart().chart;
    const auto rowOf = [&](float db) {
        // The reverse of the chart's scale: rows grow downward, so the height is taken off the
        // bottom edge. Rounding to a row is why the checks allow 1 dB.
        return static_cast<int>(std::lround(area.getBottom() - chart().unitOf(db) * area.getHeight()));
    };
    const int x = (chart().bars[0].x0 + chart().bars[0].x1) / 2;
    // A plain note takes no stroke.
    chart().mouseDown(on(chart(), x, rowOf(10)));
    chart().mouseUp(on(chart(), x, rowOf(10), 0));
    EXPECT_EQ(shown()[0], 0.0f);
    struct Case {
        int mode;
        float from, to;
        bool crosses;
    };
    // Mode 2 accepts a stroke from 10 to 5, which shortens the bar, but not one to -10 on the
    // other side of zero. Modes 1 and 3 take the value as drawn.
    for (const Case& c : {Case{1, 10, -10, true}, Case{2, 10, -10, false}, Case{3, 10, -10, true}, Case{2, 10, 5, true}}) {
        showControl(60, {c.from, 0, 0, 0});
        chart().drawMode = c.mode;
        chart().mouseDown(on(chart(), x, rowOf(c.to)));
        chart().mouseUp(on(chart(), x, rowOf(c.to), 0));
        if (c.crosses) EXPECT_NEAR(shown()[0], c.to, 1.0f) << c.mode;
        else EXPECT_FLOAT_EQ(shown()[0], c.from) << c.mode;
    }
}

TEST_F(SpectrumWindowTest, AFastStrokeEditsEveryBarCrossedAndShiftATenth) {
    showControl(60, {0, 0, 0, 0});
    const juce::Rectangle<int> area = chart().chart;
    const auto rowOf = [&](float db) {
        return static_cast<int>(std::lround(area.getBottom() - chart().unitOf(db) * area.getHeight()));
    };
    const auto centre = [&](int bar) { return (chart().bars[static_cast<size_t>(bar)].x0 + chart().bars[static_cast<size_t>(bar)].x1) / 2; };
    const int top = rowOf(20), bottom = rowOf(-20);
    chart().mouseDown(on(chart(), centre(0), top));
    // One event leaps from bar 0 to bar 3. The bars between must get values along the line, so
    // they fall step by step from 20 to -20.
    chart().mouseDrag(on(chart(), centre(3), bottom, juce::ModifierKeys::leftButtonModifier, juce::Point<float>(centre(0), top)));
    chart().mouseUp(on(chart(), centre(3), bottom, 0));
    const std::vector<float> stroke = shown();
    EXPECT_NEAR(stroke[0], 20.0f, 2.0f);
    EXPECT_NEAR(stroke[3], -20.0f, 2.0f);
    EXPECT_GT(stroke[1], stroke[2]);
    EXPECT_LT(stroke[1], stroke[0]);
    EXPECT_GT(stroke[2], stroke[3]);
    // Shift: the pressed bar moves by a tenth of the motion, wherever the mouse goes.
    showControl(60, {0, 0, 0, 0});
    const int shift = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier;
    const int middle = rowOf(0);
    chart().mouseDown(on(chart(), centre(1), middle, shift));
    chart().mouseDrag(on(chart(), centre(3), middle - 50, shift, juce::Point<float>(centre(1), middle)));
    // 0 dB lies at 0.5 on the unit scale. The 50 pixels count as 5, so the value rises by 5
    // divided by the chart's height.
    EXPECT_NEAR(chart().unitOf(shown()[1]) - 0.5f, 50.0f * 0.1f / area.getHeight(), 1e-3f);
    // The mouse ended over bar 3, which must stay as it was, since shift ties the drag to the
    // pressed bar.
    EXPECT_EQ(shown()[3], 0.0f);
}

TEST_F(SpectrumWindowTest, TheWheelStepsTheModesPartialsOnAControlNoteOnly) {
    juce::MouseWheelDetails up{};
    up.deltaY = 0.01f;  // under the minimum step
    const int x = chart().bars[0].x0;
    selector().showNote(indexOf(50));
    // Note 50 is plain, so the wheel changes nothing; the check that follows would show a step.
    chart().mouseWheelMove(on(chart(), x, 20, 0), up);
    EXPECT_EQ(shown(), std::vector<float>(4, 0.0f));
    showControl(60, {0, 0, 0, -10});
    chart().drawMode = 4;  // Harmonic 1 from the first partial: all four
    chart().mouseWheelMove(on(chart(), x, 20, 0), up);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(chart().unitOf(shown()[static_cast<size_t>(i)]), 0.51f, 1e-4f) << i;
    EXPECT_NEAR(chart().unitOf(shown()[3]), chart().unitOf(-10.0f) + 0.01f, 1e-4f);  // toward 0 dB: no hair-cut rule here
}

TEST_F(SpectrumWindowTest, ToolsWorkFromTheValuesAtTheGesturesStart) {
    showControl(60, {3, -2, 1, 0});
    const std::vector<float> start = shown();
    chart().startToolGesture();
    chart().applyTool(true, 0.2f);
    EXPECT_NE(shown(), start);
    // The amount is applied to the values saved at the start, not to the current ones. Below 0.01
    // it gives those values back unchanged, so a drag can be undone by returning.
    chart().applyTool(true, 0.005f);  // dragged back under 0.01
    EXPECT_EQ(shown(), start);
    window->buttonClicked(window->randomizeButton());
    EXPECT_EQ(chart().seedPool.size(), 5u);
    const std::vector<float> first = shown();
    // A further click must not repeat the first result.
    window->buttonClicked(window->randomizeButton());
    EXPECT_NE(shown(), first);
    // Two rescale clicks: the farthest value moves by 0.02 on the unit scale each time.
    showControl(60, {3, -2, 1, 0});
    // 3 lies farther from 0 than -2 or 1, so its distance from the centre of the unit scale is
    // what grows: by 0.02 after one click and 0.04 after two.
    const float far0 = chart().unitOf(3.0f) - 0.5f;
    window->buttonClicked(window->rescaleButton());
    EXPECT_NEAR(chart().unitOf(shown()[0]) - 0.5f, far0 + 0.02f, 1e-4f);
    window->buttonClicked(window->rescaleButton());
    EXPECT_NEAR(chart().unitOf(shown()[0]) - 0.5f, far0 + 0.04f, 1e-4f);
    // With every value at zero there is no farthest one to scale from, and the click must leave
    // the zeros as they are.
    showControl(60, {0, 0, 0, 0});
    window->buttonClicked(window->rescaleButton());
    EXPECT_EQ(shown(), std::vector<float>(4, 0.0f));
}

TEST_F(SpectrumWindowTest, AGestureStopsWhenAnotherNoteIsShown) {
    setProfiles({profileAt(48, {1, 1, 1, 1}), profileAt(72, {2, 2, 2, 2})});
    selector().showNote(indexOf(48));
    // Begins a gesture whose start values belong to note 48. Applying them after the change would
    // write them over note 72.
    window->dragStarted(window->smoothButton(), false);
    selector().showNote(indexOf(72));
    // No new dragStarted came after the change of note, so drags from the other buttons are
    // ignored too.
    window->dragged(window->randomizeButton(), 0.5f);
    window->dragged(window->rescaleButton(), 0.5f);
    EXPECT_EQ(shown(), std::vector<float>(4, 2.0f));
    EXPECT_FLOAT_EQ(profiles()[0].spectrum.evaluate(0.0f), 1.0f);
}

TEST_F(SpectrumWindowTest, DrawModeMenuAndButtonText) {
    // The number queued is the menu item's id, which is also the draw mode stored afterwards.
    notes.world.boxes.menuAnswers.push_back(12);
    window->buttonClicked(window->drawModeButton());
    ASSERT_EQ(notes.world.boxes.menus.size(), 1u);
    const std::vector<test::RecordedMenuItem>& items = notes.world.boxes.menus[0].items;
    ASSERT_EQ(items.size(), 12u);
    for (const test::RecordedMenuItem& item : items) EXPECT_FALSE(item.ticked);
    EXPECT_EQ(items[1].text, "hair cut");
    EXPECT_EQ(window->drawModeButton()->getButtonText(), "Octave");
    EXPECT_EQ(chart().drawMode, 12);
    EXPECT_FALSE(window->fullSpectrumButton()->isVisible());
    EXPECT_EQ(window->fullSpectrumButton()->getButtonText(), "full spectrum");
}

TEST_F(SpectrumWindowTest, ResetGivesTheShownNoteTheLibrarysProfileAndKeepsTheOthers) {
    EXPECT_TRUE(window->resetButton()->isEnabled());
    setProfiles({profileAt(48, {1, 1, 1, 1})});
    // Note 60 has no profile yet; reset works on it all the same and makes it a control note.
    selector().showNote(indexOf(60));
    window->buttonClicked(window->resetButton());
    EXPECT_EQ(profileKeys(), (std::vector<float>{48, 60}));
    EXPECT_TRUE(noteOf(60).isControl);
    {
        const AupLock lock(notes.world.aup(), aup_level::kAll);
        notes.world.aup().presetInfo().name = "Not in the library";
    }
    notes.announce(group::kAllButStatusFigures);
    // Without a library preset the button is disabled but stays visible, whereas the other pairs'
    // window hides it.
    EXPECT_FALSE(window->resetButton()->isEnabled());
    EXPECT_TRUE(window->resetButton()->isVisible());
}

TEST_F(SpectrumWindowTest, AResizeAndAnInstrumentChangeKeepTheShownNoteValid) {
    doubleClick(100);
    window->setSize(window->getWidth() * 2, window->getHeight() + 40);
    ASSERT_NE(chart().shownNote(), nullptr);
    EXPECT_EQ(chart().shownNote()->noteKey, 100.0f);
    EXPECT_EQ(chart().bars.size(), 4u);
    // The new keys are 40 to 69, so note 100 and its old index no longer exist. The highest key,
    // index 29, is the nearest.
    notes.setKeys(30, 40, 12, 20);
    ASSERT_NE(chart().shownNote(), nullptr);
    EXPECT_LT(chart().shownIndex(), 30);
    EXPECT_EQ(chart().shownNote()->noteKey, 69.0f);  // the nearest of the new keys to 100
    // A wheel event after the change checks that the bars and the note still fit together.
    chart().mouseWheelMove(on(chart(), chart().bars[0].x0, 20, 0), juce::MouseWheelDetails{});
    // Without any key there is nothing to show, so the note is null and no bars remain from
    // before.
    notes.setKeys(0, 40, 12, 20);
    EXPECT_EQ(chart().shownNote(), nullptr);
    EXPECT_TRUE(chart().bars.empty());
}

TEST_F(SpectrumWindowTest, BarsShrinkByEightsToOnePixelAndSpreadTheSparePixels) {
    SpectrumNote& note = selector().notes[static_cast<size_t>(indexOf(60))];
    // Written straight into the selector's list to get more partials than the instrument's 4;
    // showNote then lays out the bars for them.
    note.deviation.assign(300, 0.0f);
    selector().showNote(indexOf(60));
    const std::vector<int>& widths = chart().widths;
    // The chart draws as many bars as there are partials or as fit, whichever is fewer.
    EXPECT_EQ(chart().bars.size(), std::min<size_t>(300, widths.size()));
    EXPECT_EQ(chart().bars[0].x1 - chart().bars[0].x0 + 1, widths[0]);
    // The bars in gold on a control note, grey on a plain one; the rail's
    // control notes in their own gold.
    const juce::Image shot = window->createComponentSnapshot(window->getLocalBounds(), true);
    // The chart's position is relative to the selector and the selector's to the window, so both
    // are added to find a pixel in the picture.
    const juce::Point<int> origin = chart().getBounds().getPosition() + selector().getPosition();
    const int barX = origin.x + chart().bars[0].x0;
    const int lineY = origin.y + chart().chart.getCentreY();
    EXPECT_NE(shot.getPixelAt(barX, lineY - 3), juce::Colour(0xffffd700u));  // no deviation: nothing above the line
    doubleClick(60);
    // The index is looked up again because the double-click rebuilt the notes. Ten decibels lift
    // the bars well over the three rows above the line that are sampled.
    selector().notes[static_cast<size_t>(indexOf(60))].deviation.assign(4, 10.0f);
    selector().commitProfiles();
    selector().showNote(indexOf(60));
    const juce::Image gold = window->createComponentSnapshot(window->getLocalBounds(), true);
    EXPECT_EQ(gold.getPixelAt(barX, lineY - 3), juce::Colour(0xffffd700u));
    const SpectrumNote& control = noteOf(60);
    EXPECT_EQ(gold.getPixelAt(selector().getX() + control.x1 - 1, selector().getY() + selector().railArea.getBottom() - 2),
              juce::Colour(0xffd5b711u));
    // Note 62 is plain and takes its values from the sole control note, so its bar has the same
    // height and differs in colour.
    selector().showNote(indexOf(62));
    const juce::Image grey = window->createComponentSnapshot(window->getLocalBounds(), true);
    EXPECT_EQ(grey.getPixelAt(barX, lineY - 3), juce::Colour(0xffb0b080u));
}

TEST_F(SpectrumWindowTest, AChartNarrowerThanABarStillGetsOne) {
    SpectrumNote& note = selector().notes[static_cast<size_t>(indexOf(60))];
    note.deviation.assign(10, 0.0f);
    chart().setSize(9, 50);
    // Set after the resize and before showNote, so the layout is made with 7 pixels, fewer than
    // the first bar's 11.
    chart().availableWidth = 7;
    selector().showNote(indexOf(60));
    EXPECT_EQ(chart().widths, std::vector<int>{11});
    // Ten partials are there, but a single bar is drawn, and it is not dropped for being too wide.
    EXPECT_EQ(chart().bars.size(), 1u);
}

}  // namespace
}  // namespace qndl
