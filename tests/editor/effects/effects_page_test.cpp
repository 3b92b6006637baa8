// SPDX-License-Identifier: GPL-3.0-or-later
// The effects page over the project's layout: which widget drives which
// parameter, the list and its panels, the reverb presets and tempo-sync
// menus answered through the test presenter with their host gestures, and
// the action-noise panel's theme rule.
#include "editor/effects/effects_page.h"
#include "editor/effects/reverb_presets.h"
#include "editor/main_window/main_window.h"
#include "params/sync/param_group.h"
#include "params/table/param_ref.h"
#include "tests/editor/editor_world.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

// Checks the effects page from the widget down to the parameter and back: clicks and menu answers
// must change values in the Aup and leave begin, value and end calls in the host automation log,
// while values written straight to the Aup must reach the widgets once announced. Widgets are
// found by their layout name with a depth-first search below the page. Tests clear the gesture log
// before the step they measure, because it gathers calls for the whole life of the fixture.
juce::Component* findNamed(juce::Component& root, const juce::String& name) {
    for (juce::Component* child : root.getChildren()) {
        if (child->getName() == name) return child;
        if (juce::Component* found = findNamed(*child, name)) return found;
    }
    return nullptr;
}

class EffectsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(world.openEditor(), nullptr);
        page = world.main().effectsPanel();
        ASSERT_NE(page, nullptr);
    }
    template <typename T>
    T* widget(const char* id) {
        // A widget of the wrong type counts as missing, just like an unknown name. The expectation
        // does not stop the test, so callers must check the pointer before using it.
        auto* found = dynamic_cast<T*>(findNamed(*page, id));
        EXPECT_NE(found, nullptr) << id;
        return found;
    }
    float value(int id) {
        // The start value lies outside what the tests expect, so a failed read cannot pass for a
        // real value.
        float v = -99.0f;
        EXPECT_TRUE(ParamRef::getFloat(ParamRef(id), &world.aup(), &v));
        return v;
    }
    int intValue(int id) {
        int v = -99;
        EXPECT_TRUE(ParamRef::getInt(ParamRef(id), &world.aup(), &v));
        return v;
    }
    // Changes a parameter behind the page's back, without a host gesture, and then announces it so
    // that the widgets catch up.
    void setElsewhere(int id, float v, int code = group::kAllButStatusFigures) {
        ASSERT_TRUE(ParamRef::setFloat(ParamRef(id), &world.aup(), v));
        announce(code);
    }
    void announce(int code) {
        ParamGroupMask groups;
        groups.setGroup(code);
        world.manager->broadcastParamChanges(groups);
    }
    void click(XUIButton* button) {
        // Parameter buttons handle their own clicks; plain buttons are handled by the page, so the
        // click is delivered there.
        if (auto* param = dynamic_cast<XUIParamButton*>(button))
            param->buttonClicked(param);
        else
            page->buttonClicked(button);
    }
    std::vector<std::string>& gestures() { return world.world.processor.hostAutomation->calls; }
    // Spells out the full log for the given parameters in order: {70, 69} gives begin 70, value
    // 70, end 70, begin 69, value 69, end 69. Comparing against it also fails on extra or
    // reordered calls.
    static std::vector<std::string> gestureOf(std::initializer_list<int> ids) {
        std::vector<std::string> out;
        for (int id : ids)
            for (const char* what : {"begin ", "value ", "end "}) out.push_back(what + std::to_string(id));
        return out;
    }
    // Looks only at the page's direct children and at each one's own visible flag, so comparing
    // with a list of one proves that the others are hidden.
    std::vector<juce::Component*> visiblePanels() {
        std::vector<juce::Component*> out;
        for (juce::Component* child : page->getChildren())
            if (child->isVisible()) out.push_back(child);
        return out;
    }

    test::EditorWorld world;
    EffectsPanel* page = nullptr;
};

TEST_F(EffectsPageTest, EveryWidgetDrivesItsParameterAndTellsTheHost) {
    struct Binding {
        const char* id;
        int param;
        bool isSwitch;
    };
    // Several parameters appear twice, once for the switch in the list and once for the switch2
    // inside the panel, such as 68 for the reverb.
    const Binding table[] = {
        {"btn_reverb_switch", 68, true},          {"btn_limiter_switch", 83, true},
        {"btn_tremolo_switch", 72, true},         {"btn_action_switch", 55, true},
        {"btn_wah_switch", 77, true},             {"tremolo_depth_slider", 73, false},
        {"tremolo_speed_slider", 74, false},      {"tremolo_mono_switch", 75, true},
        {"btn_tremolo_switch2", 72, true},        {"limiter_sharpness_slider", 84, false},
        {"limiter_threshold_slider", 85, false},  {"limiter_gain_slider", 86, false},
        {"btn_limiter_switch2", 83, true},        {"reverb_weight_slider", 70, false},
        {"reverb_duration_slider", 69, false},    {"reverb_dim_slider", 71, false},
        {"btn_reverb_switch2", 68, true},         {"key_noise_slider", 64, false},
        {"pedal_noise_slider", 63, false},        {"damper_noise_slider", 56, false},
        {"mute_slider", 61, false},               {"btn_action_noises_switch2", 55, true},
        {"wah_slider", 79, false},                {"wah_sensitivity", 80, false},
        {"wah_mix", 78, false},                   {"wah_lfo_rate", 81, false},
        {"wah_depth", 82, false},                 {"wah_switch2", 77, true},
    };
    for (const Binding& b : table) {
        gestures().clear();
        if (b.isSwitch) {
            auto* button = widget<XUIParamButton>(b.id);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->getParam().id(), b.param) << b.id;
            // The expected state comes from the value before the click, since the loaded preset
            // and earlier rows decide where a switch starts.
            const int before = intValue(b.param);
            click(button);
            EXPECT_EQ(intValue(b.param), before == 0 ? 1 : 0) << b.id;
            // Only the value call is looked for here; the order of whole gestures is checked in
            // the preset and sync tests.
            EXPECT_NE(std::find(gestures().begin(), gestures().end(), "value " + std::to_string(b.param)),
                      gestures().end())
                << b.id;
        } else {
            auto* slider = widget<XUIParamSlider>(b.id);
            ASSERT_NE(slider, nullptr);
            EXPECT_EQ(slider->getParam().id(), b.param) << b.id;
            // Sliders are not moved. A positive rail length shows that the layout gave the slider
            // a rail as well as a parameter.
            EXPECT_GT(slider->getRailLength(), 0.0) << b.id;
        }
    }
}

TEST_F(EffectsPageTest, TheListOpensOnePanelAndItsExitBringsTheListBack) {
    ASSERT_EQ(visiblePanels(), std::vector<juce::Component*>{page->effectList()});
    gestures().clear();
    const struct {
        XUIButton* open;
        juce::Component* panel;
        XUIButton* exit;
    } cases[] = {
        {page->effectList()->limiterButton(), page->limiterPanel(), page->limiterPanel()->exitButton()},
        {page->effectList()->reverbButton(), page->reverbPanel(), page->reverbPanel()->exitButton()},
        {page->effectList()->tremoloButton(), page->tremoloPanel(), page->tremoloPanel()->exitButton()},
        {page->effectList()->actionButton(), page->actionNoisesPanel(), page->actionNoisesPanel()->exitButton()},
        {page->effectList()->wahButton(), page->wahPanel(), page->wahPanel()->exitButton()},
    };
    for (const auto& c : cases) {
        click(c.open);
        EXPECT_EQ(visiblePanels(), std::vector<juce::Component*>{c.panel}) << c.panel->getName();
        click(c.exit);
        EXPECT_EQ(visiblePanels(), std::vector<juce::Component*>{page->effectList()});
    }
    // Moving between the list and the panels is navigation only, so the five round trips must
    // leave no trace at the host.
    EXPECT_TRUE(gestures().empty());
}

TEST_F(EffectsPageTest, ListAndPanelSwitchesShowOneStateAndFollowAPresetLoad) {
    auto* listSwitch = widget<XUIParamButton>("btn_reverb_switch");
    auto* panelSwitch = widget<XUIParamButton>("btn_reverb_switch2");
    const int before = listSwitch->getOption();
    click(listSwitch);
    EXPECT_TRUE(page->effectList()->isVisible());
    // Both switches show the same parameter, so a click on one must flip the other without a
    // separate announcement by the test.
    EXPECT_EQ(panelSwitch->getOption(), 1 - before);
    click(panelSwitch);
    EXPECT_EQ(listSwitch->getOption(), before);

    // A preset load that turns the reverb off, announced as the sync does.
    ASSERT_TRUE(ParamRef::setInt(ParamRef(68), &world.aup(), 1));
    announce(group::kSound);
    // The switch is first brought to on, so that the off state checked next is a real change
    // whatever the preset held.
    ASSERT_EQ(listSwitch->getOption(), 1);
    ASSERT_TRUE(ParamRef::setInt(ParamRef(68), &world.aup(), 0));
    announce(group::kSound);
    EXPECT_EQ(listSwitch->getOption(), 0);
    EXPECT_EQ(panelSwitch->getOption(), 0);
}

TEST_F(EffectsPageTest, ReverbPresetsStoreTellTheHostAndNameTheMatch) {
    ReverbSubPanel& reverb = *page->reverbPanel();
    gestures().clear();
    // Menu ids start at 1, so 12 picks the last of the twelve presets and the 1 used later picks
    // the first.
    world.boxes.menuAnswers.push_back(12);
    reverb.buttonClicked(reverb.presetsButton());
    ASSERT_FALSE(world.boxes.menus.empty());
    const test::RecordedMenu& menu = world.boxes.menus.back();
    std::vector<std::string> names;
    for (const ReverbPreset& preset : reverbPresets()) names.push_back(preset.name);
    EXPECT_EQ(menu.texts(), names);
    EXPECT_EQ(menu.target, reverb.presetsButton());
    EXPECT_NEAR(value(70), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(value(69), 1.8f);
    EXPECT_FLOAT_EQ(value(71), 30.0f);
    // One choice writes three parameters, each with its own complete gesture, in the order weight,
    // duration, dim.
    EXPECT_EQ(gestures(), gestureOf({70, 69, 71}));
    EXPECT_EQ(reverb.presetsButton()->getButtonText(), "hall - audience");

    world.boxes.menuAnswers.push_back(1);
    reverb.buttonClicked(reverb.presetsButton());
    // The weight is kept in decibels: a factor of 0.3 is 20 log10(0.3), about -10.4576, and the 0
    // dB above is a factor of 1.
    EXPECT_NEAR(value(70), -10.4576f, 1e-4f);
    EXPECT_EQ(reverb.presetsButton()->getButtonText(), "chamber - player");

    // One slider away by 0.0001 or more, and back within it.
    setElsewhere(69, 0.9001f, ReverbSubPanel::kReverbSettings);
    EXPECT_EQ(reverb.presetsButton()->getButtonText(), "Presets");
    // 0.90005 is 0.00005 away from the preset's 0.9 and therefore still matches, while 0.9001
    // above did not.
    setElsewhere(69, 0.90005f, ReverbSubPanel::kReverbSettings);
    EXPECT_EQ(reverb.presetsButton()->getButtonText(), "chamber - player");

    // By hand; a mask without the reverb settings does not relabel.
    ASSERT_TRUE(ParamRef::setFloat(ParamRef(70), &world.aup(), -6.0206f));
    announce(0);
    EXPECT_EQ(reverb.presetsButton()->getButtonText(), "chamber - player");
    announce(ReverbSubPanel::kReverbSettings);
    // The two chamber presets differ only in weight, so the new -6.0206 dB matches this one; the
    // duration is still 0.90005, within the tolerance.
    EXPECT_EQ(reverb.presetsButton()->getButtonText(), "chamber - orchestra");

    // Dismissed: nothing written, told or announced.
    gestures().clear();
    const float weight = value(70);
    // No answer is queued this time, which the presenter treats as a dismissed menu.
    reverb.buttonClicked(reverb.presetsButton());
    EXPECT_EQ(value(70), weight);
    EXPECT_TRUE(gestures().empty());
}

TEST(ReverbPresetTable, LabelsAndWeights) {
    EXPECT_EQ(reverbPresets().size(), 12u);
    EXPECT_NEAR(reverbPresets()[0].weightDb(), -10.457575f, 1e-5f);
    // The arguments are duration, dim and weight, which is not the order in which the gestures are
    // sent.
    EXPECT_EQ(reverbPresetLabel(0.9f, 15.0f, -6.0206f), "chamber - orchestra");
    EXPECT_EQ(reverbPresetLabel(1.8f, 30.0f, 0.0f), "hall - audience");
    EXPECT_EQ(reverbPresetLabel(1.8f, 30.0f, 0.0002f), "Presets");
}

TEST_F(EffectsPageTest, TremoloSyncMenuStoresTellsTheHostAndLabels) {
    TremoloSubPanel& tremolo = *page->tremoloPanel();
    ASSERT_TRUE(ParamRef::setInt(ParamRef(76), &world.aup(), 0));
    announce(group::kAllButStatusFigures);
    EXPECT_EQ(tremolo.syncButton()->getButtonText(), "Off");

    gestures().clear();
    // Item ids are one above the stored index, as a JUCE menu result of 0 means dismissed. Item 21
    // therefore stores 20, and entry 20 of the list, counting "Off" as 0, is "1/4".
    world.boxes.menuAnswers.push_back(21);
    tremolo.buttonClicked(tremolo.syncButton());
    const std::vector<std::string> texts = {"Off", "16d", "16", "16t", "8d", "8", "8t", "4d", "4",
                                            "4t", "2d", "2", "2t", "1d", "1", "1t", "1/2d", "1/2",
                                            "1/2t", "1/4d", "1/4", "1/4t", "1/8d", "1/8", "1/8t"};
    ASSERT_FALSE(world.boxes.menus.empty());
    EXPECT_EQ(world.boxes.menus.back().texts(), texts);
    EXPECT_EQ(intValue(76), 20);
    EXPECT_EQ(gestures(), gestureOf({76}));
    EXPECT_EQ(tremolo.syncButton()->getButtonText(), "1/4");

    ASSERT_TRUE(ParamRef::setInt(ParamRef(76), &world.aup(), 30));
    announce(group::kAllButStatusFigures);
    // The list has entries 0 to 24, so 30 has no name and is shown as "Off". The stored value is
    // not corrected: it is still 30 after the dismissed menu below.
    EXPECT_EQ(tremolo.syncButton()->getButtonText(), "Off");

    gestures().clear();
    tremolo.buttonClicked(tremolo.syncButton());  // dismissed
    EXPECT_EQ(intValue(76), 30);
    EXPECT_TRUE(gestures().empty());
}

TEST_F(EffectsPageTest, DamperNoiseShowsOnlyUnderClavinetAndThePairsOfferNoteEdit) {
    ActionNoisesSubPanel& noises = *page->actionNoisesPanel();
    const juce::Rectangle<int> place = noises.damperNoiseSlider()->getBounds();
    // A known value is set before the themes change, so the check after the loop proves that
    // hiding the slider does not touch its parameter.
    setElsewhere(56, 0.25f);
    // The layout knows its themes by their exact names only, so "clavinet"
    // is the one spelling that shows the slider.
    for (const char* theme : {"clavinet", "default", "electric", "clavinet"}) {
        world.setTheme(theme);
        EXPECT_EQ(noises.damperNoiseSlider()->isVisible(), juce::String(theme) == "clavinet") << theme;
        // The theme may change only the visibility. The loop starts and ends on the showing theme,
        // so the slider must also come back in the same place.
        EXPECT_EQ(noises.damperNoiseSlider()->getBounds(), place);
    }
    EXPECT_FLOAT_EQ(value(56), 0.25f);

    // Each of these sliders has a curve parameter besides its own value, such as 65 for the slider
    // on 64, and that curve is what note edit opens.
    const std::pair<const char*, int> pairs[] = {
        {"key_noise_slider", 65}, {"damper_noise_slider", 57}, {"mute_slider", 62}};
    for (const auto& [id, curve] : pairs)
        EXPECT_EQ(widget<XUIParamSliderWithFineTune>(id)->getNoteEditParam().curveRef.id(), curve) << id;
    // The pedal noise slider is a plain one, so the cast must give null. findNamed is used
    // directly because widget() would report the null as a failure.
    EXPECT_EQ(dynamic_cast<XUIParamSliderWithFineTune*>(findNamed(*page, "pedal_noise_slider")), nullptr);
}

}  // namespace
}  // namespace qndl
