// SPDX-License-Identifier: GPL-3.0-or-later
// The placement panel's test world (PlacementRig): the editor world over the
// project's drawn layout with a placement panel built on its
// "output_upper_panel", the window messages recorded, and small writers of
// the output mode, the microphones and the head as another window (or the
// host) would set them, announced on the hub.
// Threads: message
#pragma once

#include "editor/sound_recording/placement_panel.h"
#include "params/records/user_values.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"
#include "tests/editor/editor_world.h"
#include "tests/editor/main_window/widget_rig.h"

#include <initializer_list>
#include <memory>

namespace qndl::test {

// A hub listener that keeps every announced mask.
class AnnouncementLog : public UILink {
public:
    explicit AnnouncementLog(UILink* parent) : UILink(parent) {}
    void paramsChanged(const ParamGroupMask& groups) override { masks.push_back(groups); }
    int count(int code) const {
        int n = 0;
        for (const ParamGroupMask& m : masks) n += m.testGroup(code) ? 1 : 0;
        return n;
    }
    std::vector<ParamGroupMask> masks;
};

class PlacementRig {
public:
    PlacementRig() {
        world.manager->windowMessages().setEditor(&messages);
        panel = std::make_unique<MicPlacementComponent>(world.manager.get(), upperPanel());
    }
    ~PlacementRig() {
        panel.reset();
        world.manager->windowMessages().setEditor(nullptr);
    }

    XUIElement upperPanel() const {
        return world.manager->layout()
            ->getRootElement()
            .findSection("main", false, false)
            .findSection("output", false, false)
            .findSection("output_upper_panel", false, false);
    }
    SR2DPositions& model() { return panel->positionsModel(); }
    Aup& aup() { return world.aup(); }
    UserValues& values() { return world.aup().userValues(); }  // under a lock

    void announce(int code) {
        ParamGroupMask groups;
        groups.setGroup(code);
        world.manager->broadcastParamChanges(groups);
    }
    // Output mode, the enabled microphones and their positions, announced
    // on group 92.
    void setMode(int mode, std::initializer_list<int> enabled = {}) {
        {
            const AupLock lock(aup(), aup_level::kAll);
            values().outputMode = mode;
            for (std::size_t n = 0; n < values().mics.size(); ++n) values().mics[n].enabled = 0;
            for (int n : enabled) values().mics[static_cast<std::size_t>(n)].enabled = 1;
        }
        announce(92);
    }
    void setMicPosition(int n, std::vector<float> p) {
        {
            const AupLock lock(aup(), aup_level::kAll);
            values().mics[static_cast<std::size_t>(n)].position = std::move(p);
        }
        announce(92);
    }
    void setHead(std::vector<float> p, float angle, float diameter) {
        {
            const AupLock lock(aup(), aup_level::kAll);
            values().head = std::move(p);
            values().headAngle = angle;
            values().headDiameter = diameter;
        }
        announce(92);
    }
    UserValues snapshot() {
        const AupLock lock(aup(), aup_level::kAll);
        return values();
    }
    void deliver() { runPendingMessages(); }

    EditorWorld world;
    MessageRecorder messages;
    std::unique_ptr<MicPlacementComponent> panel;
};

// The values the placement panel writes are the same.
inline bool samePlacement(const UserValues& a, const UserValues& b) {
    return a.mics == b.mics && a.head == b.head && a.headAngle == b.headAngle && a.headDiameter == b.headDiameter &&
           a.lidPosition == b.lidPosition && a.outputMode == b.outputMode;
}

inline const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
inline const juce::ModifierKeys kRight(juce::ModifierKeys::rightButtonModifier);

}  // namespace qndl::test
