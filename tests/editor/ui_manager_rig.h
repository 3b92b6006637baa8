// SPDX-License-Identifier: GPL-3.0-or-later
// The world of the UI manager tests: a real preset library in a scratch
// folder, the user's preferences beside it, the test clock, a small
// resource store with a layout of the six editor themes, and a processor
// stand-in over a real preset manager and mapping store. The host-automation
// record and the mapping selection, which the real processor builds, are
// small recording stand-ins here.
#pragma once

#include "editor/param_hub.h"
#include "editor/presets_manager_view.h"
#include "editor/ui_link.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "gui/folder_resource_source.h"
#include "gui/memory_resource_source.h"
#include "gui/ui_res.h"
#include "midi/mapping_store.h"
#include "params/engine/engine_event.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"
#include "params/table/param_table.h"
#include "presets/preferences.h"
#include "presets/presets_manager.h"
#include "tests/editor/window_message_rig.h"
#include "tests/support/library_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/test_support.h"
#include "tools/ui_gallery/gallery_processor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace qndl::test {

// PNG bytes of a small picture of one colour.
inline std::vector<char> smallPng(juce::Colour colour) {
    juce::Image picture(juce::Image::ARGB, 4, 4, true);
    picture.clear(picture.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(picture, out);
    const char* bytes = static_cast<const char*>(out.getData());
    return std::vector<char>(bytes, bytes + out.getDataSize());
}

// A fresh picture cache with an empty in-memory source for one test; the
// manager installs the processor's store in it.
class PictureCacheForTest {
public:
    PictureCacheForTest() {
        UIRes::createInstance();
        auto source = std::make_unique<MemoryResourceSource>();
        resources = source.get();
        UIRes::getInstance()->setResourceSource(std::move(source));
    }
    ~PictureCacheForTest() { delete UIRes::getInstance(); }
    PictureCacheForTest(const PictureCacheForTest&) = delete;
    PictureCacheForTest& operator=(const PictureCacheForTest&) = delete;
    MemoryResourceSource* resources;  // owned by the cache until the manager replaces it
};

// The six colours the look and feel takes from a theme.
inline std::string lookAndFeelColours() {
    std::string entries;
    for (const char* name :
         {"menu_bg", "menu_fg", "menu_hl_bg", "menu_hl_fg", "basic_widgets_tint", "clear_window_background"})
        entries += std::string("<color name='") + name + "' rgb='#808080'/>";
    return entries;
}

inline const char* const kEditorThemes[] = {"default", "electric", "celesta", "vibra", "pianoforte", "clavinet"};

// "ui/interface.build.xml" with the six themes and their colour files.
inline void addEditorLayout(MemoryResourceSource& store) {
    std::string themes;
    for (const char* theme : kEditorThemes) {
        themes += std::string("<theme path='") + theme + "'/>";
        store.add(std::string("ui/") + theme + "/colors.xml", "<colors>" + lookAndFeelColours() + "</colors>");
    }
    store.add("ui/interface.build.xml", "<sonavire-ui width='100' height='50'><defs><themes>" + themes +
                                            "</themes><interface/></defs></sonavire-ui>");
}

struct TestHostAutomation : UILink, UIHostAutomation {
    TestHostAutomation(UILink& parent, std::vector<std::string>& log) : UILink(&parent), log_(log) {}
    void paramsChanged(const ParamGroupMask&) override { log_.push_back("host automation"); }
    void resize() override { ++resizes; }
    void beginParameterChangeGesture(const ParamRef& ref) override { record("begin", ref); }
    void notifyHostParameterChanged(const ParamRef& ref) override { record("value", ref); }
    void endParameterChangeGesture(const ParamRef& ref) override { record("end", ref); }
    void record(const char* what, const ParamRef& ref) { calls.push_back(what + (" " + std::to_string(ref.id()))); }
    int resizes = 0;
    std::vector<std::string> calls;  // "begin 6", "value 6", "end 6", in order
    std::vector<std::string>& log_;
};

// Selecting a set by name installs it at once (the real selection does it
// on the next message-loop turn) and records the name.
struct TestMappingSelection : UILink, UIMappingSelection {
    TestMappingSelection(UILink& parent, std::string name, std::vector<std::string>& log,
                         const MidiMappingsManager& store)
        : UILink(&parent), defaultName(std::move(name)), log_(log), store_(store) {}
    void paramsChanged(const ParamGroupMask&) override { log_.push_back("mapping selection"); }
    std::string defaultSetName() const override { return defaultName; }
    void setDefaultSetName(const std::string& name) override { defaultName = name; }
    void selectSetByName(const std::string& name) override {
        selected.push_back(name);
        const MidiMappingSet* chosen = store_.findSet(name);
        if (chosen == nullptr) chosen = store_.getFirstSet();
        bool changed = false;
        {
            const AupLock lock(*hub()->aup(), aup_level::kLists);
            const auto* current = dynamic_cast<const MidiMappingSet*>(hub()->aup()->mappingSet().get());
            if (current == nullptr || !current->equals(*chosen)) {
                hub()->aup()->mappingSet().assign(*chosen);
                changed = true;
            }
        }
        if (changed) notifyParamGroupChanged(false, group::kAllButStatusFigures);
    }
    std::string defaultName;
    std::vector<std::string> selected;  // the names asked for, in order
    std::vector<std::string>& log_;
    const MidiMappingsManager& store_;
};

class TestUIProcessor : public UIProcessor {
public:
    juce::AudioProcessor& audioProcessor() override { return audio; }
    PresetsManager& getPresetsManager() override { return presets; }
    PresetLibraryView& getPresetLibraryView() override { return view; }
    MidiMappingsManager& getMidiMappingsManager() override { return mappings; }
    bool playUIMidiMessage(const EngineEvent& event) override {
        played.push_back(event);
        return true;
    }
    std::unique_ptr<ResourceSource> openResourceStore() override {
        ++storeOpenings;
        if (!storeHasLayout) return nullptr;
        if (!layoutFolder.empty()) return std::make_unique<FolderResourceSource>(layoutFolder);
        auto store = std::make_unique<MemoryResourceSource>();
        addEditorLayout(*store);
        return store;
    }
    std::unique_ptr<UIHostAutomation> createHostAutomation(UILink& parent) override {
        auto made = std::make_unique<TestHostAutomation>(parent, heard);
        hostAutomation = made.get();
        return made;
    }
    std::unique_ptr<UIMappingSelection> createMappingSelection(UILink& parent, const std::string& name) override {
        auto made = std::make_unique<TestMappingSelection>(parent, name, heard, mappings);
        selection = made.get();
        return made;
    }
    float performanceIndex() override { return performance; }

    SilentProcessor audio;
    PresetsManager presets;
    PresetsManagerView view{presets};
    MidiMappingsManager mappings;
    bool storeHasLayout = true;
    // A folder holding "ui/" (the project's drawn layout), else the small
    // in-memory layout.
    std::string layoutFolder;
    int storeOpenings = 0;
    std::vector<EngineEvent> played;
    std::vector<std::string> heard;  // the stand-ins' notifications, in order
    TestHostAutomation* hostAutomation = nullptr;
    TestMappingSelection* selection = nullptr;
    float performance = 0.0f;  // the index the engine would have measured
};

// Everything but the manager; tests build it once they have set the stage.
class UIManagerWorld {
public:
    explicit UIManagerWorld(const std::vector<BuiltInFileSpec>& files = sevenBuiltInFiles())
        : library(files), config_("LUMO_USER_CONFIG_DIR", (library.dir.path() + "/config").c_str()) {}

    // A manager over the processor, initialised.
    std::unique_ptr<SonavireUIManager> start() {
        auto manager = std::make_unique<SonavireUIManager>(processor);
        manager->initialise();
        return manager;
    }

    // Makes a library preset the live one in the editor-side copy and
    // announces every group, as the processor's parameter sync would.
    static void makeLive(SonavireUIManager& manager, const Preset& preset) {
        {
            const AupLock lock(manager.aup(), aup_level::kAll);
            manager.aup().presetInfo() = preset.info;
            manager.aup().userValues() = preset.values;
        }
        ParamGroupMask all;
        all.setGroup(group::kAll);
        manager.broadcastParamChanges(all);
    }

    LibraryWorld library;
    ParamTableHolder table;
    ManualClock clock;

private:
    ScopedEnv config_;

public:
    PictureCacheForTest pictures;
    TestUIProcessor processor;
};

}  // namespace qndl::test
