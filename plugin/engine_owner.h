// SPDX-License-Identifier: GPL-3.0-or-later
// The engine owner of one plug-in instance (`PianoPlugin`): the real-time
// all-user-parameters record and every engine-side object built on it (the
// engine front, the host parameter interface, the MIDI input and mapping
// filter, the preset and MIDI-mapping library views, the sample manager,
// parameter sync), their set-up from the preferences and the library's
// first preset, the engine rebuild from the real-time record and the
// teardown that writes the engine preferences back.
//
// Rates in Hz: the requested engine rate is clamped to 11000..192000 when
// read from the preferences and to 11000..48000 by every rebuild (the
// clamped value is stored back). Polyphony 2..256, or 8888 / 8889 (the
// engine's automatic modes).
//
// Threads: message; audio (no lock, no allocation)
// setUp, rebuildEngine and tearDown run on the message thread (or the
// host's thread of the first call); onMidiMessage runs on the audio thread.
//
// Failure: a library without presets, a first preset whose values fail
// validation or no MIDI-mapping set leave the instance disabled: setUp
// returns false with one warning notice (startFailure() keeps its text),
// the engine front is disabled (silence, no events), nothing asserts. A
// rebuild whose instrument data cannot be found keeps the engine's
// current description and warns.
//
//     PianoPlugin owner;
//     if (!owner.setUp()) report(owner.startFailure());
//     owner.rebuildEngine(true);      // with the update thread stopped
#pragma once

#include "params/sync/all_user_params_record.h"
#include "plugin/render_tail.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "bas/signals.h"

namespace qndl {

class EngineFrontSink;
class HostParamInterface;
class HostParams;
class ProgramsLibrary;
class ProgramsSet;
class RtBlackboard;
class MidiInputSignal;
class MidiMappingFilter;
class MidiMappingsManager;
class MidiMsg;
class ParamSync;
class Preferences;
class PresetsManager;
class SampleManager;
class VPiano;

// The preference keys of the engine settings.
inline constexpr const char* kPrefVoices = "voices";
inline constexpr const char* kPrefEngineRate = "engine_rate";
inline constexpr const char* kPrefMulticore = "multicore";
inline constexpr const char* kPrefOverloadDetection = "cpu_overload_detection";
// The sample cache budget of one instance.
inline constexpr std::size_t kInstanceSampleBudgetBytes = 32u * 1024u * 1024u;

class PianoPlugin : public sigslot::HasSlots {
public:
    PianoPlugin();
    // Runs tearDown when the set-up ran.
    ~PianoPlugin() override;
    PianoPlugin(const PianoPlugin&) = delete;
    PianoPlugin& operator=(const PianoPlugin&) = delete;

    // Builds the engine-side objects in their fixed order. False when the
    // instance must stay disabled (the objects exist all the same).
    bool setUp();
    // Writes the engine preferences and deletes the engine-side objects;
    // nothing when the set-up never ran or the teardown already did.
    void tearDown();

    // Builds an engine description from the real-time record and hands it
    // to the engine front; synchronous: applied at once on this thread,
    // which needs the model-update thread stopped. A description equal to
    // the one submitted last (instrument, user values, engine settings,
    // samples) is not submitted again: a build draws fresh random numbers,
    // so a repeat would change the sound with nothing changed. False when
    // nothing was submitted (disabled instance, instrument data not found,
    // nothing changed).
    bool rebuildEngine(bool synchronous);

    // The MIDI input's slot: the filter, then the editor's event list.
    void onMidiMessage(const MidiMsg& message, unsigned sampleOffset);

    // Whether the set-up found what it needs; the reason otherwise.
    bool usable() const { return usable_; }
    // Offline (the host's non-real-time rendering) the engine is built to
    // give the same output for the same input every time: no synthesis
    // worker (it renders voices ahead on its own schedule) and no overload
    // detection (there is no deadline to miss). The saved preferences keep
    // their values.
    void setRenderingOffline(bool offline) { renderingOffline_.store(offline, std::memory_order_relaxed); }
    const std::string& startFailure() const { return startFailure_; }
    // The whole sentence the failed set-up warned with; empty when usable.
    std::string startFailureText() const;

    Aup& realTime() { return realTime_; }
    // The user values of the real-time record for the live controllers,
    // read and written under level 2 alone (see params/sync).
    UserValues& liveUserValues() { return *liveUser_; }

    // Null before the set-up and after the teardown (the preset library
    // view also while the instance is disabled for want of presets).
    Preferences* preferences() const { return preferences_; }
    VPiano* engine() const { return engine_.get(); }
    EngineFrontSink* engineSink() const { return engineSink_.get(); }
    HostParamInterface* hostParamInterface() const { return hostParamInterface_.get(); }
    HostParams* hostParams() const { return hostParams_.get(); }
    ProgramsSet* programs() const { return programs_.get(); }
    RtBlackboard* blackboard() const { return blackboard_.get(); }
    MidiInputSignal* midiInput() const { return midiInput_.get(); }
    MidiMappingFilter* midiFilter() const { return midiFilter_.get(); }
    PresetsManager* presets() const { return presets_.get(); }
    SampleManager* samples() const { return samples_.get(); }
    MidiMappingsManager* mappings() const { return mappings_.get(); }
    ParamSync* paramSync() const { return paramSync_.get(); }

    // Set by prepareToPlay: 1 / host rate in single precision, 0 for rate 0.
    // The tail of the description given to the engine last
    // (plugin/render_tail.h); the longest before the first, 0 while
    // disabled.
    double tailSeconds() const { return tailSeconds_.load(std::memory_order_relaxed); }

    void setSecondsPerSample(double seconds) { secondsPerSample_.store(seconds, std::memory_order_relaxed); }
    double secondsPerSample() const { return secondsPerSample_.load(std::memory_order_relaxed); }

private:
    void readEnginePreferences();
    void writeEnginePreferences();
    // Copies the library's first preset and the first mapping set into the
    // real-time record; the reason when that is not possible.
    std::string installFirstPreset();
    // Why the shared library could not be made from the resource store;
    // empty when it exists or can be made.
    static std::string builtInFilesMissing();
    void disable(const std::string& reason);

    Aup realTime_{AupCopy::kRealTime};
    UserValues* liveUser_ = nullptr;
    Preferences* preferences_ = nullptr;
    bool tablesHeld_ = false;
    std::unique_ptr<SampleManager> samples_;
    std::unique_ptr<VPiano> engine_;
    std::unique_ptr<EngineFrontSink> engineSink_;
    std::unique_ptr<RtBlackboard> blackboard_;
    std::unique_ptr<HostParamInterface> hostParamInterface_;
    std::unique_ptr<HostParams> hostParams_;
    std::unique_ptr<MidiInputSignal> midiInput_;
    std::unique_ptr<MidiMappingFilter> midiFilter_;
    std::unique_ptr<PresetsManager> presets_;
    std::unique_ptr<MidiMappingsManager> mappings_;
    std::unique_ptr<ProgramsLibrary> programsLibrary_;
    std::unique_ptr<ProgramsSet> programs_;
    std::unique_ptr<ParamSync> paramSync_;
    // The description the engine was last given; null before the first.
    struct SubmittedDescription;
    std::unique_ptr<SubmittedDescription> submitted_;
    std::atomic<double> secondsPerSample_{0.0};
    std::atomic<double> tailSeconds_{kLongestTailSeconds};
    std::atomic<bool> renderingOffline_{false};
    bool usable_ = false;
    std::string startFailure_;
};

// Clamps a polyphony read from the preferences: 2..256, the automatic
// modes unchanged.
int32_t clampPolyphony(int32_t voices);
// The preference's engine rate clamped to 11000..192000.
int32_t clampPreferredEngineRate(int32_t rate);
// A rebuild's engine rate: 11000..48000.
int32_t clampBuildEngineRate(int32_t rate);

}  // namespace qndl
