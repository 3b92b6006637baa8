// SPDX-License-Identifier: GPL-3.0-or-later
// The preset manager tests' world (PresetManagerRig): an open editor over
// the seven-file library and the user bank "Mine" ("Warm", "Soft Warm"),
// the window opened as the toolbar's button opens it, and look-ups of
// what it lists and selects.
// Threads: message
#pragma once

#include "editor/preset_manager/preset_list_model.h"
#include "editor/preset_manager/preset_manager_window.h"
#include "editor/window_messages.h"
#include "gui/detachable_window_manager.h"
#include "tests/editor/editor_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qndl::test {

// Counts the emissions of a signal it is connected to.
struct ChangedCounter : sigslot::HasSlots {
    void onChanged() { ++count; }
    int count = 0;
};

class PresetManagerRig : public ::testing::Test {
protected:
    PresetManagerRig() {
        env.world.library.writeFxp("Mine/Warm.fxp", "Warm", libraryInstrument("grand", "a", 0));
        env.world.library.writeFxp("Mine/Soft Warm.fxp", "Soft Warm", libraryInstrument("grand", "a", 0));
        env.world.processor.presets.refresh(true);
        env.openEditor();
    }

    // The window as the toolbar's button opens it.
    ObfPMComp* open() {
        env.manager->showPresetManagerWindow(window_mode::kShow);
        runPendingMessages();
        return shown();
    }
    ObfPMComp* shown() {
        DetachableWindowManager::Entry* entry = env.manager->windowManager()->findEntryByName("Preset Manager");
        return entry != nullptr ? dynamic_cast<ObfPMComp*>(entry->content.get()) : nullptr;
    }
    void makeLive(const std::string& bank, const std::string& name) {
        const Preset* p = env.world.processor.presets.findPreset(bank, name, nullptr);
        ASSERT_NE(p, nullptr) << name;
        UIManagerWorld::makeLive(*env.manager, *p);
    }
    static std::vector<std::string> names(const ObfPMComp& window) {
        std::vector<std::string> out;
        for (const PresetListEntry& e : window.model().entries()) out.push_back(e.name);
        return out;
    }
    // The row of the named preset, or -1.
    static int rowOf(const ObfPMComp& window, const std::string& name) {
        const auto& entries = window.model().entries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name) return static_cast<int>(i);
        return -1;
    }
    std::string liveName() {
        AupLock lock(env.aup(), aup_level::kValues);
        return env.aup().presetInfo().name;
    }
    static std::string selectedName(const ObfPMComp& window) {
        const PresetListEntry* e = window.model().entry(window.list().getSelectedRow());
        return e != nullptr ? e->name : std::string("(none)");
    }

    EditorWorld env;
};

}  // namespace qndl::test
