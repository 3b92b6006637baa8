// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/engine_owner.h"

#include "bas/cpu_info.h"
#include "bas/file_path.h"
#include "bas/notices.h"
#include "bas/user_folder_manager.h"
#include "midi/engine_front_sink.h"
#include "formats/programs_set.h"
#include "midi/host_param_interface.h"
#include "midi/mapping_store.h"
#include "midi/midi_filter.h"
#include "midi/midi_input_signal.h"
#include "model/engine_front.h"
#include "params/engine/engine_description.h"
#include "params/sync/param_group.h"
#include "params/sync/param_sync.h"
#include "params/table/param_table.h"
#include "plugin/host_params.h"
#include "plugin/midi_blackboard.h"
#include "plugin/programs_library.h"
#include "presets/preferences.h"
#include "formats/store/resource_store.h"
#include "presets/preset_library.h"
#include "presets/presets_manager.h"
#include "synth/samples/sample_manager.h"
#include "synth/samples/sample_set.h"

#include <algorithm>

namespace qndl {

namespace {

// Builds, feeds and takes down everything one plug-in instance plays with. setUp creates the parts
// in dependency order, checks that a library and a first preset can be used, and otherwise leaves
// the instance disabled with a reason. rebuildEngine copies the live values under their lock,
// turns them into a description and submits it only if it differs from the last one. realTime_ is
// the shared record of live values, so access to its values goes through AupLock with the levels
// concerned. tearDown saves the engine preferences and destroys users before what they use.
constexpr int32_t kDefaultEngineRate = 44100;
constexpr int32_t kAtomEngineRate = 29400;
constexpr int32_t kDefaultPolyphony = 48;

}  // namespace

// The two automatic settings are markers, not counts, so they pass unclamped; other values are
// limited, 1 to 2 and 300 to 256.
int32_t clampPolyphony(int32_t voices) {
    if (voices == EngineSettings::kPolyphonyAutoOptimistic || voices == EngineSettings::kPolyphonyAutoPessimistic)
        return voices;
    return std::clamp(voices, 2, 256);
}

// Wider than the range for a build: a preferred 96000 passes here, and clampBuildEngineRate brings
// it down to 48000.
int32_t clampPreferredEngineRate(int32_t rate) { return std::clamp(rate, 11000, 192000); }

int32_t clampBuildEngineRate(int32_t rate) { return std::clamp(rate, 11000, 48000); }

// Keeps a copy of what the engine was last given, so that rebuildEngine can skip a submission that
// would change nothing.
struct PianoPlugin::SubmittedDescription {
    const InstrumentData* instrument = nullptr;
    UserValues values;
    EngineSettings settings;
    SampleSet samples;

    // The instrument is compared by address, not by content. The user values are compared over all
    // groups; the mask of differences is only there because the call wants one.
    bool sameAs(const RParam& description, const SampleSet& set) const {
        ParamGroupMask all;
        all.setGroup(group::kAllUserValues);
        ParamGroupMask differences;
        return instrument == description.instrumentData() && settings == description.engineSettings() &&
               values.defaultsPending == description.userValues().defaultsPending &&
               all.compareUserValues(values, description.userValues(), differences) && !samples.differsFrom(set);
    }
};

PianoPlugin::PianoPlugin() = default;

// tearDown returns at once when setUp never ran or the parts are already gone.
PianoPlugin::~PianoPlugin() { tearDown(); }

// A false return still leaves an engine, MIDI chain and programs set behind, so a disabled
// instance can be called and torn down like a working one. Without the built-in files, presets_
// and programsLibrary_ stay null.
bool PianoPlugin::setUp() {
    UserFolderManager::acquire();
    (void)ParamTable::acquire();
    // Remembers the two acquisitions above, so that tearDown releases each of them once.
    tablesHeld_ = true;
    preferences_ = Preferences::acquire();

    {
        AupLock all(realTime_, aup_level::kAll);
        EngineSettings& settings = realTime_.engineSettings();
        // The defaults must be in place before readEnginePreferences, which falls back on the
        // current polyphony when none is stored.
        settings.requestedEngineRate = kDefaultEngineRate;
        settings.polyphony = kDefaultPolyphony;
        settings.hostSampleRate = 44100.0f;
        settings.blockSize = 64;
        // The Profile holds exactly eight values.
        realTime_.userValues().spectrumProfile.resize(kSpectrumProfileSize, 0.0f);
        // Points into realTime_ itself; presets are assigned into that same object, so the pointer
        // stays good.
        liveUser_ = &realTime_.userValues();
        readEnginePreferences();
        AllUserParams::build(realTime_.userParams());
    }

    blackboard_ = std::make_unique<RtBlackboard>();
    samples_ = std::make_unique<SampleManager>(kInstanceSampleBudgetBytes);
    // From here each part receives a pointer or reference to an earlier one: samples to engine,
    // engine to sink, sink to parameter interface, and that to the host parameters and the MIDI
    // filter.
    engine_ = makeEngineFront(samples_.get(), realTime_.engineStatusLink());
    engineSink_ = std::make_unique<EngineFrontSink>(*engine_);
    hostParamInterface_ = std::make_unique<HostParamInterface>(engineSink_.get(), &realTime_);
    hostParams_ = std::make_unique<HostParams>(*hostParamInterface_);
    midiInput_ = std::make_unique<MidiInputSignal>();
    midiInput_->connect(this, &PianoPlugin::onMidiMessage);
    midiFilter_ = std::make_unique<MidiMappingFilter>(*hostParamInterface_);

    const juce::String root = preferences_->getProperties().getValue(kPrefUserRootFolder, "");
    UserFolderManager::instance().setRootFolder(FilePath(root.toStdString(), false), 0);

    mappings_ = std::make_unique<MidiMappingsManager>();
    // Has to come before the PresetsManager is made, since a library that fails to load ends the
    // process.
    std::string failure = builtInFilesMissing();
    if (failure.empty()) {
        presets_ = std::make_unique<PresetsManager>();
        failure = installFirstPreset();
        programsLibrary_ = std::make_unique<ProgramsLibrary>(*presets_);
    }
    programs_ = std::make_unique<ProgramsSet>(realTime_);
    if (failure.empty()) programs_->fillFromLibrary(programsLibrary_.get());
    paramSync_ = std::make_unique<ParamSync>(&realTime_);
    if (!failure.empty()) {
        // Waits until here because disable() needs the engine and the other parts should exist
        // either way.
        disable(failure);
        return false;
    }
    usable_ = true;
    return true;
}

// The caller holds the lock on realTime_. Clamping comes last, so a stored value out of range is
// corrected whatever its source.
void PianoPlugin::readEnginePreferences() {
    juce::PropertiesFile& p = preferences_->getProperties();
    EngineSettings& settings = realTime_.engineSettings();
    settings.polyphony = p.getIntValue(kPrefVoices, settings.polyphony);
    // Without a stored rate the processor decides: 29400 on an Atom, 44100 elsewhere.
    settings.requestedEngineRate = p.getIntValue(kPrefEngineRate, isAtomCpu() ? kAtomEngineRate : kDefaultEngineRate);
    settings.multicore = preferences_->getBool(kPrefMulticore, true) ? 1 : 0;
    settings.cpuOverloadDetection = preferences_->getBool(kPrefOverloadDetection, true) ? 1 : 0;
    settings.requestedEngineRate = clampPreferredEngineRate(settings.requestedEngineRate);
    settings.polyphony = clampPolyphony(settings.polyphony);
}

// Returns an empty string when all is well, otherwise a phrase that startFailureText puts into its
// sentence.
std::string PianoPlugin::builtInFilesMissing() {
    // The library ends the process when a built-in file does not load:
    // an instance finds out first, and stays disabled.
    if (PresetsManagerSharedData::exists()) return {};
    const PResources& store = PResources::get();
    if (!store.isValid()) return "its resource file presources.dat cannot be read (" + store.failureText() + ")";
    // Asks the library's own setup for the names, so the check covers the files the next library
    // would load.
    const PresetLibrarySetup setup = PresetsManagerSharedData::setupOfNextLibrary();
    if (setup.builtInFiles.empty()) return "the preset library is empty";
    for (const std::string& name : setup.builtInFiles)
        if (!store.contains(name)) return "the preset library is empty (" + name + " is missing)";
    return {};
}

// All checks come before the first write, so a failure leaves the live values as they were.
// Returns an empty string on success.
std::string PianoPlugin::installFirstPreset() {
    if (presets_->presets.empty()) return "the preset library is empty";
    const Preset* first = presets_->firstPreset();
    if (UserValues::validate(first->values) != 0) return "the first preset of the library is damaged";
    const StoredMidiMappingSet* set = mappings_->size() != 0 ? mappings_->getFirstSet() : nullptr;
    if (set == nullptr) return "no MIDI mapping set is available";
    // The live user values are the audio thread's under level 2 alone.
    AupLock lists(realTime_, aup_level::kValues | aup_level::kLists | aup_level::kPedals);
    // Values, preset info and mapping set are replaced under one lock, so a thread that holds
    // these levels cannot see a mixture of two presets.
    realTime_.userValues() = first->values;
    realTime_.presetInfo() = first->info;
    realTime_.mappingSet().assign(*set);
    return {};
}

void PianoPlugin::disable(const std::string& reason) {
    usable_ = false;
    // Both members must be set before the notice below, because startFailureText is empty while
    // usable_ is true.
    startFailure_ = reason;
    tailSeconds_.store(0.0, std::memory_order_relaxed);
    engine_->disable();
    warningNotice("%s", startFailureText().c_str());
}

std::string PianoPlugin::startFailureText() const {
    if (usable_) return {};
    return "Sonavire LUMO cannot play: " + startFailure_ + ". Reinstall the plug-in to restore its presets.";
}

// True means a new description went to the engine. False covers a disabled instance, an
// unavailable instrument and an unchanged description alike.
bool PianoPlugin::rebuildEngine(bool synchronous) {
    if (!usable_ || presets_ == nullptr) return false;
    // A synchronous call applies the parameters on this thread, so the engine's own update thread
    // must not be running.
    QNDL_ASSERT(!synchronous || !engine_->updateState().threadRunning.load());
    midiFilter_->syncWithPreset();
    RParam description;
    SampleSet set;
    {
        // Level 2 too: the audio thread writes the live user values back
        // under it alone.
        AupLock values(realTime_, aup_level::kValues | aup_level::kPedals);
        const StoredInstrumentData* data = nullptr;
        // On failure nothing has been submitted yet, and the engine keeps its previous
        // description.
        if (!presets_->getInstrumentData(realTime_.userValues().instrument, data, set.references) ||
            data == nullptr) {
            warningNotice("The instrument of the preset \"%s\" is not available; the sound stays as it was.",
                          realTime_.presetInfo().name.c_str());
            return false;
        }
        EngineSettings& settings = realTime_.engineSettings();
        settings.requestedEngineRate = clampBuildEngineRate(settings.requestedEngineRate);
        description.setInstrumentData(&data->data);
        // Everything needed is copied inside this block, so the slower work on the description
        // runs without the lock.
        description.userValues() = realTime_.userValues();
        description.engineSettings() = settings;
    }
    if (renderingOffline_.load(std::memory_order_relaxed)) {
        // Changed in the copy only: the live settings, which are also what gets saved, keep the
        // user's choice.
        description.engineSettings().multicore = 0;
        description.engineSettings().cpuOverloadDetection = 0;
    }
    description.buildOutputList();
    description.updateCaches();
    tailSeconds_.store(renderTailSeconds(description), std::memory_order_relaxed);
    // The rate belongs to the comparison below, so it must be filled in before sameAs.
    set.engineRate = description.engineSampleRate();
    if (submitted_ != nullptr && submitted_->sameAs(description, set)) {
        // Nothing new to send, but an earlier submission may still be pending, and a synchronous
        // caller expects it applied.
        if (synchronous) engine_->applyPendingParamsNow();
        return false;
    }
    if (submitted_ == nullptr) submitted_ = std::make_unique<SubmittedDescription>();
    // Record every part that sameAs compares; one left out would make later rebuilds compare
    // against old data.
    submitted_->instrument = description.instrumentData();
    submitted_->values = description.userValues();
    submitted_->settings = description.engineSettings();
    submitted_->samples.engineRate = set.engineRate;
    submitted_->samples.references = set.references;
    engine_->submitParams(description, set);
    if (synchronous) engine_->applyPendingParamsNow();
    return true;
}

// The message is recorded with its own time, not the block's: at 48000 samples per second, offset
// 480 lies 0.01 s after the engine time.
void PianoPlugin::onMidiMessage(const MidiMsg& message, unsigned sampleOffset) {
    midiFilter_->handleMidiMessage(message, sampleOffset);
    (void)blackboard_->record(message, engine_->getEngineTime() + sampleOffset * secondsPerSample());
}

// Uses the same keys as readEnginePreferences, so the next instance starts with these settings.
// Needs preferences_, so tearDown calls it first.
void PianoPlugin::writeEnginePreferences() {
    AupLock values(realTime_, aup_level::kValues);
    const EngineSettings& settings = realTime_.engineSettings();
    juce::PropertiesFile& p = preferences_->getProperties();
    p.setValue(kPrefVoices, static_cast<int>(settings.polyphony));
    p.setValue(kPrefEngineRate, static_cast<int>(settings.requestedEngineRate));
    p.setValue(kPrefMulticore, settings.multicore != 0);
    p.setValue(kPrefOverloadDetection, settings.cpuOverloadDetection != 0);
}

// A null preferences_ marks an instance that is not set up, which makes a second call harmless.
void PianoPlugin::tearDown() {
    if (preferences_ == nullptr) return;
    writeEnginePreferences();
    // The engine is stopped while all it was given still exists.
    if (engine_) engine_->shutdown();
    // The order follows the references: input, filter and host parameters go before the parameter
    // interface, then the sink, then the engine. samples_ goes later because the engine was given
    // a pointer to it.
    midiInput_.reset();
    midiFilter_.reset();
    hostParams_.reset();
    hostParamInterface_.reset();
    engineSink_.reset();
    engine_.reset();
    // The programs were filled from the library, and the library refers to presets_, so they go in
    // that order.
    programs_.reset();
    programsLibrary_.reset();
    blackboard_.reset();
    paramSync_.reset();
    presets_.reset();
    samples_.reset();
    mappings_.reset();
    preferences_->release();
    preferences_ = nullptr;
    if (tablesHeld_) {
        ParamTable::release();
        UserFolderManager::release();
        tablesHeld_ = false;
    }
}

}  // namespace qndl
