// SPDX-License-Identifier: GPL-3.0-or-later
// Over the resource store this build packed, headless: loading the first
// preset of every built-in instrument through the preset loader sets the
// editor's theme its instrument class names. The instruments are taken
// from the store itself, so every family that lands is covered.
#include "editor/instrument_theme.h"
#include "editor/preset_loading.h"
#include "formats/bundle_paths.h"
#include "gui/xui_description.h"
#include "tests/editor/ui_manager_rig.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

TEST(BuiltStoreTheme, EveryInstrumentsFirstPresetSetsItsClasssTheme) {
    test::ScratchDir dir;
    test::ScopedEnv bundle(kBundleFolderVariable, LUMO_BUILT_BUNDLE_FOLDER);
    test::ScopedEnv userData("LUMO_USER_DATA_DIR", (dir.path() + "/user").c_str());
    test::ScopedEnv systemData("LUMO_SYSTEM_DATA_DIR", (dir.path() + "/system").c_str());
    test::ScopedEnv config("LUMO_USER_CONFIG_DIR", (dir.path() + "/config").c_str());
    ParamTableHolder table;
    test::ManualClock clock;
    test::PictureCacheForTest pictures;
    test::TestUIProcessor processor;
    processor.layoutFolder = LUMO_UI_BUILD_DIR;  // the project's drawn layout and its six themes
    PresetsManager& library = processor.presets;
    ASSERT_GE(library.instruments.size(), 3u);

    SonavireUIManager ui(processor);
    ui.initialise();
    ASSERT_NE(ui.layout(), nullptr);
    PresetLoader loader(library, ui, nullptr);
    for (const InstrumentEntry& instrument : library.instruments) {
        SCOPED_TRACE(instrument.id.name + " " + instrument.id.variant);
        const Preset* first = nullptr;
        for (const auto& preset : library.presets)
            if (preset->values.instrument.name == instrument.id.name &&
                preset->values.instrument.variant == instrument.id.variant) {
                first = preset.get();
                break;
            }
        ASSERT_NE(first, nullptr);
        const juce::String expected = instrumentThemeName(instrument.instrumentClass, instrument.id.name);
        // Another theme before the load, so that the load must set it.
        ui.layout()->setTheme(expected == "celesta" ? "electric" : "celesta");
        ASSERT_TRUE(loader.loadPreset(first, false)) << first->info.name;
        EXPECT_EQ(ui.currentThemeName(), expected) << first->info.name << ", class " << instrument.instrumentClass;
    }
}

}  // namespace
}  // namespace qndl
