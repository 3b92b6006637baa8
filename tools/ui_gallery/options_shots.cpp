// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_gallery/options_shots.h"
#include "tools/ui_gallery/shot_file.h"

#include "editor/latest_midi_events.h"
#include "editor/options/cpu_sub_panel.h"
#include "editor/options/options_dialog.h"
#include "editor/options/options_perf_page.h"
#include "editor/options/polyphony_sub_panel.h"
#include "editor/options/sample_rate_sub_panel.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "gui/component_registry.h"
#include "gui/fake_modal_window_holder.h"
#include "formats/bundle_paths.h"
#include "gui/xui_description.h"
#include "midi/mapping_set.h"
#include "params/sync/all_user_params_record.h"
#include "presets/preferences.h"
#include "presets/preset_library.h"
#include "presets/preset_order.h"
#include "presets/presets_manager.h"
#include "params/sync/param_group.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>

namespace qndl {
namespace {

// Renders the options dialog page by page into images and writes them as PNG files. The two
// fixture functions put their scene into the shared record and the UI manager and leave it there,
// while the General, Add-ons and About shots swap in a preference, the library lists or an
// environment variable and put the old state back. Those three and the MIDI shot go through
// shootOptionsPage; the performance page builds its own panel because it has to reach into the
// page before the snapshot. The chosen theme stays set after a shot.
constexpr const char* kThemes[] = {"default", "electric", "celesta", "vibra", "pianoforte", "clavinet"};

MidiMappingSet fixtureSet() {
    MidiMappingSet set;
    set.setName("Gallery rules");
    set.setChannel(0);
    set.setTranspose(-12);
    set.addMapping({MidiMsg(MidiMsg::Controller, 64, 0, 7, MidiMsg::kAnyChannel),
                    MidiMappingActionData::makeSetParameter(ParamRef(1), 0.8f, 0.2f)},
                   false);
    set.addMapping({MidiMsg(MidiMsg::ProgramChange, 3, 0, 0, 1),
                    MidiMappingActionData::makeLoadPreset("Grands", "Concert D")},
                   false);
    set.addMapping({MidiMsg(MidiMsg::Mmc, 1, 0, 0, MidiMsg::kAnyChannel), MidiMappingActionData::makeNamed("Undo")},
                   false);
    // Sorted and digested once, after the last rule, so that both cover all three.
    set.sortAndUpdateDigest();
    return set;
}

// One event for each type value from Controller to NoteTuning, at 1.5, 1.75, 2.0 and so on. The
// loop counts through the enumerators, so a type added between those two joins the scene by
// itself.
std::vector<TimedMidiMsg> fixtureEvents() {
    std::vector<TimedMidiMsg> events;
    double time = 1.5;
    for (int type = MidiMsg::Controller; type <= MidiMsg::NoteTuning; ++type) {
        const int value = type == MidiMsg::PitchBend ? 0 : 100;
        // With data 1 and any channel, the Mmc event carries the same message as the "Undo" rule
        // in fixtureSet.
        const uint8_t channel = type == MidiMsg::Mmc ? MidiMsg::kAnyChannel : 0;
        events.push_back({MidiMsg(type, type == MidiMsg::Mmc ? 1 : 60, value, 7, channel), time});
        time += 0.25;
    }
    return events;
}

CpuFacts galleryProcessor() {
    CpuFacts facts;
    facts.description = [] { return std::string("Gallery Processor 3000 (family 6, model 158, stepping 10)"); };
    facts.count = [] { return 8; };
    facts.clockMHz = [] { return 3000; };
    // Reports that no range is known: false, with both outputs at -1. The clock of 3000 MHz is
    // still given by clockMHz.
    facts.clockRange = [](int& current, int& maximum) {
        current = maximum = -1;
        return false;
    };
    return facts;
}

}  // namespace

void applyPerfPageFixture(SonavireUIManager& ui) {
    {
        // Values and status are locked together for this block only; the loop below takes its own
        // lock for each slot.
        const AupLock lock(ui.aup(), aup_level::kValues | aup_level::kStatus);
        EngineSettings& settings = ui.aup().engineSettings();
        settings.hostSampleRate = 44100.0f;
        // 29400 / 44100 is 2/3, so a host block of 128 samples makes 85 1/3 engine samples, not a
        // whole number.
        settings.requestedEngineRate = 29400;
        settings.polyphony = 48;
        settings.multicore = 1;
        settings.cpuOverloadDetection = 1;
        EngineStatus& status = ui.aup().engineStatus();
        status.hostBlockMin = status.hostBlockMean = status.hostBlockMax = 128;
        status.totalVoices = 12;
    }
    // A ramp over the whole ring, one slot overloaded.
    constexpr int kSlots = CpuLoadHistory::kSlots;
    for (int i = 0; i < kSlots; ++i) {
        // Runs from 0 in the first slot to exactly 1 in the last, so loadMin climbs from 0.05 to
        // 0.40 and loadMax from 0.15 to 0.75.
        const float rise = static_cast<float>(i) / static_cast<float>(kSlots - 1);
        {
            const AupLock lock(ui.aup(), aup_level::kStatus);
            EngineStatus& status = ui.aup().engineStatus();
            // The clock moves on before each collection, so every pass offers a sample with a time
            // of its own.
            status.engineClock += 0.01;
            status.loadSamples = 1;
            status.loadMin = 0.05f + 0.35f * rise;
            // The slot 40 places before the end of the ramp jumps to 1.2, above full load; the
            // ramp itself stays below 1.
            status.loadMax = i == kSlots - 40 ? 1.2f : 0.15f + 0.6f * rise;
        }
        // Called once per slot, after the status lock is released.
        ui.collectCpuLoad();
    }
}

// Gives an empty image when there is no layout, the page is not a PerfPanel or the help balloon is
// not found.
juce::Image shootPerfPage(SonavireUIManager& ui, const juce::String& theme, bool withHelp) {
    if (ui.layout() == nullptr) return {};
    ui.layout()->setTheme(theme);
    const CpuFacts saved = CpuSubPanel::factsSource();
    // The facts source is shared by all panels, so it is replaced only while the dialog is built
    // and its page shown.
    CpuSubPanel::factsSource() = galleryProcessor();
    std::unique_ptr<SnvOptionsPanel> panel(createOptionsPanel(&ui));
    showOptionsPanelPage(panel.get(), "Perf");
    // Put back before the first return that can follow, so a missing page leaves no fixed
    // processor behind.
    CpuSubPanel::factsSource() = saved;
    auto* page = dynamic_cast<PerfPanel*>(panel->currentPage());
    if (page == nullptr) return {};
    // The timer cannot fire while this function holds the message thread, so its work is done by
    // hand before the picture.
    page->voicePanel().timerCallback();
    if (withHelp) {
        page->sampleRatePanel().handleURL(juce::URL("buff-help"));
        // The veil as it stands once faded in.
        auto* holder = dynamic_cast<FakeModalWindowHolder*>(
            ui.getComponentRegistry().findComponent(SampleRateSubPanel::kHelpSlot));
        // The cast also gives null when nothing is registered in the slot, so one test covers both
        // cases.
        if (holder == nullptr) return {};
        for (int tick = 0; tick < 4; ++tick) holder->animationTick();
    }
    return panel->createComponentSnapshot(panel->getLocalBounds(), true);
}

void applyMidiPageFixture(SonavireUIManager& ui, bool withEvents) {
    {
        const AupLock lock(ui.aup(), aup_level::kLists);
        // The set is replaced under the list lock; the events go in after it is released.
        ui.aup().mappingSet().assign(fixtureSet());
    }
    if (withEvents) ui.addLatestMidiEvents(fixtureEvents());
}

juce::Image shootOptionsPage(SonavireUIManager& ui, const juce::String& theme, const juce::String& page) {
    if (ui.layout() == nullptr) return {};
    // The theme is set before the dialog is built, so the new panel starts out in it.
    ui.layout()->setTheme(theme);
    std::unique_ptr<SnvOptionsPanel> panel(createOptionsPanel(&ui));
    showOptionsPanelPage(panel.get(), page);
    return panel->createComponentSnapshot(panel->getLocalBounds(), true);
}

juce::Image shootMidiPage(SonavireUIManager& ui, const juce::String& theme) {
    return shootOptionsPage(ui, theme, "MIDI");
}

juce::Image shootGeneralPage(SonavireUIManager& ui, const juce::String& theme) {
    // A fixed folder choice, whatever the machine (it differs from the root
    // in effect, so the page shows the startup notice).
    juce::PropertySet* preferences = ui.services() != nullptr ? ui.services()->preferences : nullptr;
    if (preferences == nullptr) return {};
    // getValue gives an empty string for a missing key too, so presence is kept apart: a key that
    // was absent is removed again, not stored empty.
    const bool had = preferences->containsKey(kPrefUserRootFolder);
    const juce::String saved = preferences->getValue(kPrefUserRootFolder);
    preferences->setValue(kPrefUserRootFolder, "/home/pianist/Music/Sonavire/");
    juce::Image shot = shootOptionsPage(ui, theme, "General");
    if (had)
        preferences->setValue(kPrefUserRootFolder, saved);
    else
        preferences->removeValue(kPrefUserRootFolder);
    return shot;
}

// Both lists are copied, replaced for one shot and put back. The dialog is already destroyed when
// shootOptionsPage returns, so it never sees the lists change back.
juce::Image shootAddonsPage(SonavireUIManager& ui, const juce::String& theme) {
    PresetsManager& library = ui.processor().getPresetsManager();
    const std::vector<InstrumentEntry> instruments = library.instruments;
    const std::vector<DataFileEntry> dataFiles = library.dataFiles;
    const auto instrument = [](const char* name, const char* variant, const char* file, bool builtIn) {
        InstrumentEntry entry;
        entry.id = {name, variant, name};
        entry.dataFilePath = FilePath(file, true);
        entry.builtIn = builtIn;
        return entry;
    };
    const auto file = [](const char* path, bool builtIn, const char* description, const char* build, int error) {
        DataFileEntry entry;
        entry.builtIn = builtIn;
        entry.path = FilePath(path, true);
        entry.texts = {description, build, 10};
        // Derived from the error: 0 gives loading 0, any other code gives 1. Only "Broken.snv",
        // with error 2, gets 1 here.
        entry.loading = error == 0 ? 0 : 1;
        entry.loadError = error;
        return entry;
    };
    // Instruments and files meet by path: three instruments name "Harp.snv", while "Old harp.snv"
    // and "Broken.snv" have none.
    library.instruments = {instrument("grand", "a", "//prsrc/grand.dat", true),
                           instrument("Harp", "A", "/home/pianist/Addons/Harp.snv", false),
                           instrument("Harp", "B", "/home/pianist/Addons/Harp.snv", false),
                           instrument("Spinet", "", "/home/pianist/Addons/Harp.snv", false),
                           instrument("Celeste", "", "/home/pianist/Addons/Celeste.snv", false)};
    library.dataFiles = {file("//prsrc/grand.dat", true, "The concert grand", "", 0),
                         file("/home/pianist/Addons/Harp.snv", false, "Two <b>harps</b> and a spinet", "3", 0),
                         file("/home/pianist/Addons/Celeste.snv", false, "", "1", 0),
                         file("/home/pianist/Addons/Old harp.snv", false, "An older harp", "1", 0),
                         file("/home/pianist/Addons/Broken.snv", false, "", "", 2)};
    juce::Image shot = shootOptionsPage(ui, theme, "Add-ons");
    library.instruments = instruments;
    library.dataFiles = dataFiles;
    return shot;
}

juce::Image shootAboutPage(SonavireUIManager& ui, const juce::String& theme) {
    // A fixed installation folder, whatever the machine.
    const char* previous = std::getenv(kBundleFolderVariable);
    // Copied because setenv may invalidate the pointer from getenv. Afterwards the pointer serves
    // only to tell an unset variable from an empty one.
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv(kBundleFolderVariable, "/usr/lib/vst3/Sonavire LUMO.vst3/", 1);
    juce::Image shot = shootOptionsPage(ui, theme, "About");
    if (previous != nullptr)
        ::setenv(kBundleFolderVariable, saved.c_str(), 1);
    else
        ::unsetenv(kBundleFolderVariable);
    return shot;
}

// Writes 32 pictures: five pages in six themes, the empty MIDI page and the help balloon. The
// first failure ends the run, and the scenes stay installed afterwards.
bool writeOptionsShots(SonavireUIManager& ui, const std::string& outFolder, std::string& error) {
    const juce::File folder(juce::String::fromUTF8(outFolder.c_str()));
    const auto write = [&](const juce::Image& shot, const juce::String& name) {
        return writeShotFile(shot, folder.getChildFile(name + ".png"), error);
    };
    // The empty picture has to come first, since nothing here takes events out again.
    applyMidiPageFixture(ui, false);
    if (!write(shootMidiPage(ui, "default"), "options_midi_empty")) return false;
    applyMidiPageFixture(ui, true);
    for (const char* theme : kThemes)
        if (!write(shootMidiPage(ui, theme), juce::String("options_midi_") + theme)) return false;
    // Installed once; it serves the six theme pictures and the help picture.
    applyPerfPageFixture(ui);
    for (const char* theme : kThemes)
        if (!write(shootPerfPage(ui, theme, false), juce::String("options_perf_") + theme)) return false;
    if (!write(shootPerfPage(ui, "default", true), "options_perf_help")) return false;
    for (const char* theme : kThemes) {
        if (!write(shootAboutPage(ui, theme), juce::String("options_about_") + theme)) return false;
        if (!write(shootGeneralPage(ui, theme), juce::String("options_general_") + theme)) return false;
        if (!write(shootAddonsPage(ui, theme), juce::String("options_addons_") + theme)) return false;
    }
    return true;
}

}  // namespace qndl
