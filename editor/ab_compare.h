// SPDX-License-Identifier: GPL-3.0-or-later
// A/B compare (`PresetABCompare`): a second preset B beside the edited one
// (A, the editor-side Aup). A can be copied into B, the two swapped, and
// the groups in which they differ are reported. For a settling time after
// start B follows A, so that the state the host restores is no difference:
// until 10 s after construction, or 1 s after the editor was opened,
// whichever comes first (times in seconds of the coarse clock).
//
// The comparison covers every group but 83 (composite 105).
//
// Threads: message
// Every read and write of A holds all four level locks of the editor-side
// Aup; swap() announces group 105 and emits `changed` while holding them
// (the level mutexes are recursive: a listener may lock the record again,
// but must not take a lock ranked before them).
//
// Failures: a corrupted guard word at destruction is fatal.
//
//     PresetABCompare ab(&uiManagerLink);   // stores A as B
//     ab.storeCurrent(); ...; ab.swap();    // hear B
//     bool differs = !ab.differenceGroups().isEmpty();
#pragma once

#include "bas/signals.h"
#include "editor/param_hub.h"
#include "params/records/preset.h"
#include "params/sync/guard_word.h"

namespace qndl {

class PresetABCompare : public UIParamChangeListener {
public:
    static constexpr double kSettlingSeconds = 10.0;
    static constexpr double kEditorSettlingSeconds = 1.0;

    explicit PresetABCompare(UIParamChangeListener* parent);
    ~PresetABCompare() override;

    // B becomes the edited preset.
    void storeCurrent();
    // B becomes the library preset of the edited preset's bank and name,
    // or the edited preset when the library holds none.
    void storeLibraryVersion();
    // Exchanges A and B, announces group 105 to every listener and emits
    // `changed`.
    void swap();
    // The UI manager calls these whenever it creates the editor.
    void editorOpened();
    void setEditorOpenedAt(double seconds) { editorOpenedAt_ = seconds; }

    void update();
    void paramsChanged(const ParamGroupMask& groups) override;

    const ParamGroupMask& differenceGroups() const { return differences_; }
    bool isShowingB() const { return showingB_; }
    const Preset& presetB() const { return b_; }
    bool guardIntact() const { return guard_.intact(); }
    // Ends the process with "corrupted %08x:%08x!!\n" when corrupted.
    void checkGuard() const { guard_.check(); }

    sigslot::Signal0 changed;

private:
    bool settling(double now) const;
    void copyEditedIntoB();

    ParamGroupMask differences_;
    Preset b_;
    double createdAt_;
    double editorOpenedAt_ = 1e30;
    bool showingB_ = false;
    GuardWord<0x82374378u, 0x7d374378u> guard_;
};

}  // namespace qndl
