// SPDX-License-Identifier: GPL-3.0-or-later
// The real editor over the gallery's scene matches its goldens in every
// theme, and so does the offline notice with two notifications; the
// effects page's and the sound recording window's scenes match theirs in the
// default and clavinet themes, the curve page's in the default and electric
// ones. After a
// deliberate change, regenerate with LUMO_UPDATE_GOLDENS=1 and look at the
// pictures in tests/gui/goldens before committing them.
#include "tests/editor/editor_world.h"
#include "tests/support/image_compare.h"
#include "editor/main_window/main_window.h"
#include "editor/toolbar/big_toolbar.h"
#include "editor/toolbar/presets_menu_button.h"
#include "formats/bundle_paths.h"
#include "editor/effects/curve_page.h"
#include "editor/effects/velocity_view.h"
#include "tools/ui_gallery/curve_shots.h"
#include "tools/ui_gallery/editor_shots.h"
#include "tools/ui_gallery/effects_shots.h"
#include "tools/ui_gallery/gallery_processor.h"
#include "tools/ui_gallery/learn_freeze_shots.h"
#include "tools/ui_gallery/options_shots.h"
#include "tools/ui_gallery/sound_recording_shots.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

TEST(EditorGallery, TheRealEditorMatchesItsGoldensInEveryTheme) {
    test::EditorWorld world;
    ASSERT_NE(world.openEditor(), nullptr);
    applyEditorFixture(*world.manager);
    // One editor goes through all six themes, so a theme that left something of itself behind
    // would spoil the pictures after it.
    for (const char* theme : {"default", "electric", "celesta", "vibra", "pianoforte", "clavinet"}) {
        const juce::Image shot = shootEditor(*world.manager, theme);
        ASSERT_TRUE(shot.isValid());
        EXPECT_TRUE(test::matchesGolden(shot, std::string("editor_") + theme));
    }
    // Taken last, after the themed pictures, and compared with one golden only.
    EXPECT_TRUE(test::matchesGolden(shootEditorOffline(*world.manager), "editor_offline"));
}

TEST(EditorGallery, TheCurvePageMatchesItsGoldensAndDrawsFreshHitsBright) {
    test::EditorWorld world;
    ASSERT_NE(world.openEditor(), nullptr);
    applyEditorFixture(*world.manager);
    for (const char* theme : {"default", "electric"})
        for (const juce::String& scene : curveScenes()) {
            const juce::Image shot = shootCurves(*world.manager, scene, theme);
            ASSERT_TRUE(shot.isValid()) << scene;
            // The name joins scene and theme: "velocity_on" in the default theme is compared with
            // curves_velocity_on_default.
            EXPECT_TRUE(test::matchesGolden(shot, ("curves_" + scene + "_" + theme).toStdString()));
        }
    // A fresh line: two opaque pixel columns at the graph area's x + i and
    // x + 1 + i, above the curve (the view lies 28 px down the page).
    const juce::Image shot = shootCurves(*world.manager, "velocity_on", "default");
    const VelocityComponent& view = *world.main().equalizerVelocityPanel()->velocityView();
    // The graph area is given in the view's own coordinates. Moving it by the view's position
    // turns it into page coordinates, which are those of the picture.
    const juce::Rectangle<int> graph = view.getGraphArea().translated(view.getX(), view.getY());
    // The hit is a fraction of the graph's width, scaled to the number of counters and cut down to
    // a whole index. With 200 counters, for example, a hit of 0.5 would give i = 100, so the
    // columns to check would be x + 100 and x + 101.
    const int i = static_cast<int>(kCurveShotHits[0] * static_cast<float>(view.getHitCounters().size()));
    const juce::Colour fresh = juce::Colour(0xff70c070).brighter(1.425f);
    // Three pixels below the top edge the line stands clear of the curve. Colours are compared as
    // text so that a failure prints readable values.
    for (int x : {graph.getX() + i, graph.getX() + i + 1})
        EXPECT_EQ(shot.getPixelAt(x, graph.getY() + 3).toString(), fresh.toString()) << x;
    // The column just after the pair must not have the fresh colour, which limits the line's width
    // on its right side.
    EXPECT_NE(shot.getPixelAt(graph.getX() + i + 2, graph.getY() + 3).toString(), fresh.toString());
}

TEST(EditorGallery, TheMidiLearnAndFreezePanelsMatchTheirGoldens) {
    test::EditorWorld world;
    ASSERT_NE(world.openEditor(), nullptr);
    applyEditorFixture(*world.manager);
    // A std::string rather than a plain character pointer, because the names below are built by
    // adding it to a literal, and two pointers cannot be added.
    for (const std::string theme : {"default", "electric"}) {
        // The flag chooses the panel's state: false is compared with the waiting golden, true with
        // the assigned one.
        EXPECT_TRUE(test::matchesGolden(shootMidiLearn(*world.manager, false, theme), "midi_learn_waiting_" + theme));
        EXPECT_TRUE(test::matchesGolden(shootMidiLearn(*world.manager, true, theme), "midi_learn_assigned_" + theme));
        EXPECT_TRUE(test::matchesGolden(shootFreeze(*world.manager, theme), "freeze_" + theme));
    }
}

TEST(EditorGallery, TheEffectsPageMatchesItsGoldens) {
    test::EditorWorld world;
    ASSERT_NE(world.openEditor(), nullptr);
    applyEditorFixture(*world.manager);
    for (const char* theme : {"default", "clavinet"})
        for (const juce::String& scene : effectsScenes()) {
            const juce::Image shot = shootEffects(*world.manager, scene, theme);
            // Stops at the first picture that could not be made, naming its scene, instead of
            // comparing an empty image.
            ASSERT_TRUE(shot.isValid()) << scene;
            EXPECT_TRUE(test::matchesGolden(shot, ("effects_" + scene + "_" + theme).toStdString()));
        }
}

TEST(EditorGallery, TheSoundRecordingWindowMatchesItsGoldens) {
    test::EditorWorld world;
    ASSERT_NE(world.openEditor(), nullptr);
    applyEditorFixture(*world.manager);
    for (const char* theme : {"default", "clavinet"})
        for (const char* scene : {"mics", "one_route", "nine_routes", "head", "none"}) {
            const juce::Image shot = shootSoundRecording(*world.manager, scene, theme);
            ASSERT_TRUE(shot.isValid()) << scene;
            EXPECT_TRUE(test::matchesGolden(shot, std::string("sound_recording_") + scene + "_" + theme));
        }
}

TEST(EditorGallery, TheMidiPageMatchesItsGoldensInEveryTheme) {
    test::EditorWorld world;
    ASSERT_NE(world.openEditor(), nullptr);
    // The empty page has to be pictured first: the same world is then filled by the second fixture
    // call, and the themed pictures all show the filled page.
    applyMidiPageFixture(*world.manager, false);
    EXPECT_TRUE(test::matchesGolden(shootMidiPage(*world.manager, "default"), "options_midi_empty"));
    applyMidiPageFixture(*world.manager, true);
    for (const char* theme : {"default", "electric", "celesta", "vibra", "pianoforte", "clavinet"}) {
        const juce::Image shot = shootMidiPage(*world.manager, theme);
        ASSERT_TRUE(shot.isValid());
        EXPECT_TRUE(test::matchesGolden(shot, std::string("options_midi_") + theme));
    }
}

TEST(EditorGallery, ThePerformancePageMatchesItsGoldensInEveryTheme) {
    test::EditorWorld world;
    ASSERT_NE(world.openEditor(), nullptr);
    applyPerfPageFixture(*world.manager);
    for (const char* theme : {"default", "electric", "celesta", "vibra", "pianoforte", "clavinet"}) {
        const juce::Image shot = shootPerfPage(*world.manager, theme, false);
        ASSERT_TRUE(shot.isValid());
        EXPECT_TRUE(test::matchesGolden(shot, std::string("options_perf_") + theme));
    }
    // The last argument turns the help on. It is compared in the default theme only, after the six
    // pictures without it.
    const juce::Image help = shootPerfPage(*world.manager, "default", true);
    ASSERT_TRUE(help.isValid());
    EXPECT_TRUE(test::matchesGolden(help, "options_perf_help"));
}

// Three pages in six themes make eighteen goldens. No fixture is applied, so the pages are
// pictured as the world's editor opens them.
TEST(EditorGallery, TheAboutGeneralAndAddonsPagesMatchTheirGoldensInEveryTheme) {
    test::EditorWorld world;
    ASSERT_NE(world.openEditor(), nullptr);
    for (const char* theme : {"default", "electric", "celesta", "vibra", "pianoforte", "clavinet"}) {
        const juce::Image shot = shootAboutPage(*world.manager, theme);
        ASSERT_TRUE(shot.isValid());
        EXPECT_TRUE(test::matchesGolden(shot, std::string("options_about_") + theme));
        const juce::Image general = shootGeneralPage(*world.manager, theme);
        ASSERT_TRUE(general.isValid());
        EXPECT_TRUE(test::matchesGolden(general, std::string("options_general_") + theme));
        const juce::Image addons = shootAddonsPage(*world.manager, theme);
        ASSERT_TRUE(addons.isValid());
        EXPECT_TRUE(test::matchesGolden(addons, std::string("options_addons_") + theme));
    }
}

// The gallery's editor over this build's bundle shows what a fresh
// instance's editor shows: the first program's name on the presets button.
TEST(EditorGallery, TheGallerysEditorShowsTheFirstProgramsName) {
    // Declared first so that it goes last: JUCE must stay initialised until the editor, the
    // manager and the processor below have been destroyed.
    const juce::ScopedJuceInitialiser_GUI juce;
    test::ScratchDir dir;
    // The variables are set before the processor and the manager exist, so both start from the
    // built bundle. User data, system data and configuration point into a scratch folder, which
    // keeps presets and settings on the machine from deciding which program comes first.
    const test::ScopedEnv bundle(kBundleFolderVariable, LUMO_BUILT_BUNDLE_FOLDER);
    const test::ScopedEnv userData("LUMO_USER_DATA_DIR", (dir.path() + "/user").c_str());
    const test::ScopedEnv systemData("LUMO_SYSTEM_DATA_DIR", (dir.path() + "/system").c_str());
    const test::ScopedEnv config("LUMO_USER_CONFIG_DIR", (dir.path() + "/config").c_str());
    test::PictureCacheForTest pictures;
    GalleryProcessor processor(LUMO_UI_BUILD_DIR);
    SonavireUIManager ui(processor);
    ui.initialise();
    // Comes before the editor is created, as the button's text is read straight after opening
    // without running any messages.
    ASSERT_TRUE(processor.makeFirstProgramLive(ui));
    // The caller owns the editor that createEditor returns. Being declared after the manager, it
    // is destroyed before it.
    const std::unique_ptr<SonavireJuceGUI> editor(ui.createEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->mainWindow()->toolbar()->presetsButton()->getButtonText(), "Concert");
}

}  // namespace
}  // namespace qndl
