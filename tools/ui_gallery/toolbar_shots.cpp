// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_gallery/toolbar_shots.h"

#include "editor/ab_compare.h"
#include "editor/editor_component.h"
#include "editor/freeze_filter.h"
#include "editor/main_window/main_window.h"
#include "editor/preset_filter.h"
#include "editor/toolbar/big_toolbar.h"
#include "editor/toolbar/presets_menu.h"
#include "editor/toolbar/presets_menu_button.h"
#include "editor/ui_manager.h"
#include "gui/animation_timer_manager.h"
#include "gui/message_presenter.h"
#include "gui/xui_description.h"
#include "params/sync/all_user_params_record.h"
#include "tools/ui_gallery/shot_file.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {
namespace {

// Poses the toolbar and the presets menu of an open editor and writes their pictures. shootToolbar
// saves the state in a SavedScene, lets setUpScene change it, runs the animations to rest and
// takes the snapshot; the SavedScene then undoes the change. shootPresetsMenu catches the menu
// that the presets button would show and opens it itself, so that it can find the menu's window.
// The theme is set by each shot and stays set afterwards.
constexpr const char* kThemes[] = {"default", "electric", "celesta", "vibra", "pianoforte", "clavinet"};
constexpr int kSettleTicks = 30;

// Steps the animations by hand, so a scene can be set up and shot in one call without going back
// to the message loop.
void settle() {
    for (int i = 0; i < kSettleTicks; ++i) AnimationTimerManager::runOneTick();
}

void announce(SonavireUIManager& ui) {
    ParamGroupMask all;
    all.setGroup(group::kAll);
    ui.broadcastParamChanges(all);
}

BigToolbar* toolbarOf(SonavireUIManager& ui) {
    SonavireJuceGUI* editor = ui.editor();
    if (editor == nullptr || editor->mainWindow() == nullptr) return nullptr;
    return editor->mainWindow()->toolbar();
}

// Writes the three flags together under one lock. The counter goes up on each call, even when the
// flags are the same as before.
void setUpdateFlags(SonavireUIManager& ui, bool pending, bool running, bool done) {
    Aup& aup = ui.aup();
    const AupLock lock(aup, aup_level::kStatus);
    EngineStatus& status = aup.engineStatus();
    status.updatePending = pending;
    status.updating = running;
    status.updateDone = done;
    status.changeCounter += 1;
}

// What a scene may change, put back afterwards.
struct SavedScene {
    // Takes the preset info, the values and the status flags under one lock, so that they belong
    // to the same moment.
    explicit SavedScene(SonavireUIManager& ui) : ui_(ui) {
        const AupLock lock(ui.aup(), aup_level::kAll);
        info_ = ui.aup().presetInfo();
        values_ = ui.aup().userValues();
        const EngineStatus& status = ui.aup().engineStatus();
        pending_ = status.updatePending;
        running_ = status.updating;
        done_ = status.updateDone;
        if (FreezeFilter* freeze = ui.freezeFilter()) freeze_ = freeze->isEnabled();
    }
    // The saved data go back first, then the parts of the interface that follow them. The first
    // lock is released before setUpdateFlags takes its own, and the broadcast comes last, when all
    // the values are in place again.
    ~SavedScene() {
        {
            const AupLock lock(ui_.aup(), aup_level::kAll);
            ui_.aup().presetInfo() = info_;
            ui_.aup().userValues() = values_;
        }
        setUpdateFlags(ui_, pending_, running_, done_);
        if (FreezeFilter* freeze = ui_.freezeFilter()) freeze->setEnabled(freeze_);
        if (BigToolbar* toolbar = toolbarOf(ui_)) {
            // Sets only the button's look: without a notification no click handler runs.
            toolbar->button("btn_freeze")->setToggleState(freeze_, juce::dontSendNotification);
            toolbar->setPresetManagerButtonState(false);
        }
        if (PresetABCompare* ab = ui_.abCompare()) {
            // Swaps only if B is showing, so the comparison ends on A before the current state is
            // stored.
            if (ab->isShowingB()) ab->swap();
            ab->storeCurrent();
        }
        announce(ui_);
        settle();
    }
    // A copy would put the state back a second time.
    SavedScene(const SavedScene&) = delete;
    SavedScene& operator=(const SavedScene&) = delete;

private:
    SonavireUIManager& ui_;
    PresetInfo info_;
    UserValues values_;
    bool pending_ = false, running_ = false, done_ = false, freeze_ = false;
};

// "modified" has no branch: its picture shows the editor as it already stands. An unknown scene
// name does the same.
void setUpScene(SonavireUIManager& ui, BigToolbar& toolbar, const juce::String& scene) {
    const juce::ModifierKeys popup(juce::ModifierKeys::rightButtonModifier);
    if (scene == "ab") {
        if (PresetABCompare* ab = ui.abCompare()) {
            // The state is stored before the reverb duration goes up by one, so the two sides
            // differ when they are swapped.
            ab->storeCurrent();
            {
                const AupLock lock(ui.aup(), aup_level::kValues);
                ui.aup().userValues().reverbDuration += 1.0f;
            }
            announce(ui);
            ab->swap();
        }
    } else if (scene == "freeze") {
        toolbar.handleClick(toolbar.button("btn_freeze"), popup, 0);
    } else if (scene == "manager") {
        toolbar.setPresetManagerButtonState(true);
    } else if (scene == "plain") {
        toolbar.handleClick(toolbar.button("btn_preset"), popup, 0);  // back to the library version
    } else if (scene == "italic") {
        {
            const AupLock lock(ui.aup(), aup_level::kValues);
            ui.aup().presetInfo().name = "Evening practice";
        }
        announce(ui);
    } else if (scene == "hourglass") {
        // Running and done are both set here; the "forbidden" scene sets pending alone, with done
        // false.
        setUpdateFlags(ui, false, true, true);
    } else if (scene == "forbidden") {
        setUpdateFlags(ui, true, false, false);
    }
}

// Keeps the menu the presets button hands over instead of showing it.
class MenuCatcher : public MessagePresenter {
public:
    // Installs itself and remembers the presenter it replaces, which the destructor puts back.
    // Catchers must therefore end in the reverse order of their making.
    MenuCatcher() : previous_(setMessagePresenter(this)) {}
    ~MenuCatcher() override { setMessagePresenter(previous_); }
    MenuCatcher(const MenuCatcher&) = delete;
    MenuCatcher& operator=(const MenuCatcher&) = delete;
    void showMessage(MessageIcon, const juce::String&, const juce::String&) override {}
    void showMenu(const juce::PopupMenu& shown, juce::Component*, std::function<void(int)>) override {
        // Keeps a copy, because the menu passed in belongs to the caller. The callback is dropped,
        // so no choice is ever reported.
        menu = shown;
    }
    juce::PopupMenu menu;

private:
    MessagePresenter* previous_;
};

// Searches from the last desktop index down for a component that is not in the earlier list; null
// when nothing was added.
juce::Component* newestDesktopComponent(const juce::Array<juce::Component*>& before) {
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (!before.contains(desktop.getComponent(i))) return desktop.getComponent(i);
    return nullptr;
}

}  // namespace

const std::vector<juce::String>& toolbarScenes() {
    static const std::vector<juce::String> scenes = {"ab",       "freeze", "manager",   "plain",
                                                     "modified", "italic", "hourglass", "forbidden"};
    return scenes;
}

juce::Image shootToolbar(SonavireUIManager& ui, const juce::String& scene, const juce::String& theme) {
    BigToolbar* toolbar = toolbarOf(ui);
    if (toolbar == nullptr || ui.layout() == nullptr) return {};
    ui.layout()->setTheme(theme);
    // Must stand before setUpScene, which changes what it saves. The returned image is made before
    // local objects are destroyed, so the picture shows the scene and the undoing follows.
    const SavedScene saved(ui);
    setUpScene(ui, *toolbar, scene);
    settle();
    return toolbar->createComponentSnapshot(toolbar->getLocalBounds(), true);
}

juce::Image shootPresetsMenu(SonavireUIManager& ui, const juce::String& theme) {
    BigToolbar* toolbar = toolbarOf(ui);
    PresetFilter* filter = ui.presetFilter();
    if (toolbar == nullptr || filter == nullptr || ui.layout() == nullptr) return {};
    ui.layout()->setTheme(theme);
    settle();
    const int sortKey = filter->sortKey;
    // Key 0 sorts by instrument. It is needed only while the menu is built, so the user's key goes
    // back right after.
    filter->sortKey = 0;
    MenuCatcher catcher;
    showPresetsMenu(ui, toolbar->button("btn_preset"), true, nullptr);
    filter->sortKey = sortKey;

    // The list has to be complete before the menu opens, or its window could not be told from
    // those already there.
    juce::Array<juce::Component*> before;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        before.add(juce::Desktop::getInstance().getComponent(i));
    catcher.menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea({20, 20, 1, 1}));
    juce::Image shot;
    if (juce::Component* window = newestDesktopComponent(before))
        shot = window->createComponentSnapshot(window->getLocalBounds(), true);
    // Closes the menu only after its picture is taken.
    juce::PopupMenu::dismissAllActiveMenus();
    return shot;
}

bool writeToolbarShots(SonavireUIManager& ui, const std::string& outFolder, std::string& error) {
    ShotFolder out(outFolder, error);
    if (!out.ok()) return false;
    // Eight scenes in two themes, then six menus: 22 pictures, such as "toolbar_ab_default.png".
    // The first failure ends the run, and an empty picture counts as one.
    for (const char* theme : {"default", "electric"})
        for (const juce::String& scene : toolbarScenes())
            if (!out.write(shootToolbar(ui, scene, theme), "toolbar_" + scene + "_" + theme)) return false;
    for (const char* theme : kThemes)
        if (!out.write(shootPresetsMenu(ui, theme), juce::String("presets_menu_") + theme)) return false;
    return true;
}

}  // namespace qndl
