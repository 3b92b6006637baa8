// SPDX-License-Identifier: GPL-3.0-or-later
// The gallery's stand-in for the plug-in's processor (GalleryProcessor):
// what a UI manager needs of an instance, over the user's and the bundle's
// preset library (LUMO_BUNDLE_FOLDER), the mapping store and a drawn layout
// folder, with a silent JUCE processor for the editor to be made for. Its
// host automation and mapping selection do nothing; keyboard notes go
// nowhere.
// Threads: message
// Failure: a folder without "ui/interface.build.xml" leaves the UI manager
// without its layout (it says so); no editor opens then.
//     GalleryProcessor processor("build/release");
//     SonavireUIManager ui(processor); ui.initialise();
//     processor.makeFirstProgramLive(ui);
#pragma once

#include "editor/presets_manager_view.h"
#include "editor/ui_processor.h"
#include "midi/mapping_store.h"
#include "params/table/param_table.h"
#include "presets/presets_manager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

namespace qndl {

// A JUCE processor that plays nothing, for an editor to be made for (the
// gallery's and the editor tests').
class SilentProcessor : public juce::AudioProcessor {
public:
    const juce::String getName() const override;
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};

class SonavireUIManager;

class GalleryProcessor : public UIProcessor {
public:
    explicit GalleryProcessor(std::string layoutFolder);
    ~GalleryProcessor() override;

    juce::AudioProcessor& audioProcessor() override { return *audio_; }
    PresetsManager& getPresetsManager() override { return presets_; }
    PresetLibraryView& getPresetLibraryView() override { return view_; }
    MidiMappingsManager& getMidiMappingsManager() override { return mappings_; }
    bool playUIMidiMessage(const EngineEvent&) override { return true; }
    std::unique_ptr<ResourceSource> openResourceStore() override;
    std::unique_ptr<UIHostAutomation> createHostAutomation(UILink& parent) override;
    std::unique_ptr<UIMappingSelection> createMappingSelection(UILink& parent, const std::string& name) override;

    // Makes the preset a fresh instance starts with (its first program: the
    // library's first preset in instrument order) the live one of the UI
    // manager's record and announces every group, as the processor's
    // parameter sync does; false, changing nothing, for an empty library.
    bool makeFirstProgramLive(SonavireUIManager& ui) const;

private:
    ParamTableHolder table_;  // the parameter table, for as long as the instance lives
    std::string layoutFolder_;
    std::unique_ptr<juce::AudioProcessor> audio_;
    PresetsManager presets_;
    PresetsManagerView view_{presets_};
    MidiMappingsManager mappings_;
};

}  // namespace qndl
