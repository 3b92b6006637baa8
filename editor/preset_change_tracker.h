// SPDX-License-Identifier: GPL-3.0-or-later
// Preset change tracking (`PresetChangeTracker`): how the edited preset
// (the editor-side Aup) differs from the library preset of the same bank
// and name, and whether the library holds one at all. The editor shows the
// reported groups as the modified mark.
//
// The comparison covers every group but 69 (the note editors' control
// notes) and 83; the reported groups leave out the live controls
// (composite 103: groups 23, 46, 58, 79), which move while playing.
//
// Threads: message
// update() holds all four level locks of the editor-side Aup while it
// emits `changed`; the level mutexes are recursive, so a slot may lock
// that record again, but it must not take a lock ranked before them nor
// wait for a thread that needs them.
//
// Failures: a preset the library does not hold gives empty masks and
// inLibrary() false. A corrupted guard word at destruction is fatal.
//
//     PresetChangeTracker tracker(&uiManagerLink);   // refreshes once
//     tracker.changed.connect(&toolbar, &Toolbar::presetStateChanged);
//     bool modified = !tracker.reportedGroups().isEmpty();
#pragma once

#include "bas/signals.h"
#include "editor/param_hub.h"
#include "params/sync/guard_word.h"

namespace qndl {

class PresetChangeTracker : public UIParamChangeListener, public sigslot::HasSlots {
public:
    // Registers on the parent's hub, follows the library's list changes and
    // refreshes once.
    explicit PresetChangeTracker(UIParamChangeListener* parent);
    ~PresetChangeTracker() override;

    void update();
    void paramsChanged(const ParamGroupMask& groups) override;

    const ParamGroupMask& changedGroups() const { return changed_; }
    const ParamGroupMask& reportedGroups() const { return reported_; }
    bool inLibrary() const { return inLibrary_; }
    bool guardIntact() const { return guard_.intact(); }

    sigslot::Signal0 changed;

private:
    ParamGroupMask changed_;
    ParamGroupMask reported_;
    bool inLibrary_ = false;
    GuardWord<0x82374378u, 0x7d374378u> guard_;
};

}  // namespace qndl
