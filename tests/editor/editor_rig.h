// SPDX-License-Identifier: GPL-3.0-or-later
// The editor-side world of the editor tests: the editor-side Aup, a small
// preset library, the undo ring, the hub and a root link standing in for
// the UI manager, with recording listeners that write one shared log.
#pragma once

#include "editor/param_hub.h"
#include "editor/preset_library_view.h"
#include "editor/ui_link.h"
#include "editor/undo_ring.h"
#include "params/records/instrument_data.h"
#include "params/sync/all_user_params_record.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qndl::test {

class FakeLibrary : public PresetLibraryView {
public:
    const Preset* findLibraryPreset(const std::string& bank, const std::string& name) const override {
        for (const Preset& p : presets)
            if (p.info.bank == bank && p.info.name == name) return &p;
        return nullptr;
    }
    const InstrumentData* instrumentData(const InstrumentId& id) const override {
        ++loads;
        const auto found = instruments.find(id.name);
        return found == instruments.end() ? nullptr : found->second;
    }
    sigslot::Signal0& listsChanged() override { return lists; }

    std::vector<Preset> presets;
    std::map<std::string, const InstrumentData*> instruments;
    mutable int loads = 0;
    sigslot::Signal0 lists;
};

// One entry per call, in call order: the listener's name and what it heard.
struct HeardEntry {
    std::string who;
    std::string what;  // "params", "midi", "keys"
    ParamGroupMask groups;
};
using HeardLog = std::vector<HeardEntry>;

class RecordingListener : public UIParamChangeListener {
public:
    RecordingListener(UIParamChangeListener* parent, std::string name, HeardLog& log)
        : UIParamChangeListener(parent), name_(std::move(name)), log_(log) {}
    void paramsChanged(const ParamGroupMask& groups) override {
        log_.push_back({name_, "params", groups});
        if (onParams) onParams();
    }
    void midiEventsReceived(const std::vector<TimedMidiMsg>&) override { log_.push_back({name_, "midi", {}}); }
    void keyboardMidiSent(const EngineEvent&) override { log_.push_back({name_, "keys", {}}); }

    std::function<void()> onParams;

private:
    std::string name_;
    HeardLog& log_;
};

// The root of the link tree, as the UI manager is: first on the hub.
class ManagerLink : public UILink {
public:
    ManagerLink(UIParamHub& hub, HeardLog& log) : UILink(hub, nullptr), log_(log) {}
    void paramsChanged(const ParamGroupMask& groups) override { log_.push_back({"manager", "params", groups}); }
    void midiEventsReceived(const std::vector<TimedMidiMsg>&) override { log_.push_back({"manager", "midi", {}}); }
    void keyboardMidiSent(const EngineEvent&) override { log_.push_back({"manager", "keys", {}}); }

private:
    HeardLog& log_;
};

class PanelLink : public UILink {
public:
    explicit PanelLink(UILink* parent) : UILink(parent) {}
    void paramsChanged(const ParamGroupMask&) override {}
};

struct EditorRig {
    EditorRig() { hub.setup(&aup, &undo, &library, nullptr); }

    // Changes the edited preset with all levels held.
    void edit(const std::function<void(UserValues&, PresetInfo&)>& change) {
        AupLock lock(aup, aup_level::kAll);
        change(aup.userValues(), aup.presetInfo());
    }
    Preset edited() {
        AupLock lock(aup, aup_level::kAll);
        return Preset{aup.presetInfo(), aup.userValues()};
    }
    std::vector<std::string> callOrder() const {
        std::vector<std::string> names;
        for (const HeardEntry& e : log) names.push_back(e.who);
        return names;
    }

    HeardLog log;
    Aup aup;
    FakeLibrary library;
    UndoManager undo{aup};
    UIParamHub hub;
    ManagerLink manager{hub, log};
};

}  // namespace qndl::test
