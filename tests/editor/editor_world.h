// SPDX-License-Identifier: GPL-3.0-or-later
// The world of the editor-window tests (EditorWorld): the UI manager world
// over the project's drawn layout (<build>/ui), a live library preset, the
// test presenter answering boxes and menus, a work area tall enough for
// the keyboard, and the editor opened and closed as a host would.
// Threads: message
#pragma once

#include "editor/editor_component.h"
#include "editor/main_window/main_window.h"
#include "gui/xui_description.h"
#include "tests/editor/ui_manager_rig.h"
#include "tests/editor/window_message_rig.h"
#include "tests/support/recording_presenter.h"

#include <functional>
#include <memory>

namespace qndl::test {

class EditorWorld {
public:
    EditorWorld() {
        world.processor.layoutFolder = LUMO_UI_BUILD_DIR;
        previousWorkArea_ = SonavireJuceGUI::workAreaHeightSource();
        SonavireJuceGUI::workAreaHeightSource() = [this] { return workAreaHeight; };
        manager = world.start();
        const Preset* first = world.processor.presets.getPreset(0);
        if (first != nullptr) UIManagerWorld::makeLive(*manager, *first);
    }
    ~EditorWorld() {
        closeEditor();
        runPendingMessages();
        manager.reset();
        SonavireJuceGUI::workAreaHeightSource() = previousWorkArea_;
    }
    EditorWorld(const EditorWorld&) = delete;
    EditorWorld& operator=(const EditorWorld&) = delete;

    SonavireJuceGUI* openEditor() {
        editor.reset(manager->createEditor());
        return editor.get();
    }
    void closeEditor() { editor.reset(); }
    MainWindowComponent& main() { return *editor->mainWindow(); }
    Aup& aup() { return manager->aup(); }
    void setTheme(const char* theme) { manager->layout()->setTheme(theme); }

    int workAreaHeight = 1024;
    juce::ScopedJuceInitialiser_GUI juce;
    RecordingPresenter boxes;
    UIManagerWorld world;
    std::unique_ptr<SonavireUIManager> manager;
    std::unique_ptr<SonavireJuceGUI> editor;

private:
    std::function<int()> previousWorkArea_;
};

}  // namespace qndl::test
