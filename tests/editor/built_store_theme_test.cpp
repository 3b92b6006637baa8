// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's theme over the resource store this build packed: loading
// each built-in instrument's first preset through the preset loader, as
// the editor loads any preset, sets that instrument's theme of the drawn
// layout. An instrument's variants (a harpsichord's registrations) each
// bring it; the theme is another one before each load, so that the load
// must set it.
#include "editor/preset_loading.h"
#include "formats/bundle_paths.h"
#include "gui/xui_description.h"
#include "tests/editor/ui_manager_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace qndl {
namespace {

// The theme of each built-in instrument, by identity name.
const std::map<std::string, const char*> kThemes = {
    {"concertgrand", "default"}, {"studioupright", "default"}, {"fortepiano1820", "pianoforte"},
    {"clavinet", "clavinet"},
    // The electric pianos.
    {"tinepiano", "electric"}, {"reedpiano", "electric"},
    // Chromatic percussion.
    {"vibraphone", "vibra"},
    {"celesta", "celesta"},
    // The harpsichord, whose three registrations are variants.
    {"harpsichord", "default"},
};

class BuiltStoreTheme : public ::testing::Test {
protected:
    test::ScratchDir dir_;
    test::ScopedEnv bundle_{kBundleFolderVariable, LUMO_BUILT_BUNDLE_FOLDER};
    test::ScopedEnv userData_{"LUMO_USER_DATA_DIR", (dir_.path() + "/user").c_str()};
    test::ScopedEnv systemData_{"LUMO_SYSTEM_DATA_DIR", (dir_.path() + "/system").c_str()};
    test::ScopedEnv config_{"LUMO_USER_CONFIG_DIR", (dir_.path() + "/config").c_str()};
    ParamTableHolder table_;
    test::ManualClock clock_;
    test::PictureCacheForTest pictures_;
    test::TestUIProcessor processor_;
};

TEST_F(BuiltStoreTheme, EachInstrumentsFirstPresetSetsItsTheme) {
    processor_.layoutFolder = LUMO_UI_BUILD_DIR;  // the drawn layout with its themes
    auto ui = std::make_unique<SonavireUIManager>(processor_);
    ui->initialise();
    PresetsManager& library = processor_.presets;
    std::set<std::string> names;
    for (const InstrumentEntry& entry : library.instruments) names.insert(entry.id.name);
    ASSERT_EQ(names.size(), kThemes.size());
    PresetLoader loader(library, *ui, nullptr);
    for (const InstrumentEntry& entry : library.instruments) {
        SCOPED_TRACE(entry.id.name + " " + entry.id.variant);
        const auto first = std::find_if(library.presets.begin(), library.presets.end(), [&](const auto& p) {
            return p->values.instrument.name == entry.id.name && p->values.instrument.variant == entry.id.variant;
        });
        ASSERT_NE(first, library.presets.end());
        ASSERT_EQ(kThemes.count(entry.id.name), 1u);
        const std::string expected = kThemes.at(entry.id.name);
        ui->layout()->setTheme(expected == "celesta" ? "electric" : "celesta");
        ASSERT_TRUE(loader.loadPreset(first->get(), false));
        EXPECT_EQ(ui->currentThemeName().toStdString(), expected) << (*first)->info.name;
    }
}

}  // namespace
}  // namespace qndl
