// SPDX-License-Identifier: GPL-3.0-or-later
// The stored version of the edited preset that the reverts read: the
// library's values over a copy of the edited record, only for a preset the
// library holds complete, and never the note editors' control notes.
#include "editor/stored_preset.h"
#include "tests/editor/editor_rig.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

TEST(StoredPreset, TheLibrarysCompleteVersionOverlaysAllButTheControlNotes) {
    test::EditorRig rig;
    rig.edit([](UserValues& values, PresetInfo& info) {
        info.bank = "Mine";
        info.name = "Warm";
        values.volume = -12.0f;
        values.controlNotes = {60.0f};
    });
    Preset library = rig.edited();
    library.values.volume = -3.0f;
    library.values.controlNotes = {21.0f, 108.0f};
    library.values.defaultsPending = false;

    struct Case {
        const char* what;
        std::function<void(Preset&)> change;
        bool withLibrary;
        bool overlaid;
    };
    const Case cases[] = {
        {"held complete", [](Preset&) {}, true, true},
        {"defaults pending", [](Preset& p) { p.values.defaultsPending = true; }, true, false},
        {"another name", [](Preset& p) { p.info.name = "Cold"; }, true, false},
        {"no library", [](Preset&) {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Preset held = library;
        c.change(held);
        rig.library.presets = {held};
        Aup stored;
        EXPECT_EQ(readStoredPreset(stored, rig.aup, c.withLibrary ? &rig.library : nullptr), c.overlaid);
        const AupLock lock(stored, aup_level::kValues | aup_level::kPedals);
        EXPECT_FLOAT_EQ(stored.userValues().volume, c.overlaid ? -3.0f : -12.0f);
        EXPECT_EQ(stored.userValues().controlNotes, std::vector<float>{60.0f});
    }
}

}  // namespace
}  // namespace qndl
