// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_gallery/curve_shots.h"

#include "editor/editor_component.h"
#include "editor/effects/curve_page.h"
#include "editor/effects/equaliser_view.h"
#include "editor/effects/velocity_view.h"
#include "editor/main_window/main_window.h"
#include "editor/ui_manager.h"
#include "gui/animation_timer_manager.h"
#include "gui/xui_description.h"
#include "params/engine/engine_event.h"
#include "params/records/interpolated_data.h"
#include "params/sync/param_group.h"
#include "params/table/param_ref.h"

namespace qndl {
namespace {

// Poses the equaliser and velocity page inside the open editor and cuts it out of a snapshot.
// shootCurves switches the theme, then either presses a curve point through synthetic mouse events
// or feeds hits to the velocity view, runs the animation by hand and takes the picture. It works
// on the live editor, so it ends by writing back the curve it read beforehand and returning the
// page to velocity map 0.
juce::MouseEvent mouseOn(juce::Component& component, juce::Point<float> at, juce::ModifierKeys mods) {
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, now, at, now, 1, false);
}

// Needs a curve with at least two points, so the preset goes in first. The move comes before the
// press, as with a real mouse, and no release follows, which keeps the point held for the picture.
void holdEqualizerPoint(EqualizerComponent& view) {
    CurveEditor& editor = *view.getEditor();
    const InterpolatedData& curve = view.getCurve();
    const int index = 1;  // (500 Hz, 0 dB)
    const juce::Point<float> at(editor.valueToPixelX(curve.keyAt(index)), editor.valueToPixelY(curve.valueAt(index)));
    editor.mouseMove(mouseOn(editor, at, {}));
    editor.mouseDown(mouseOn(editor, at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
}

// Hits go to the map on display, so showMap must run first. The 0.8 hit is sent before the eight
// ticks and ages; 0.25 and 0.62 follow them and stay fresh.
void lightHits(VelocityComponent& view) {
    EngineEvent hit;
    hit.type = view.getMapIndex();
    hit.value = kCurveShotHits[2];
    view.keyboardMidiSent(hit);
    for (int tick = 0; tick < 8; ++tick) view.timerCallback();
    for (int i = 0; i < 2; ++i) {
        hit.value = kCurveShotHits[i];
        view.keyboardMidiSent(hit);
    }
    view.repaint();
}

}  // namespace

const juce::StringArray& curveScenes() {
    static const juce::StringArray scenes = {"equalizer", "velocity_on", "velocity_off", "velocity_sustain"};
    return scenes;
}

juce::Image shootCurves(SonavireUIManager& ui, const juce::String& scene, const juce::String& theme) {
    SonavireJuceGUI* editor = ui.editor();
    if (editor == nullptr || ui.layout() == nullptr || !curveScenes().contains(scene)) return {};
    EqualizerVelocityPanel& page = *editor->mainWindow()->equalizerVelocityPanel();
    EqualizerComponent& equalizer = *page.equalizerView();
    VelocityComponent& velocity = *page.velocityView();
    ui.layout()->setTheme(theme);
    InterpolatedData stored;
    // Read before applyPreset overwrites the curve; velocity scenes skip the read.
    const bool restore = scene == "equalizer" && ParamRef::getCurve(ParamRef(100), &ui.aup(), &stored);
    if (scene == "equalizer") {
        page.showEqualizer();
        equalizer.applyPreset(0);
        holdEqualizerPoint(equalizer);
    } else {
        page.showEqualizer();
        page.showVelocityOrNextMap();
        // The equaliser holds index 0 in the list, so "velocity_on" (1) gives map 0 and
        // "velocity_sustain" (3) gives map 2.
        velocity.showMap(curveScenes().indexOf(scene) - 1);
        lightHits(velocity);
    }
    for (int i = 0; i < 30; ++i) AnimationTimerManager::runOneTick();
    const juce::Rectangle<int> area = editor->getLocalArea(&page, page.getLocalBounds());
    juce::Image shot = editor->createComponentSnapshot(area, true);
    if (restore && ParamRef::setCurve(ParamRef(100), &ui.aup(), stored)) {
        ParamGroupMask groups;
        groups.setGroup(group::kAllButStatusFigures);
        ui.broadcastParamChanges(groups);
    }
    // A new curve editor drops the held point and its balloon.
    equalizer.setParamRef(ParamRef(100));
    equalizer.applyThemeColours();
    page.showEqualizer();
    page.showVelocityOrNextMap();
    velocity.showMap(0);
    return shot;
}

}  // namespace qndl
