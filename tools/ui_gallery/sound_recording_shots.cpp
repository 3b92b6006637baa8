// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_gallery/sound_recording_shots.h"

#include "editor/editor_component.h"
#include "editor/sound_recording/sound_recording_window.h"
#include "editor/ui_manager.h"
#include "editor/window_messages.h"
#include "gui/detachable_window_manager.h"
#include "gui/xui_description.h"
#include "params/records/user_values.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"

namespace qndl {
namespace {

// Takes pictures of the sound recording window inside a live editor. shootSoundRecording copies
// the user values, opens the window, sets the theme and the placement, and then works the panels
// directly for what the values do not hold, such as a selection or a hovered handle. After the
// snapshot it hides the window, writes the copy back and broadcasts again, so the values must be
// saved before setPlacement runs.
constexpr const char* kTitle = "Sound Recording";

// The key serves twice: after "family_" it makes the scene's name, and it is the family key handed
// to the positions model.
struct FamilyScene {
    const char* key;
    const char* theme;
};
constexpr FamilyScene kFamilies[] = {{"grand", "default"},     {"upright", "default"}, {"tinebar", "electric"},
                                     {"vibra", "vibra"},       {"cloches", "celesta"}, {"cimbalom", "pianoforte"},
                                     {"clav", "clavinet"},     {"celesta", "celesta"},
                                     {"harpsichord", "default"}, {"fortepiano", "pianoforte"}};

// Null without a window manager, without an entry of that title, or when the entry holds another
// kind of component.
SoundRecordingComponent* liveWindow(SonavireUIManager& ui) {
    DetachableWindowManager* windows = ui.windowManager();
    DetachableWindowManager::Entry* entry = windows != nullptr ? windows->findEntryByName(kTitle) : nullptr;
    return entry != nullptr ? dynamic_cast<SoundRecordingComponent*>(entry->content.get()) : nullptr;
}

void setPlacement(SonavireUIManager& ui, int mode, bool head) {
    Aup& aup = ui.aup();
    {
        // The block ends before the broadcast, so this lock is no longer held while the listeners
        // run.
        const AupLock lock(aup, aup_level::kAll);
        UserValues& v = aup.userValues();
        v.outputMode = mode;
        const float positions[5][3] = {{0.3f, -0.9f, 1.6f}, {1.2f, -0.9f, 1.6f}, {2.6f, 1.4f, 1.2f},
                                       {-0.9f, 1.8f, 2.2f}, {3.2f, -1.2f, 1.0f}};
        // Stops at five or at the number of microphones, whichever is smaller. Indices 0, 1 and 3
        // are switched on, which are microphones 1, 2 and 4.
        for (std::size_t n = 0; n < v.mics.size() && n < 5; ++n) {
            v.mics[n].enabled = n == 0 || n == 1 || n == 3 ? 1 : 0;
            v.mics[n].position.assign(positions[n], positions[n] + 3);
        }
        if (head) {
            v.head = {0.75f, -1.0f, 1.2f};
            v.headAngle = 20.0f;
            v.headDiameter = 18.0f;
        }
        v.lidPosition = 0.8f;
    }
    ParamGroupMask groups;
    groups.setGroup(group::kAllButStatusFigures);
    ui.broadcastParamChanges(groups);
}

}  // namespace

const juce::StringArray& soundRecordingScenes() {
    // Built on the first call and kept, so the returned reference stays valid. Five fixed scenes
    // and ten families make fifteen names.
    static const juce::StringArray scenes = [] {
        juce::StringArray s{"mics", "one_route", "nine_routes", "head", "none"};
        for (const FamilyScene& f : kFamilies) s.add(juce::String("family_") + f.key);
        return s;
    }();
    return scenes;
}

juce::String soundRecordingSceneTheme(const juce::String& scene, const juce::String& otherwise) {
    // "family_clav" gives "clavinet"; "mics" matches no family and gives the caller's theme.
    for (const FamilyScene& f : kFamilies)
        if (scene == juce::String("family_") + f.key) return f.theme;
    return otherwise;
}

juce::Image shootSoundRecording(SonavireUIManager& ui, const juce::String& scene, const juce::String& theme) {
    SonavireJuceGUI* editor = ui.editor();
    // Checked before anything is changed, so an early return leaves nothing to put back.
    if (editor == nullptr || ui.layout() == nullptr || !soundRecordingScenes().contains(scene)) return {};
    const UserValues saved = [&ui] {
        const AupLock lock(ui.aup(), aup_level::kAll);
        return ui.aup().userValues();
    }();
    if (liveWindow(ui) == nullptr) editor->handleMessage(ShowSoundRecordingWindowMsg(window_mode::kShow));
    // Looked up again because the message above may just have opened the window.
    SoundRecordingComponent* window = liveWindow(ui);
    if (window == nullptr) return {};
    ui.layout()->setTheme(theme);
    // "none" takes mode 1, "head" mode 4 and the other scenes mode 3.
    setPlacement(ui, scene == "none" ? 1 : scene == "head" ? 4 : 3, scene == "head");
    MicPlacementComponent& panel = window->placementPanel();
    if (scene.startsWith("family_")) {
        // "family_vibra" leaves "vibra". The key is a plain field that tells nobody of a change,
        // so the clients are called by hand, after the broadcast of setPlacement.
        panel.positionsModel().familyKey = scene.fromFirstOccurrenceOf("family_", false, false).toStdString();
        for (SR2DPositionsClient* client : panel.positionsModel().clients) client->positionsChanged();
    }
    if (scene == "one_route" || scene == "nine_routes") {
        // Microphone 2 to output 2; or the rectangle of microphones 1 to 3 by outputs 1 to 3.
        MixerMatrix& matrix = window->lowerPanel().mixerMatrix();
        // With one route both points are the centre of cell 6, so the press and the release fall
        // together; with nine the drag runs from cell 8 to cell 16.
        const juce::Point<int> from = matrix.cell(scene == "one_route" ? 6 : 8).getBounds().getCentre();
        const juce::Point<int> to = matrix.cell(scene == "one_route" ? 6 : 16).getBounds().getCentre();
        matrix.pressAt(from.x, from.y, {});
        matrix.releaseAt(to.x, to.y, from.x, from.y);
    }
    if (scene == "head") {
        // The mouse near the head: its handles show, the angle handle hovered.
        const juce::Point<float> a = panel.topView().angleHandle.position;
        panel.topView().moveTo(juce::roundToInt(a.x), juce::roundToInt(a.y));
    }
    // The window's bounds in the editor's coordinates, since the picture is cut out of the editor
    // and not drawn from the window alone.
    const juce::Rectangle<int> area = editor->getLocalArea(window, window->getLocalBounds());
    juce::Image shot = editor->createComponentSnapshot(area, true);
    // Closed and opened afresh next time: no selection carries over.
    editor->handleMessage(ShowSoundRecordingWindowMsg(window_mode::kHide));
    {
        const AupLock lock(ui.aup(), aup_level::kAll);
        ui.aup().userValues() = saved;
    }
    ParamGroupMask groups;
    groups.setGroup(group::kAllButStatusFigures);
    ui.broadcastParamChanges(groups);
    return shot;
}

}  // namespace qndl
