// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_gallery/editor_shots.h"
#include "tools/ui_gallery/shot_file.h"

#include "tools/ui_gallery/curve_shots.h"
#include "tools/ui_gallery/effects_shots.h"
#include "tools/ui_gallery/sound_recording_shots.h"
#include "tools/ui_gallery/learn_freeze_shots.h"

#include "editor/editor_component.h"
#include "editor/notification_panel.h"
#include "editor/notifications.h"
#include "editor/ui_manager.h"
#include "gui/animation_timer_manager.h"
#include "gui/xui_description.h"
#include "params/sync/all_user_params_record.h"
#include "params/table/param_ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {
namespace {

// Builds a fixed scene in the open editor and writes its pictures as PNG files, one set per theme.
// writeEditorShots applies the fixture once, then calls the shooting functions one after another
// on the same editor, so what one leaves behind is the next one's starting point. Engine status is
// changed under the status lock, and animation is advanced by explicit ticks instead of waiting
// for a timer. The first picture that cannot be written ends the run.
constexpr const char* kThemes[] = {"default", "electric", "celesta", "vibra", "pianoforte", "clavinet"};
// The instrument of the scene plays MIDI notes 28 to 103; the keys
// outside are veiled.
constexpr int kLowestNote = 28;
// Inclusive, so the keyboard has 103 - 28 + 1 = 76 keys.
constexpr int kHighestNote = 103;
constexpr int kHeldNotes[] = {60, 64, 67};
constexpr int kSettleTicks = 30;

void settle() {
    for (int i = 0; i < kSettleTicks; ++i) AnimationTimerManager::runOneTick();
}

void announceAll(SonavireUIManager& ui) {
    ParamGroupMask all;
    all.setGroup(group::kAll);
    ui.broadcastParamChanges(all);
}

juce::Image snapshotOf(SonavireUIManager& ui) {
    SonavireJuceGUI* editor = ui.editor();
    if (editor == nullptr) return {};
    return editor->createComponentSnapshot(editor->getLocalBounds(), true);
}

}  // namespace

// Writes parameters and engine status first and broadcasts last, so that listeners find the whole
// scene in place. The inner block ends before the broadcast, which releases the status lock before
// other code is called.
void applyEditorFixture(SonavireUIManager& ui) {
    Aup& aup = ui.aup();
    // Pedals at steps 0, 1, 2, 3: soft, harmonic, sostenuto, sustain.
    const std::pair<int, float> pedals[] = {{2, 0.0f}, {4, 0.3f}, {3, 0.6f}, {1, 1.0f}};
    for (const auto& [id, value] : pedals) (void)ParamRef::setFloat(ParamRef(id), &aup, value);
    // Both clavinet pickups on.
    (void)ParamRef::setFloat(ParamRef(36), &aup, 1.0f);
    (void)ParamRef::setFloat(ParamRef(35), &aup, -1.0f);
    {
        const AupLock lock(aup, aup_level::kStatus);
        EngineStatus& status = aup.engineStatus();
        status.realTime = true;
        status.outputLevel = 0.5f;
        status.limiterGain = 0.8f;
        // -1 marks a note without a key. The loop then numbers the keys from 0: note 28 gives 0,
        // note 60 gives 32 and note 103 gives 75.
        status.noteToKey.assign(128, -1);
        for (int note = kLowestNote; note <= kHighestNote; ++note) status.noteToKey[note] = note - kLowestNote;
        // Indexed by key, not by note: the held notes 60, 64 and 67 land on entries 32, 36 and 39.
        status.keyActivity.assign(kHighestNote - kLowestNote + 1, KeyActivity{});
        for (int note : kHeldNotes) {
            KeyActivity& key = status.keyActivity[static_cast<size_t>(note - kLowestNote)];
            key.held = true;
            key.voices = 1;
        }
        // Raised under the same lock as the fields, so a reader holding the lock cannot see the
        // new count with old values.
        status.changeCounter += 1;
    }
    announceAll(ui);
}

juce::Image shootEditor(SonavireUIManager& ui, const juce::String& theme) {
    if (ui.layout() == nullptr) return {};
    ui.layout()->setTheme(theme);
    settle();
    return snapshotOf(ui);
}

juce::Image shootEditorOffline(SonavireUIManager& ui) {
    Aup& aup = ui.aup();
    const auto setClock = [&aup](bool realTime, double seconds) {
        const AupLock lock(aup, aup_level::kStatus);
        aup.engineStatus().realTime = realTime;
        aup.engineStatus().engineClock = seconds;
        aup.engineStatus().changeCounter += 1;
    };
    ui.layout()->setTheme("default");
    // Real time until the engine clock read 100 s, then 12.7 s offline.
    setClock(true, 100.0);
    // This tick lets the editor run while the status still says real time at 100 s. Without it the
    // second setClock would overwrite the first before any tick had run, and the 12.7 s could not
    // be counted from 100.
    AnimationTimerManager::runOneTick();
    setClock(false, 112.7);
    Notification first;
    first.text = "Loaded preset Song.fxp !";
    (void)ui.postNotification(first);
    Notification second;
    second.text = "The add-on file Addon.snv has been copied into your addons folder.";
    (void)ui.postNotification(second);
    settle();
    if (JuceNotificationBackend* notices = ui.notifications()) notices->update();
    // Taken while the status still says offline; real time is switched back on only afterwards.
    juce::Image shot = snapshotOf(ui);
    {
        const AupLock lock(aup, aup_level::kStatus);
        aup.engineStatus().realTime = true;
    }
    settle();
    return shot;
}

// Gives false at the first failure, with the reason in error; pictures written before it stay in
// the folder. An existing folder is accepted.
bool writeEditorShots(SonavireUIManager& ui, const std::string& outFolder, std::string& error) {
    const juce::File folder(juce::String::fromUTF8(outFolder.c_str()));
    if (!folder.createDirectory()) {
        error = "cannot make the folder " + outFolder;
        return false;
    }
    applyEditorFixture(ui);
    const auto write = [&](const juce::Image& shot, const juce::String& name) {
        return writeShotFile(shot, folder.getChildFile(name + ".png"), error);
    };
    for (const char* theme : kThemes)
        if (!write(shootEditor(ui, theme), juce::String("editor_") + theme)) return false;
    for (const char* theme : kThemes)
        for (const juce::String& scene : effectsScenes())
            if (!write(shootEffects(ui, scene, theme), "effects_" + scene + "_" + theme)) return false;
    for (const char* theme : kThemes)
        for (const juce::String& scene : curveScenes())
            if (!write(shootCurves(ui, scene, theme), "curves_" + scene + "_" + theme)) return false;
    for (const char* theme : kThemes)
        for (const juce::String& scene : soundRecordingScenes()) {
            // Skips a scene when soundRecordingSceneTheme answers with a theme other than the one
            // asked for, so no file carries the name of a theme it was not meant for.
            if (soundRecordingSceneTheme(scene, theme) != theme) continue;
            if (!write(shootSoundRecording(ui, scene, theme), "sound_recording_" + scene + "_" + theme)) return false;
        }
    for (const char* theme : kThemes) {
        if (!write(shootMidiLearn(ui, false, theme), juce::String("midi_learn_waiting_") + theme) ||
            !write(shootMidiLearn(ui, true, theme), juce::String("midi_learn_assigned_") + theme) ||
            !write(shootFreeze(ui, theme), juce::String("freeze_") + theme))
            return false;
    }
    // Comes last because it posts two notifications and moves the engine clock to 112.7 s without
    // undoing either; earlier, these could carry over into other pictures.
    return write(shootEditorOffline(ui), "editor_offline");
}

}  // namespace qndl
