// SPDX-License-Identifier: GPL-3.0-or-later
// The note edit window's gallery pages match their goldens: Strike Point
// in every theme; Detune, the window twice as wide, a 19-per-octave rail
// and the help balloon in the default theme; the spectrum window on a
// control note in every theme, on a plain note, without keys and with a
// control note pressed on the rail in the default theme. After a deliberate change,
// regenerate with LUMO_UPDATE_GOLDENS=1 and look at the pictures in
// tests/gui/goldens before committing them.
#include "tests/editor/editor_world.h"
#include "tests/support/image_compare.h"
#include "tools/ui_gallery/note_edit_shots.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

TEST(NoteEditGallery, PagesMatchTheirGoldens) {
    test::EditorWorld world;
    ASSERT_NE(world.openEditor(), nullptr);
    for (const char* theme : {"default", "electric", "celesta", "vibra", "pianoforte", "clavinet"}) {
        const juce::Image shot = shootNoteEditWindow(*world.manager, NoteEditPage::kStrikePoint, theme);
        ASSERT_TRUE(shot.isValid());
        EXPECT_TRUE(test::matchesGolden(shot, std::string("note_edit_") + theme));
        EXPECT_TRUE(test::matchesGolden(shootNoteEditWindow(*world.manager, NoteEditPage::kSpectrumControl, theme),
                                        std::string("spectrum_") + theme));
    }
    struct Page {
        NoteEditPage page;
        const char* name;
    };
    for (const Page& page : {Page{NoteEditPage::kDetune, "note_edit_detune"}, Page{NoteEditPage::kWide, "note_edit_wide"},
                             Page{NoteEditPage::kNineteen, "note_edit_19"}, Page{NoteEditPage::kHelp, "note_edit_help"},
                             Page{NoteEditPage::kSpectrumPlain, "spectrum_plain"},
                             Page{NoteEditPage::kSpectrumNoKeys, "spectrum_no_keys"},
                             Page{NoteEditPage::kSpectrumRail, "spectrum_rail"}})
        EXPECT_TRUE(test::matchesGolden(shootNoteEditWindow(*world.manager, page.page, "default"), page.name));
}

}  // namespace
}  // namespace qndl
