// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the plug-in's editor share (PluginEditorRig): the
// processor world (its store holds the drawn layout), a processor, and its
// editor opened and closed as a host does: createEditor on the message
// thread, shown in a window of its own on the display, deleted before the
// processor. tick() runs the processor's 10 ms timer work.
// Threads: message
//     PluginEditorRig rig;
//     SonavireJuceGUI* gui = rig.openGui();  rig.show();  rig.tick();
#pragma once

#include "editor/editor_component.h"
#include "editor/main_window/piano_keyboard.h"
#include "editor/param_hub.h"
#include "editor/ui_manager.h"
#include "params/sync/param_group.h"
#include "tests/plugin/processor_world.h"
#include "tests/support/message_pump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

namespace qndl::test {

// The host's rate and block size in the editor tests.
inline constexpr double kHostRate = 44100.0;
inline constexpr int kHostBlock = 512;

// The library of a failed start: the store lacks the built-in file the
// library is made from.
inline void useMissingBuiltInFiles() {
    PresetLibrarySetup setup;
    setup.builtInFiles = {"builtin_presets_missing.dat"};
    PresetsManagerSharedData::setSetup(setup);
}

#ifdef LUMO_BUILT_BUNDLE_FOLDER
// The shipped instrument, as a player meets it: the build's bundle (its
// resource store with the presets and the layout) and scratch user folders;
// processors expect the build's digest.
class ShippedWorld : private ProcessorToolkit {
public:
    std::unique_ptr<SonavireJucePlugin> makeProcessor() const { return std::make_unique<SonavireJucePlugin>(); }

private:
    ScratchDir scratch_;
    ScopedEnv bundle_{kBundleFolderVariable, LUMO_BUILT_BUNDLE_FOLDER};
    ScopedEnv config_{"XDG_CONFIG_HOME", (scratch_.path() + "/config").c_str()};
    ScopedEnv userData_{"LUMO_USER_DATA_DIR", (scratch_.path() + "/user").c_str()};
    ScopedEnv systemData_{"LUMO_SYSTEM_DATA_DIR", (scratch_.path() + "/system").c_str()};
};
#endif

template <class World>
class BasicEditorRig {
public:
    template <typename... Args>
    explicit BasicEditorRig(Args&&... args) : world(std::forward<Args>(args)...) {}
    ~BasicEditorRig() {
        close();
        runPendingMessages();
        processor.reset();
    }
    BasicEditorRig(const BasicEditorRig&) = delete;
    BasicEditorRig& operator=(const BasicEditorRig&) = delete;

    SonavireJucePlugin& p() { return *processor; }
    SonavireUIManager& ui() { return *processor->uiManager(); }

    juce::AudioProcessorEditor* open() {
        editor.reset(processor->createEditor());
        return editor.get();
    }
    SonavireJuceGUI* openGui() { return dynamic_cast<SonavireJuceGUI*>(open()); }
    SonavireJuceGUI* gui() const { return dynamic_cast<SonavireJuceGUI*>(editor.get()); }
    // On the display in a window of its own, until the window system shows it.
    void show() {
        editor->addToDesktop(0);
        editor->setVisible(true);
        for (int i = 0; i < 200 && !editor->isShowing(); ++i) {
            runPendingMessages();
            juce::Thread::sleep(5);
        }
    }
    void close() { editor.reset(); }
    void tick(int times = 1) {
        for (int i = 0; i < times; ++i) processor->timerCallback();
    }

    World world;
    std::unique_ptr<SonavireJucePlugin> processor = world.makeProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

using PluginEditorRig = BasicEditorRig<ProcessorWorld>;

// A point on the key of the note, inside the keyboard.
inline juce::Point<int> keyPoint(const PianoKeyboardComponent& keys, int note, int y = 30) {
    const PianoKeyboardComponent::Key& key = keys.getKey(note - PianoKeyboardComponent::kLowestNote);
    return {key.x + key.width / 2, key.y + y};
}

// Counts the hub's notifications of every group (107) and what it heard.
class GroupLog : public UIParamChangeListener {
public:
    explicit GroupLog(SonavireUIManager& manager) : UIParamChangeListener(&manager) {}
    void paramsChanged(const ParamGroupMask& groups) override {
        ParamGroupMask all;
        all.setGroup(group::kAll);
        if (groups == all) ++everyGroup;
        heard.push_back(groups);
    }
    int everyGroup = 0;
    std::vector<ParamGroupMask> heard;
};

}  // namespace qndl::test
