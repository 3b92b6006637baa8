// SPDX-License-Identifier: GPL-3.0-or-later
// What the editor side of an instance needs of its processor (`UIProcessor`),
// declared here so that editor/ never includes plugin/: the instance's preset
// manager and MIDI-mapping store, the on-screen keyboard's road to the
// engine, the resource store that holds the layout, and the two editor-side
// objects the processor's own code builds because its timer reads them: the
// host-automation record (`UIHostAutomation`) and the MIDI-mapping selection
// (`UIMappingSelection`). The processor implements it; the editor tests
// implement it over a real preset library and mapping store.
//
// The editor-side parameter copy (the Aup the processor fills and reads in
// its timer) belongs to the UI manager; the processor reaches it through
// `SonavireUIManager::aup()` and the engine status it writes there (level 3)
// is what the UI manager reads in `collectCpuLoad`.
//
// Threads: message
// During an offline render the processor's timer, and with it every call
// the UI manager makes through this interface, runs on the audio thread
// while it holds JUCE's message-manager lock.
//
// Failures: `openResourceStore` may return null (no store found); the UI
// manager then runs without a layout and says so in a notification.
//
//     class Processor : public juce::AudioProcessor, public UIProcessor { ... };
//     auto ui = std::make_unique<SonavireUIManager>(processor);  // lazy start
//     /* copy the real-time parameters into ui->aup() */ ui->initialise();
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace juce {
class AudioProcessor;
}  // namespace juce

namespace qndl {

class MidiMappingsManager;
class ParamRef;
class PresetLibraryView;
class PresetsManager;
class ResourceSource;
class UILink;
struct EngineEvent;

// The host-automation record: one flag word per host-automatable parameter
// (automation-index order) and a pending flag. The implementation is also a
// `UILink` child of the UI manager (it re-sizes on the user-parameter list's
// group); the processor's timer reports and clears the flags.
class UIHostAutomation {
public:
    static constexpr int32_t kGestureBegin = 1;
    static constexpr int32_t kValueChanged = 2;
    static constexpr int32_t kGestureEnd = 4;

    virtual ~UIHostAutomation() = default;
    // One flag word per automatable parameter (35), under level 1.
    virtual void resize() = 0;
    // A parameter that is not host-automatable changes nothing.
    virtual void beginParameterChangeGesture(const ParamRef& ref) = 0;
    virtual void notifyHostParameterChanged(const ParamRef& ref) = 0;
    virtual void endParameterChangeGesture(const ParamRef& ref) = 0;
};

// The MIDI-mapping selection that makes the active mapping set follow the
// preset. The implementation is a hub listener child of the UI manager; it
// installs its default set before its creation returns.
class UIMappingSelection {
public:
    virtual ~UIMappingSelection() = default;
    // The user's default set, stored by the UI manager under
    // "DefaultMidiMappings" when it is destroyed.
    virtual std::string defaultSetName() const = 0;
    virtual void setDefaultSetName(const std::string& name) = 0;
    // Makes the stored set of that name the pending and the fallback set
    // (the one presets naming none get, for the rest of the run) and asks
    // for the update that installs it into the editor-side record, when it
    // differs, and announces it. A name the store lacks installs its first
    // set, as a preset naming such a set would.
    virtual void selectSetByName(const std::string& name) = 0;
};

class UIProcessor {
public:
    virtual ~UIProcessor() = default;

    // The JUCE processor the editor component is made for (the processor
    // answers itself).
    virtual juce::AudioProcessor& audioProcessor() = 0;

    // The instance's own copy of the preset library. Its presets and
    // entries are good only until its next refresh (the processor's timer).
    virtual PresetsManager& getPresetsManager() = 0;
    // The same library as the parameter hub sees it.
    virtual PresetLibraryView& getPresetLibraryView() = 0;
    // The instance's copy of the MIDI-mapping store.
    virtual MidiMappingsManager& getMidiMappingsManager() = 0;

    // Posts an on-screen keyboard event (type 0 note on, 1 note off) to
    // the engine at once, past the MIDI mappings; false when the engine
    // refused it.
    [[nodiscard]] virtual bool playUIMidiMessage(const EngineEvent& event) = 0;

    // The resource store holding "ui/interface.build.xml", its themes and
    // pictures; null when there is none.
    virtual std::unique_ptr<ResourceSource> openResourceStore() = 0;

    // Builds the host-automation record as a link child of `parent` (the UI
    // manager, step 6 of its set-up); the UI manager owns the result.
    virtual std::unique_ptr<UIHostAutomation> createHostAutomation(UILink& parent) = 0;
    // Builds the mapping selection as a link child of `parent` (step 20):
    // default and current names from `defaultName`, a forced rescan of the
    // mapping store, and the default set installed before it returns when
    // the store holds it. The UI manager owns the result.
    virtual std::unique_ptr<UIMappingSelection> createMappingSelection(UILink& parent,
                                                                       const std::string& defaultName) = 0;

    // The engine's performance index as measured so far in this process
    // (0 until enough voice and resonance rendering was timed); the
    // editor does not reach the engine itself.
    virtual float performanceIndex() { return 0.0f; }
};

}  // namespace qndl
