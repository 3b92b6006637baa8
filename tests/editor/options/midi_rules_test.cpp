// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI page's rule list, its range sliders and the latest-events list:
// texts per rule, the message and action menus and what their answers
// make, answers that outlive their rule, the display names, the slider's
// text and wheel, and the rows of the latest events.
#include "editor/options/latest_midi_events_list.h"
#include "editor/options/midi_action_names.h"
#include "editor/options/midi_mapping_row.h"
#include "editor/options/options_midi_page.h"
#include "editor/toolbar/presets_menu.h"
#include "params/table/automatable_params.h"
#include "tests/editor/editor_world.h"
#include "tests/editor/main_window/widget_rig.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Feeds rules into the processor's mapping set, builds the page over them and checks how rows
// show, edit and keep them; the later tests cover the action names, the range slider and the
// latest-events list. The fixture's install() stores a sorted set and then makes a new page, so
// tests find rules by content where sorting may have moved them. Edits go from a row's menu or
// slider into the shared set, from which editorSet() takes a copy for comparison. Channels are
// stored from 0 and shown from 1, with 255 for a rule that takes any channel.
MidiMapping rule(const MidiMsg& event, const MidiMappingActionData& action) { return MidiMapping(event, action); }

// Holds a page over rules that the test chose itself. The page is declared after the world and so
// is destroyed before it.
class MidiRulesTest : public ::testing::Test {
protected:
    MidiRulesTest() {
        {
            // The user-parameter list, as the processor's parameter sync brings it.
            const AupLock lock(world.aup(), aup_level::kLists);
            // Filled before the page is built, so the parameter list is there for rows and menus
            // that deal with parameters.
            AllUserParams::build(world.aup().userParams());
        }
        install({});
    }

    // Stores the rules as the current set and replaces the page, so rows of an earlier page are
    // gone afterwards. The rules are sorted once after all are added, so a row's index can differ
    // from its place in the argument.
    void install(const std::vector<MidiMapping>& rules) {
        MidiMappingSet set;
        set.setName("Test rules");
        for (const MidiMapping& r : rules) set.addMapping(r, false);
        set.sortAndUpdateDigest();
        {
            // The lock ends with this block, before the page is built and reads the set itself.
            const AupLock lock(world.aup(), aup_level::kLists);
            world.aup().mappingSet().assign(set);
        }
        page = std::make_unique<MidiPanel>(world.manager.get());
        // Without a size the list would have no visible rows, and row() finds components for
        // visible rows only.
        page->ruleList().setSize(604, 216);
        page->ruleList().updateContent();
    }
    // A copy made under the lock; it stays as it was while the rows go on editing the shared set.
    MidiMappingSet editorSet() {
        const AupLock lock(world.aup(), aup_level::kLists);
        return *dynamic_cast<const MidiMappingSet*>(world.aup().mappingSet().get());
    }
    // Tests ask for the row again after an edit instead of keeping the reference, since an edit
    // can re-sort the list and installing rules replaces the page.
    MidiMappingsListBoxModel::RowComponent& row(int index) {
        auto* found = dynamic_cast<MidiMappingsListBoxModel::RowComponent*>(
            page->ruleList().getComponentForRowNumber(index));
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // The answer must be waiting before the click is handled; 0 dismisses the menu.
    void choose(juce::Button& button, int answer) {
        world.boxes.menuAnswers.push_back(answer);
        button.triggerClick();
        test::runPendingMessages();
    }

    test::EditorWorld world;
    std::unique_ptr<MidiPanel> page;
};

TEST_F(MidiRulesTest, RowTextsPerRule) {
    // The rules cover a message without a channel, one for any channel, and two bound to channel
    // 4, with and without a bank.
    install({rule(MidiMsg(MidiMsg::Mmc, 1, 0, 0, 255), MidiMappingActionData::makeNamed("Undo")),
             rule(MidiMsg(MidiMsg::Controller, 64, 0, 7, 255), MidiMappingActionData::makeNamed("Randomize")),
             rule(MidiMsg(MidiMsg::Controller, 11, 0, 7, 4), MidiMappingActionData::makeLoadPreset("", "")),
             rule(MidiMsg(MidiMsg::Controller, 12, 0, 7, 4), MidiMappingActionData::makeLoadPreset("Grands", ""))});
    const MidiMappingSet set = editorSet();
    // The rows follow the sorted set, so each check is picked by the rule's content and not by the
    // order above.
    for (int i = 0; i < static_cast<int>(set.size()); ++i) {
        const MidiMapping& r = set.getMapping(static_cast<unsigned>(i));
        auto& shown = row(i);
        SCOPED_TRACE(r.action.name);
        if (r.event.type == MidiMsg::Mmc) EXPECT_EQ(shown.channelButton().getButtonText(), "N/A");
        if (r.action.name == "Randomize") {
            EXPECT_EQ(shown.channelButton().getButtonText(), "Any");
            EXPECT_EQ(shown.actionButton().getButtonText(), "Randomize parameters");
        }
        if (r.action.name == "LoadPreset") {
            EXPECT_TRUE(shown.presetButton().isVisible());
            EXPECT_EQ(shown.presetButton().getButtonText(), r.action.s1.empty() ? "(none)" : "Grands");
            // Channel 4 in the rule is shown as 5.
            EXPECT_EQ(shown.channelButton().getButtonText(), "5");
        }
        // None of these actions sets a parameter, so there is no range to edit.
        EXPECT_FALSE(shown.minimumSlider().isVisible());
    }
}

TEST_F(MidiRulesTest, MessageMenuOffersRecentEventsOnceAndKeepsTheChannel) {
    install({rule(MidiMsg(MidiMsg::Controller, 1, 0, 7, 4), MidiMappingActionData::makeNamed("Undo"))});
    // Opened before any event has come in, to see the disabled line that takes the place of the
    // offers.
    choose(row(0).messageButton(), 0);
    ASSERT_FALSE(world.boxes.menus.back().items.empty());
    EXPECT_EQ(world.boxes.menus.back().items[0].text, "No MIDI event received");
    EXPECT_FALSE(world.boxes.menus.back().items[0].enabled);

    // The newest event is at 25.0, so the one at 1.0 is 24 seconds old and too old to offer. The
    // two events of controller 2 count as one and the note off is skipped, which leaves a single
    // offer with id 3000.
    world.manager->addLatestMidiEvents({{MidiMsg(MidiMsg::Controller, 7, 10, 7, 0), 1.0},
                                        {MidiMsg(MidiMsg::Controller, 2, 10, 7, 0), 20.0},
                                        {MidiMsg(MidiMsg::Controller, 2, 90, 7, 1), 25.0},
                                        {MidiMsg(MidiMsg::NoteOff, 60, 0, 7, 0), 25.0}});
    choose(row(0).messageButton(), 3000);
    const test::RecordedMenu& menu = world.boxes.menus.back();
    EXPECT_EQ(menu.items[0].id, 3000);
    EXPECT_NE(menu.items[1].id, 3001) << "one offer per controller, none older than 10 s, no note off";
    // The offered events came on channels 0 and 1, but the rule was for channel 4 and stays so:
    // the choice replaces the message and not the channel.
    MidiMsg event = editorSet().getMapping(0).event;
    EXPECT_EQ(event.type, MidiMsg::Controller);
    EXPECT_EQ(event.number, 2);
    EXPECT_EQ(event.channel, 4);

    // The id's range picks the kind and the rest is the number: 1064 is controller 64 and 2005 is
    // program change 5. Ids 1 and 2 carry no number, and pitch bend starts at its centre 8192. All
    // keep channel 4 except the MMC message, which has no channel and gets 255.
    const struct {
        int id;
        MidiMsg expected;
    } table[] = {
        {1064, MidiMsg(MidiMsg::Controller, 64, 0, 7, 4)},  {2005, MidiMsg(MidiMsg::ProgramChange, 5, 0, 0, 4)},
        {4001, MidiMsg(MidiMsg::Mmc, 1, 0, 0, 255)},        {2, MidiMsg(MidiMsg::PitchBend, 0, 8192, 14, 4)},
        {1, MidiMsg(MidiMsg::Aftertouch, 0, 0, 7, 4)},
    };
    // Without recent events, the answers have to be worked out from the id alone.
    const std::vector<MidiMsg> none;
    for (const auto& c : table) {
        const std::optional<MidiMsg> made = MidiMappingsListBoxModel::RowComponent::eventForAnswer(c.id, 4, none);
        ASSERT_TRUE(made.has_value()) << c.id;
        EXPECT_EQ(*made, c.expected) << c.id;
    }
    // An id outside the known ranges gives no event, so the caller has nothing to store.
    EXPECT_FALSE(MidiMappingsListBoxModel::RowComponent::eventForAnswer(100000, 4, none).has_value());
}

TEST_F(MidiRulesTest, ActionMenuAnswersAndTheEditedRuleStaysSelected) {
    install({rule(MidiMsg(MidiMsg::Controller, 1, 0, 7, 255), MidiMappingActionData::makeNamed("Undo")),
             rule(MidiMsg(MidiMsg::Controller, 2, 0, 7, 255), MidiMappingActionData::makeNamed("Redo"))});
    choose(row(0).actionButton(), 12);
    MidiMappingSet set = editorSet();
    // Points into set, so it may be used only until set is assigned again further down.
    const MidiMapping* paused = nullptr;
    for (const MidiMapping& r : set.mappings())
        if (r.action.name == "MidiPause") paused = &r;
    ASSERT_NE(paused, nullptr);
    // Controller 1 belonged to the rule in row 0, so the new action went to that rule and its
    // message was kept.
    EXPECT_EQ(paused->event.number, 1);
    // The selection follows the edited rule, even if its new action moves it to another row.
    const int selected = page->ruleList().getSelectedRow();
    ASSERT_GE(selected, 0);
    EXPECT_EQ(editorSet().getMapping(static_cast<unsigned>(selected)).action.name, "MidiPause");

    // Answers from 1000 on choose a parameter. The rule starts with the full range from 0 to 1.
    choose(row(0).actionButton(), 1000);
    set = editorSet();
    bool found = false;
    for (const MidiMapping& r : set.mappings()) {
        if (r.action.name != "SetParameter") continue;
        found = true;
        EXPECT_EQ(r.action.flags, 3);
        EXPECT_EQ(r.action.min, 0.0f);
        EXPECT_EQ(r.action.max, 1.0f);
    }
    EXPECT_TRUE(found);
    // Looks at the menu just shown, which must not offer a parameter with such a name.
    for (const test::RecordedMenuItem& item : world.boxes.menus.back().items)
        EXPECT_EQ(item.text.find("Random"), std::string::npos);

    // A slider above the other is stored as set.
    for (int i = 0; i < static_cast<int>(editorSet().size()); ++i) {
        // The set is read again in each pass, because a slider change writes to it at once.
        if (editorSet().getMapping(static_cast<unsigned>(i)).action.name != "SetParameter") continue;
        // The synchronous notification stores the value inside setValue(), so no messages need to
        // run. The end value goes down to 0.2 before the start goes up to 0.9, and neither slider
        // pushes the other.
        row(i).maximumSlider().setValue(0.2, juce::sendNotificationSync);
        row(i).minimumSlider().setValue(0.9, juce::sendNotificationSync);
    }
    const MidiMappingSet stored = editorSet();
    for (const MidiMapping& r : stored.mappings()) {
        if (r.action.name != "SetParameter") continue;
        EXPECT_FLOAT_EQ(r.action.min, 0.9f);
        EXPECT_FLOAT_EQ(r.action.max, 0.2f);
    }
}

TEST_F(MidiRulesTest, ThePresetButtonStoresTheChosenLibraryPreset) {
    install({rule(MidiMsg(MidiMsg::Controller, 20, 0, 7, 255), MidiMappingActionData::makeLoadPreset("", ""))});
    const MidiMappingSet before = editorSet();
    choose(row(0).presetButton(), 0);
    EXPECT_TRUE(editorSet().equals(before)) << "a dismissal keeps the rule";
    // Copied by value because the next menus are added to the same recording, and the item found
    // below must stay valid after them.
    const test::RecordedMenu menu = world.boxes.menus.back();
    EXPECT_EQ(menu.target, &row(0).presetButton());
    // The preset at index 0 is the live one; its name is avoided below so that the choice differs
    // from it.
    const Preset* live = world.world.processor.presets.getPreset(0);
    ASSERT_NE(live, nullptr);
    const test::RecordedMenuItem* other = nullptr;
    for (const test::RecordedMenuItem& item : menu.items) {
        EXPECT_LT(item.id, kPresetsMenuChooseFxp) << "no FXP part";
        // Takes the first enabled item in the id range of real presets, leaving out headings,
        // commands and the no-match entry.
        if (other == nullptr && item.enabled && item.id >= kPresetsMenuFirstEntry && item.id < kPresetsMenuNoMatch &&
            item.text != live->info.name)
            other = &item;
    }
    ASSERT_NE(other, nullptr);

    choose(row(0).presetButton(), other->id);
    const MidiMapping stored = editorSet().getMapping(0);
    EXPECT_EQ(stored.action.name, "LoadPreset");
    EXPECT_EQ(stored.action.s2, other->text);
    // The rule holds just the two names, so they must be enough to find the preset again.
    const Preset* chosen = world.world.processor.presets.findPreset(stored.action.s1, stored.action.s2, nullptr);
    EXPECT_NE(chosen, nullptr) << "the rule names the library preset by bank and name: " << stored.action.s1 << "/"
                               << stored.action.s2;
    const juce::String shown = row(0).presetButton().getButtonText();
    // Checks the end of the text, so the button may show something such as the bank before the
    // name.
    EXPECT_TRUE(shown.endsWith(juce::String::fromUTF8(other->text.c_str()))) << shown;

    // An answer after the row went is dropped.
    world.boxes.deferMenus = true;
    world.boxes.menuAnswers.push_back(kPresetsMenuLive);
    row(0).presetButton().triggerClick();
    test::runPendingMessages();
    // Taken after the menu opened and before its answer, so it shows that the answer changed
    // nothing.
    const MidiMappingSet chosenSet = editorSet();
    page.reset();
    EXPECT_TRUE(world.boxes.answerMenu());
    EXPECT_TRUE(editorSet().equals(chosenSet));
}

TEST_F(MidiRulesTest, TheWheelOverARangeSliderScrollsTheListAndKeepsTheValue) {
    // Forty rules are more than the list can show at its height, so there is something to scroll.
    // The ends 0.25 and 0.75 leave both sliders room to move, which makes an unwanted change
    // visible.
    std::vector<MidiMapping> rules;
    for (int n = 1; n <= 40; ++n)
        rules.push_back(rule(MidiMsg(MidiMsg::Controller, n, 0, 7, 255),
                             MidiMappingActionData::makeSetParameter(ParamRef(1), 0.25f, 0.75f)));
    install(rules);
    const MidiMappingSet before = editorSet();
    juce::ListBox& list = page->ruleList();
    ASSERT_EQ(list.getVerticalPosition(), 0.0);
    // One slider of each kind, in different rows. Both are fetched before the first wheel move,
    // while the list is still at the top.
    for (ParamJuceSlider* slider : {&row(0).minimumSlider(), &row(1).maximumSlider()}) {
        const double value = slider->getValue();
        // The negative vertical amount scrolls down, which is the way the list can move from its
        // top position.
        const juce::MouseWheelDetails down{0.0f, -1.0f, false, false, false};
        slider->mouseWheelMove(test::mouseAt(*slider, {5.0f, 5.0f}), down);
        EXPECT_EQ(slider->getValue(), value);
    }
    EXPECT_GT(list.getVerticalPosition(), 0.0) << "the list scrolled";
    EXPECT_TRUE(editorSet().equals(before)) << "no rule changed";
}

TEST_F(MidiRulesTest, AnAnswerForARuleThatWentChangesNothing) {
    install({rule(MidiMsg(MidiMsg::Controller, 1, 0, 7, 255), MidiMappingActionData::makeNamed("Undo")),
             rule(MidiMsg(MidiMsg::Controller, 2, 0, 7, 255), MidiMappingActionData::makeNamed("Redo"))});
    world.boxes.deferMenus = true;
    // The answer would put a channel on the rule with controller 1, and that rule is gone by the
    // time it arrives.
    world.boxes.menuAnswers.push_back(7);
    row(0).channelButton().triggerClick();
    test::runPendingMessages();
    // Meanwhile the rule is replaced elsewhere (MIDI learn, a preset).
    install({rule(MidiMsg(MidiMsg::Controller, 2, 0, 7, 255), MidiMappingActionData::makeNamed("Redo")),
             rule(MidiMsg(MidiMsg::Controller, 3, 0, 7, 255), MidiMappingActionData::makeNamed("Undo"))});
    // The new set also has two rules, so an answer applied by row index alone would hit the wrong
    // rule and show up in this comparison.
    const MidiMappingSet before = editorSet();
    // True means that the menu was still waiting and its answer was delivered.
    EXPECT_TRUE(world.boxes.answerMenu());
    EXPECT_TRUE(editorSet().equals(before));
}

TEST(MidiActionNames, DisplayNames) {
    const std::pair<const char*, const char*> table[] = {
        {"SetParameter", "Set parameter"}, {"PrevPreset", "Previous preset"}, {"Randomize", "Randomize parameters"},
        {"Compare", "A/B switch"},         {"ABCopy", "A/B copy"},            {"MetronomeToggle", "Toggle metronome (standalone)"},
        {"SomethingNew", "SomethingNew"},
    };
    // A name without an entry comes back unchanged, as the last pair shows, so a new action still
    // has a text.
    for (const auto& [id, name] : table) EXPECT_EQ(getMidiActionDisplayName(id), name);
}

TEST(ParamRangeSlider, TextsWithoutAndWithAParameter) {
    test::EditorWorld world;
    ParamJuceSlider slider;
    // An interval of 0 makes the slider continuous.
    slider.setRange(0.0, 1.0, 0.0);
    EXPECT_EQ(slider.getTextFromValue(0.7), "N/A");
    // Without a parameter there is nothing to interpret the text with, so input gives 0.
    EXPECT_EQ(slider.getValueFromText("12"), 0.0);
    slider.setParamRef(ParamRef(1));
    // Typed values far outside are held to the slider's ends: 1e9 gives 1.0 and -1e9 gives 0.0.
    EXPECT_EQ(slider.getValueFromText("1e9"), 1.0);
    EXPECT_EQ(slider.getValueFromText("-1e9"), 0.0);
    EXPECT_NE(slider.getTextFromValue(0.5), "N/A");

    juce::Viewport view;
    slider.setValue(0.3);
    // The false leaves ownership here: the slider is a local variable, and the viewport must not
    // delete it. The viewport gives the wheel movement a parent to go to.
    view.setViewedComponent(&slider, false);
    juce::MouseWheelDetails wheel{0.0f, 1.0f, false, false, false};
    const juce::MouseEvent event = test::mouseAt(slider, {5.0f, 5.0f});
    slider.mouseWheelMove(event, wheel);
    EXPECT_EQ(slider.getValue(), 0.3);

    // The bar style has a text box as a child, and the look-and-feel change builds it again. The
    // tooltip must reach the new child too, since the mouse is over that child and not over the
    // slider itself.
    slider.setSliderStyle(juce::Slider::LinearBar);
    slider.setTooltip("range end");
    slider.sendLookAndFeelChange();
    int tipped = 0;
    for (juce::Component* child : slider.getChildren())
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(child)) tipped += client->getTooltip() == "range end";
    EXPECT_GT(tipped, 0);
}

TEST(LatestMidiEvents, RowTextsPerKind) {
    using Texts = LatestMidiEventsComponent::RowTexts;
    const Texts on = LatestMidiEventsComponent::rowTexts({MidiMsg(MidiMsg::NoteOn, 60, 100, 7, 0), 1.5});
    // The time is padded to eight characters with three decimals, so the figures line up from row
    // to row. The channel 0 of the message is shown as 1.
    EXPECT_EQ(on.time, "   1.500");
    EXPECT_EQ(on.channel, "ch 1");
    EXPECT_EQ(on.message, "Note 060 On  (C3)");
    EXPECT_EQ(on.messageColour, juce::Colour(85, 107, 47));
    EXPECT_EQ(on.value, "velocity: 100");
    // Pitch bend is shown relative to its centre: 8192 - 8192 gives 0, and the lowest position 0
    // gives -8192.
    EXPECT_EQ(LatestMidiEventsComponent::rowTexts({MidiMsg(MidiMsg::PitchBend, 0, 8192, 14, 0), 0.0}).value,
              "value: 0");
    EXPECT_EQ(LatestMidiEventsComponent::rowTexts({MidiMsg(MidiMsg::PitchBend, 0, 0, 14, 0), 0.0}).value,
              "value: -8192");
    const Texts mmc = LatestMidiEventsComponent::rowTexts({MidiMsg(MidiMsg::Mmc, 1, 0, 0, 255), 0.0});
    // MMC messages belong to no channel, so the column stays empty.
    EXPECT_EQ(mmc.channel, "");
    const Texts program = LatestMidiEventsComponent::rowTexts({MidiMsg(MidiMsg::ProgramChange, 4, 0, 0, 2), 0.0});
    // Programs are stored from 0 and shown from 1, so 4 becomes 5; the number is in the message
    // and the value column stays empty.
    EXPECT_EQ(program.message, "Program Change 5");
    EXPECT_EQ(program.value, "");
    const Texts off = LatestMidiEventsComponent::rowTexts({MidiMsg(MidiMsg::NoteOff, 61, 0, 7, 0), 0.0});
    EXPECT_EQ(off.messageColour, juce::Colour(139, 0, 0));
}

TEST(LatestMidiEvents, EmptyRowThenABatchScrollsToTheNewest) {
    test::EditorWorld world;
    MidiPanel page(world.manager.get());
    LatestMidiEventsComponent& list = page.latestEvents();
    // With no events yet, the single row is the help text.
    EXPECT_EQ(list.getNumRows(), 1);
    list.listBox().selectRow(0);
    // The image starts fully transparent, so a pixel that is still transparent later was not
    // painted on.
    juce::Image shot(juce::Image::ARGB, 200, 15, true);
    {
        juce::Graphics g(shot);
        // The row is painted as selected, which would fill it with the highlight if it were an
        // ordinary event row.
        list.paintListBoxItem(0, g, 200, 15, true);
    }
    EXPECT_EQ(shot.getPixelAt(2, 7).getAlpha(), 0) << "no highlight on the help row";

    // Forty events in one call, so the list must follow to the end of a batch and not just of a
    // single event.
    std::vector<TimedMidiMsg> batch;
    for (int i = 0; i < 40; ++i) batch.push_back({MidiMsg(MidiMsg::Controller, 1, i, 7, 0), 0.01 * i});
    world.manager->addLatestMidiEvents(batch);
    EXPECT_EQ(list.getNumRows(), 40);
    // The position is a fraction of the scrollable range: 0 is the top and 1 the bottom, so above
    // 0.9 the newest events are in view.
    EXPECT_GT(list.listBox().getVerticalPosition(), 0.9);
    // A page built after the events arrived starts at the top; it is the arrival of a batch that
    // scrolls the list.
    MidiPanel reopened(world.manager.get());
    EXPECT_EQ(reopened.latestEvents().listBox().getVerticalPosition(), 0.0);
}

}  // namespace
}  // namespace qndl
