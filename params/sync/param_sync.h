// SPDX-License-Identifier: GPL-3.0-or-later
// `ParamSync`: parameter sync, the three-way merge of the editor-side and the real-time
// copies of the all-user-parameters record against the state both had when
// they were last merged. Runs on the message thread at every processor tick.
//
// Group by group: a group changed on one side only is copied to the other
// side; a group changed on both sides takes the real-time side's value
// (see params/DESIGN-groups.md). The lists (level 1) are compared only when
// some copy's lists were written since they were last merged (the records
// count those writes). The engine status goes one way, from the
// real-time side to the editor side, with the three load words exchanged.
//
// Threads: message (it takes the real-time copy's level locks, which the
// audio thread takes too).
#pragma once

#include "params/sync/param_group.h"

#include <array>
#include <cstdint>
#include <memory>

namespace qndl {

class Aup;

class ParamSync {
public:
    // The real-time copy is not owned; the last-synchronised copy is.
    explicit ParamSync(Aup* realTime);
    ~ParamSync();
    ParamSync(const ParamSync&) = delete;
    ParamSync& operator=(const ParamSync&) = delete;

    // Attaches the editor-side copy (not owned) and makes all three copies
    // equal: the real-time copy into the editor's, then the editor's into
    // the last-synchronised one, all four levels. A second attach is a
    // broken invariant.
    void attachEditor(Aup* editor);
    Aup* editor() const { return editor_; }
    Aup* realTime() const { return realTime_; }
    Aup& lastSynchronised() { return *last_; }

    // Merges the two copies and fills the three masks (cleared first).
    // Nothing happens before an editor-side copy is attached.
    void sync();

    // Groups that changed on the editor side and were carried to the
    // real-time side; groups that changed on the real-time side and were
    // carried to the editor side; both together.
    const ParamGroupMask& editorChanges() const { return editorChanges_; }
    const ParamGroupMask& realTimeChanges() const { return realTimeChanges_; }
    const ParamGroupMask& allChanges() const { return allChanges_; }

private:
    void syncValues();
    void syncLists();
    void syncPedals();
    void syncStatus();

    Aup* realTime_;
    Aup* editor_ = nullptr;
    std::unique_ptr<Aup> last_;
    ParamGroupMask editorChanges_;
    ParamGroupMask realTimeChanges_;
    ParamGroupMask allChanges_;
    // The list write counts of the three copies after the last list merge.
    std::array<uint64_t, 3> listWritesAtMerge_{};
    bool listsMerged_ = false;
};

}  // namespace qndl
