// SPDX-License-Identifier: GPL-3.0-or-later
// The project's own layout folder (<build>/ui): the lint passes on it and
// fails, naming the element, on one mutated copy per rule; the picture
// tool draws the same bytes again; fallback themes lend their pictures;
// the gallery's windows match their goldens in every theme and follow a
// theme switch.
#include "tests/gui/support/gui_test_world.h"
#include "tests/support/image_compare.h"
#include "tests/gui/support/layout_lint.h"
#include "tests/support/test_support.h"
#include "tools/ui_art/art_pictures.h"
#include "tools/ui_gallery/gallery_previews.h"
#include "tools/ui_gallery/gallery_scene.h"

#include "gui/ui_res.h"
#include "gui/xui_description.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Checks a built layout folder in three ways: by linting its files, by drawing it again and
// comparing bytes, and by rendering it through the resource loader and the gallery scenes. The
// folder is read into a map from resource name to file content, and the lint and the mutations
// work on that map, so the files on disk stay unchanged. The rendering tests need a GUI world that
// is created before the scene or description and outlives it.
const std::string kBuild = LUMO_UI_BUILD_DIR;

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Also the baseline for the mutations below: they look for a problem that names an element, which
// proves something only while the unchanged folder yields no problems.
TEST(ProjectLayout, LintPasses) {
    const std::vector<std::string> problems = test::lintLayout(test::readLayoutFolder(kBuild));
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

// One edit that breaks the layout. The rule serves as the test's name and is not compared with the
// lint's output; the link between the edit and the complaint is the text in the last field.
struct Mutation {
    const char* rule;
    const char* file;     // resource name
    const char* find;     // first occurrence replaced; empty: the whole file
    const char* replace;
    const char* named;    // the problem text names this
};

// The text to find must match the file byte for byte, including line breaks and indentation, and
// its first occurrence is the one replaced. The named element is the one the lint complains about,
// which need not be the one edited: widening the effects section to x 8 and width 624 makes it
// reach from 8 to 632, and the complaint is expected to name volume_slider. Most rows change one
// attribute or drop one element, so that little else in the file is disturbed.
const Mutation kMutations[] = {
    {"lookup_missing", "ui/interface.build.xml", "id=\"btn_redo\"", "id=\"btn_redo_old\"", "btn_redo"},
    {"effects_lookup_missing", "ui/interface.build.xml", "id=\"damper_noise_slider\"", "id=\"damper_noise_old\"",
     "damper_noise_slider"},
    {"effects_over_the_slot", "ui/interface.build.xml", "<section id=\"effects\" x=\"230\" y=\"184\" width=\"192\"",
     "<section id=\"effects\" x=\"8\" y=\"48\" width=\"624\"", "volume_slider"},
    {"mini_view_aspect", "ui/interface.build.xml", "<section id=\"mini_view\" x=\"191\" y=\"3\" width=\"106\" height=\"66\"",
     "<section id=\"mini_view\" x=\"191\" y=\"3\" width=\"106\" height=\"70\"", "mini_view"},
    {"output_top_strip", "ui/interface.build.xml", "<section id=\"output_upper_panel\" x=\"4\" y=\"12\"",
     "<section id=\"output_upper_panel\" x=\"4\" y=\"4\"", "output_upper_panel"},
    {"curve_state_named_like_a_view", "ui/interface.build.xml",
     "<section id=\"graphic\" x=\"432\" y=\"52\" width=\"200\" height=\"198\">",
     "<section id=\"graphic\" x=\"432\" y=\"52\" width=\"200\" height=\"198\"><state name=\"velocity\"/>",
     "velocity"},
    {"graph_area_margin", "ui/interface.build.xml", "<section id=\"graph_area\" x=\"14\" y=\"8\"",
     "<section id=\"graph_area\" x=\"4\" y=\"8\"", "graph_area"},
    {"lookup_wrong_kind", "ui/interface.build.xml", "<section id=\"bounce_info\"", "<button id=\"bounce_info\"",
     "bounce_info"},
    {"pedal_states", "ui/interface.build.xml", "<state name=\"half\"><option img-src=\"pedal_2.png\"/></state>", "",
     "pedal1"},
    {"toggle_states", "ui/interface.build.xml", "<state name=\"shown\">",
     "<state name=\"extra\"><option img-src=\"kbd_switch_on.png\"/></state><state name=\"shown\">",
     "btn_keyboard_switch"},
    {"required_layer", "ui/interface.build.xml", "<forbidden_img img-src=\"forbidden.png\" x=\"0\" y=\"0\"/>", "",
     "hourglass"},
    {"named_image", "ui/interface.build.xml", "<image name=\"keys\"", "<image name=\"keyz\"", "keyboard"},
    {"six_themes", "ui/interface.build.xml", "<theme path=\"clavinet\" fallback=\"electric\"/>", "", "clavinet"},
    {"fallback_earlier", "ui/interface.build.xml", "<theme path=\"electric\" fallback=\"default\"/>",
     "<theme path=\"electric\" fallback=\"clavinet\"/>", "electric"},
    {"colour_defined", "ui/default/colors.xml", "<color name=\"miniview_outline\"", "<color name=\"miniview_line\"",
     "miniview_outline"},
    {"text_colour_defined", "ui/interface.build.xml", "colour=\"small_text\"", "colour=\"small_txt\"",
     "diapason_menu_button_mini"},
    {"picture_found", "ui/interface.build.xml", "img-src=\"knob_hl.png\"", "img-src=\"knob_lit.png\"",
     "volume_slider"},
    {"picture_decodes", "ui/default/logo.png", "", "not a picture", "logo"},
    {"keys_strip_size", "ui/interface.build.xml", "img-src=\"keys.png\"", "img-src=\"knob.png\"", "keyboard"},
    {"note_background_size", "ui/interface.build.xml",
     "<section id=\"note_param\" x=\"0\" y=\"0\" width=\"624\" height=\"206\">\n        <background img-src=\"panel.png\" img-effect=\"stretch(11:11, 624x206)\"/>",
     "<section id=\"note_param\" x=\"0\" y=\"0\" width=\"624\" height=\"206\">\n        <background img-src=\"panel.png\" img-effect=\"stretch(11:11, 160x206)\"/>",
     "note_param"},
    {"note_graph_width", "ui/interface.build.xml", "<section id=\"graph_area\" x=\"8\" y=\"46\" width=\"600\"",
     "<section id=\"graph_area\" x=\"8\" y=\"46\" width=\"500\"", "graph_area"},
    {"spectrum_chart_fills", "ui/interface.build.xml",
     "<section id=\"chart_and_rail\" x=\"8\" y=\"46\" width=\"608\" height=\"154\">",
     "<section id=\"chart_and_rail\" x=\"0\" y=\"0\" width=\"624\" height=\"206\">", "chart_and_rail"},
    {"slider_rail", "ui/interface.build.xml", "<rail x=\"10\" y=\"26\" width=\"180\" height=\"6\"/>",
     "<rail x=\"10\" y=\"26\" width=\"0\" height=\"6\"/>", "volume_slider"},
    {"slider_knob", "ui/interface.build.xml", "<option mode=\"standard\" img-src=\"knob.png\"/>",
     "<option img-src=\"knob.png\"/>", "volume_slider"},
    {"scope_names", "ui/interface.build.xml", "<background img-src=\"main_bg.png\"/>",
     "<background img-src=\"main_bg.png\"/><image name=\"vumeter\" img-src=\"logo.png\"/>", "vumeter"},
    {"recursive_scope_names", "ui/interface.build.xml", "<background img-src=\"toolbar_bg.png\"/>",
     "<background img-src=\"toolbar_bg.png\"/><state name=\"graphic\"><option img-src=\"logo.png\"/></state>",
     "graphic"},
    {"layer_x_and_y", "ui/interface.build.xml", "<hourglass_img img-src=\"hourglass.png\" x=\"0\" y=\"0\"/>",
     "<hourglass_img img-src=\"hourglass.png\" x=\"0\"/>", "hourglass"},
    {"colour_literal", "ui/interface.build.xml", "colour=\"dialog_text\"", "colour=\"#222\"", "prev_param"},
    {"theme_colour_literal", "ui/electric/colors.xml", "rgb=\"#d04a3a\"", "rgb=\"#d04a3\"", "menu_hl_bg"},
    {"lower_case", "ui/interface.build.xml", "<section id=\"bounce_info\"", "<Section id=\"bounce_info\"",
     "bounce_info"},
};

// GoogleTest finds this overload by argument lookup. Without it a failing case would print the
// struct as raw bytes.
void PrintTo(const Mutation& mutation, std::ostream* out) { *out << mutation.rule; }

class ProjectLayoutMutation : public testing::TestWithParam<Mutation> {};

TEST_P(ProjectLayoutMutation, FailsNamingTheElement) {
    const Mutation& mutation = GetParam();
    // A private copy for each case, so mutations cannot add up.
    test::LayoutFiles files = test::readLayoutFolder(kBuild);
    // Must come before the operator[] below, which would silently insert an empty file for a
    // misspelt name.
    ASSERT_EQ(files.count(mutation.file), 1u) << mutation.file;
    std::string& text = files[mutation.file];
    // An empty search text stands for the whole file, as in the row that replaces logo.png with
    // words that are no picture.
    if (*mutation.find == '\0') {
        text = mutation.replace;
    } else {
        const size_t at = text.find(mutation.find);
        // When the layout is edited and no longer contains the quoted text, the case stops here
        // and prints the text that has to be brought up to date.
        ASSERT_NE(at, std::string::npos) << mutation.find;
        text.replace(at, std::strlen(mutation.find), mutation.replace);
    }
    const std::vector<std::string> problems = test::lintLayout(files);
    ASSERT_FALSE(problems.empty());
    bool named = false;
    // One mutation may cause several problems; it is enough that one of them names the element.
    for (const std::string& problem : problems) named = named || problem.find(mutation.named) != std::string::npos;
    EXPECT_TRUE(named) << joined(problems);
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique, so
// a new row needs a rule name of its own in that form.
INSTANTIATE_TEST_SUITE_P(Rules, ProjectLayoutMutation, testing::ValuesIn(kMutations),
                         [](const testing::TestParamInfo<Mutation>& info) { return std::string(info.param.rule); });

TEST(ProjectArt, RedrawingGivesTheSameBytes) {
    test::ScratchDir scratch;
    std::string error;
    // Drawn into a "ui" subfolder because resource names start with "ui/"; reading from the folder
    // above it gives names that can be looked up in the built set.
    ASSERT_TRUE(art::drawUiFolder(LUMO_RESOURCES_DIR, scratch.path() + "/ui", error)) << error;
    const test::LayoutFiles drawn = test::readLayoutFolder(scratch.path());
    const test::LayoutFiles built = test::readLayoutFolder(kBuild);
    // Equal counts, together with finding every drawn name below, mean that the two folders hold
    // the same names.
    ASSERT_EQ(drawn.size(), built.size());
    for (const auto& [name, bytes] : drawn) {
        const auto other = built.find(name);
        ASSERT_NE(other, built.end()) << name;
        // A plain comparison inside EXPECT_TRUE keeps the bytes of whole pictures out of the
        // failure message.
        EXPECT_TRUE(other->second == bytes) << name;
    }
}

// Each theme shows at least one picture of its fallback chain: the same
// cache entry as the theme that holds it.
TEST(ProjectLayout, ThemesShowTheirFallbacksPictures) {
    struct Lend {
        const char* theme;
        const char* picture;
        const char* holder;
    };
    // The holder is the nearest theme in the chain that has the picture, not necessarily the last
    // one. clavinet falls back to electric and electric to default, and for toolbar_bg.png the
    // search ends at electric.
    const Lend lends[] = {
        {"electric", "pedal_0.png", "default"},  {"celesta", "keys.png", "default"},
        {"vibra", "toolbar_bg.png", "celesta"},  {"pianoforte", "knob.png", "default"},
        {"clavinet", "toolbar_bg.png", "electric"},
    };
    test::GuiTestWorld world;
    // The entries go in before the description is built, since the description is given no folder
    // of its own.
    for (const auto& [name, bytes] : test::readLayoutFolder(kBuild)) world.resources().add(name, bytes);
    XUIDescription description;
    for (const Lend& lend : lends) {
        const XUITheme& theme = *description.findTheme(lend.theme);
        // If the theme had its own copy, the comparison below would say nothing about fallback.
        EXPECT_FALSE(world.resources().contains(UIRes::resourceName(lend.picture, lend.theme))) << lend.theme;
        juce::Image* lent = UIRes::getInstance()->getImage(lend.picture, theme, {}, true);
        juce::Image* own = UIRes::getInstance()->getImage(lend.picture, *description.findTheme(lend.holder), {}, true);
        // Two failed lookups would both be null and compare equal, so null is ruled out first.
        ASSERT_NE(lent, nullptr) << lend.theme;
        EXPECT_EQ(lent, own) << lend.theme;
    }
    EXPECT_TRUE(world.boxes().texts.empty());
}

TEST(ProjectGallery, WindowsMatchTheirGoldensInEveryTheme) {
    for (const juce::String& window : projectWindows()) {
        // A new world for each window, so the boxes checked at the end of the round belong to that
        // window.
        test::GuiTestWorld world;
        GalleryScene scene(kBuild, window);
        // One scene goes through the themes in turn, so from the second theme on the goldens also
        // cover switching a window that is already built.
        for (const juce::String& theme : scene.themeNames()) {
            scene.setTheme(theme);
            // The window "main" in the theme "electric", for example, is compared with the golden
            // "project_main_electric".
            EXPECT_TRUE(test::matchesGolden(scene.snapshot(), ("project_" + window + "_" + theme).toStdString()));
        }
        EXPECT_TRUE(world.boxes().texts.empty()) << window << ": " << joined(world.boxes().texts);
    }
}

// Probes in the main window: its background and toolbar pictures follow a
// theme switch and come back with the first theme.
TEST(ProjectGallery, ThemeSwitchReloadsThePicturesOfABuiltWindow) {
    test::GuiTestWorld world;
    GalleryScene scene(kBuild, "main");
    const juce::Point<int> probes[] = {{5, 150}, {600, 40}};  // panel, toolbar
    const juce::Image first = scene.snapshot();
    scene.setTheme("electric");
    const juce::Image electric = scene.snapshot();
    scene.setTheme("default");
    const juce::Image again = scene.snapshot();
    // A changed pixel shows that the switch reached the built window. An equal one after the
    // return shows that nothing of the electric theme was left behind.
    for (const juce::Point<int>& at : probes) {
        EXPECT_NE(first.getPixelAt(at.x, at.y), electric.getPixelAt(at.x, at.y)) << at.toString();
        EXPECT_EQ(first.getPixelAt(at.x, at.y), again.getPixelAt(at.x, at.y)) << at.toString();
    }
}

// The gallery's keys lie where the keyboard lays them out: white keys of
// 11 x 70 from x 10, black keys of 8 x 50 starting 4 pixels left of the
// next white key.
TEST(ProjectGallery, KeysLineUpWithTheKeyboardsRectangles) {
    // White keys are counted from note 21 at x 10. Note 60 has 23 white keys before it, so it
    // starts at 10 + 23 * 11 = 263; note 108 has 51 and starts at 571. Black key 61 lies before
    // white key 62, which starts at 274, so it begins at 274 - 4 = 270.
    const struct {
        int note;
        juce::Rectangle<int> key;
    } keys[] = {
        {21, {10, 0, 11, 70}}, {22, {17, 0, 8, 50}},  {23, {21, 0, 11, 70}},
        {24, {32, 0, 11, 70}}, {25, {39, 0, 8, 50}},  {60, {263, 0, 11, 70}},
        {61, {270, 0, 8, 50}}, {108, {571, 0, 11, 70}},
    };
    // keyRectangle is called without an instance, so no window or GUI world is needed here.
    for (const auto& [note, key] : keys) EXPECT_EQ(KeysPreview::keyRectangle(note), key) << note;
}

}  // namespace
}  // namespace qndl
