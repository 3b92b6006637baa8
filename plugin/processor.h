// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in processor (`SonavireJucePlugin`): the juce::AudioProcessor of
// one plug-in instance that every format wrapper (VST3, LV2, Standalone)
// and the command-line renderer drive. The constructor only acquires the
// resource store and starts the 10 ms timer; the first preparation or
// parameter, program, state or editor call runs the lazy start, which
// builds the engine owner (plugin/engine_owner.h). Blocks arrive as host
// blocks of any size at the prepared rate; output is 1 to 5 channels.
//
// Threads: audio (no lock, no allocation) for processBlock; message for
// construction, destruction, prepareToPlay (from a host thread, under the
// message manager's lock taken with a bounded attempt), the timer and
// createEditor;
// any for the parameter, program and state calls (the lazy start is
// serialised). processBlock never waits on a lock the message thread may
// hold: the live controllers are tried, the engine front only tries its
// locks in real time. Offline, the timer work runs from processBlock under
// JUCE's message-manager lock taken with a bounded attempt; when the lock
// cannot be had the work waits for the next block.
//
// Failure: nothing a host, a file or MIDI can cause ends the process. A
// library without a usable first preset, or a resource store whose digest
// differs from the expected one, leaves the instance loaded but silent
// (events refused) with one warning; short or malformed host MIDI events
// are skipped; out-of-range indices are refused.
//
//     std::unique_ptr<juce::AudioProcessor> p = createLumoProcessor();
//     p->prepareToPlay(44100.0, 512);
//     p->processBlock(buffer, midi);
#pragma once

#include "dsp/sample_chunk.h"
#include "editor/ui_processor.h"
#include "params/sync/param_group.h"
#include "params/table/param_table.h"
#include "plugin/host_parameter.h"
#include "synth/render_info.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace qndl {

class BoundedMessageLock;
class HostAutomationManager;
class HostPrograms;
class HostGestureReporter;
class PianoPlugin;
class PresetsManagerView;
class SonavireUIManager;
class UIManagerActionTargets;

// The processor every plug-in format and the renderer create. The first
// call also installs the process's presenter (plugin/plugin_presenter.h):
// boxes over an open editor, warnings on standard error while none is.
std::unique_ptr<juce::AudioProcessor> createLumoProcessor();

struct ProcessorOptions {
    // The first 8 bytes of the resource store's MD5 the build expects.
    std::array<uint8_t, 8> expectedDigest;
    ProcessorOptions();
};

class SonavireJucePlugin : public juce::AudioProcessor,
                           public juce::ChangeBroadcaster,
                           public juce::MessageListener,
                           public juce::Timer,
                           public UIProcessor,
                           private IHostParamsSource {
public:
    static constexpr uint32_t kGuardWord = 0x83de7ac0u;
    static constexpr uint32_t kDeadGuardWord = 0x7cde7ac0u;
    static constexpr int kTimerMilliseconds = 10;
    // Seconds of offline audio after which processBlock runs the timer work.
    static constexpr double kOfflineTimerSeconds = 0.01;
    // The message a host or a test may post to run the timer work.
    static constexpr int kTimerWorkMessage = 12345678;

    explicit SonavireJucePlugin(const ProcessorOptions& options = ProcessorOptions());
    ~SonavireJucePlugin() override;

    // ----- identity -----
    const juce::String getName() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    // The release and room of the preset the engine plays
    // (plugin/render_tail.h): known from the first preparation on, the
    // longest tail before it, 0 in a disabled instance (no presets, or a
    // damaged store).
    double getTailLengthSeconds() const override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    bool supportsDoublePrecisionProcessing() const override { return false; }
    const juce::String getInputChannelName(int channelIndex) const override;
    const juce::String getOutputChannelName(int channelIndex) const override;
    bool isInputChannelStereoPair(int index) const override;
    bool isOutputChannelStereoPair(int index) const override;

    // ----- the audio road -----
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    void reset() override;

    // ----- editor -----
    // True from construction: hosts and JUCE's build step ask before any
    // start, and every instance opens an editor when asked.
    bool hasEditor() const override { return true; }
    // The lazy start, then the editor (owned by the host, deleted before
    // the processor): the real one when the UI manager has its layout
    // (with a notice that stays when the resource store's digest is wrong),
    // else the fallback editor with the reason. Off the message thread (and
    // off the thread that made the processor) a warning and none; while one
    // is open a second is refused (none, one warning). Needs no display.
    juce::AudioProcessorEditor* createEditor() override;

    // ----- programs and state -----
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& name) override;
    void getStateInformation(juce::MemoryBlock& dest) override;
    void getCurrentProgramStateInformation(juce::MemoryBlock& dest) override;
    // False (with one notice) when the chunk did not read: nothing changed.
    // A disabled instance keeps a whole-state chunk as it came and saves it
    // back unchanged.
    bool restoreState(const void* data, int size, int program);
    void setStateInformation(const void* data, int size) override;
    void setCurrentProgramStateInformation(const void* data, int size) override;

    // ----- timer and messages -----
    void timerCallback() override;
    void handleMessage(const juce::Message& message) override;

    // The lazy start: idempotent, thread-safe, run once.
    void ensureStarted();
    bool isStarted() const noexcept { return started_.load(std::memory_order_acquire); }
    // The resource-store digest check: its work runs once per processor.
    void checkResourceDigest();
    bool digestChecked() const noexcept { return digestChecked_.load(std::memory_order_acquire); }
    // The digest check found the store damaged: the engine is disabled.
    bool digestFailed() const noexcept { return digestFailed_.load(std::memory_order_acquire); }
    bool isOffline() const noexcept { return offline_.load(std::memory_order_relaxed); }
    // How often the timer work ran (its whole work, after the start).
    int timerWorkRuns() const noexcept { return timerWorkRuns_.load(std::memory_order_relaxed); }
    // Frames the render buffer holds per slice (set by prepareToPlay).
    int renderSliceFrames() const noexcept { return renderBuffer_.frames(); }

    // The engine owner; its objects exist after the lazy start.
    PianoPlugin& engineOwner() { return *owner_; }
    // The editor side: null until the lazy start and in a disabled instance.
    SonavireUIManager* uiManager() const { return ui_.get(); }

    // ----- UIProcessor (the UI manager's view of the processor) -----
    juce::AudioProcessor& audioProcessor() override { return *this; }
    PresetsManager& getPresetsManager() override;
    PresetLibraryView& getPresetLibraryView() override;
    MidiMappingsManager& getMidiMappingsManager() override;
    [[nodiscard]] bool playUIMidiMessage(const EngineEvent& event) override;
    std::unique_ptr<ResourceSource> openResourceStore() override;
    float performanceIndex() override;
    std::unique_ptr<UIHostAutomation> createHostAutomation(UILink& parent) override;
    std::unique_ptr<UIMappingSelection> createMappingSelection(UILink& parent,
                                                               const std::string& defaultName) override;

    // The 35 host parameters in host-index order (owned by the processor).
    const std::vector<HostParameter*>& hostParameters() const { return hostParameters_; }

private:
    // The UI manager over the started engine owner, attached to parameter
    // sync, and the MIDI-mapping actions that act on it.
    void startEditorSide();
    // The editor's gestures to the host (timer, real time only).
    void reportHostAutomation();
    // IHostParamsSource: starts the engine owner on demand.
    HostParams* hostParams() noexcept override;
    // The host's values follow the real-time record (after a program
    // change, a restore, MIDI or the editor).
    void refreshHostParameters();

    void runTimerWork();
    // The offline rule of processBlock.
    void runOfflineTimerWork(int frames) noexcept;
    void renderSlice(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int start, int frames,
                     const RenderInfo& info) noexcept;
    void postLiveControllers() noexcept;
    RenderInfo renderInfoFromPlayHead() const noexcept;

    uint32_t guard_ = kGuardWord;
    ProcessorOptions options_;
    // The parameters' names and ranges come from the table.
    ParamTableHolder table_;
    std::vector<HostParameter*> hostParameters_;
    std::unique_ptr<PianoPlugin> owner_;
    // The host thread that made the processor.
    const juce::Thread::ThreadID instantiatingThread_ = juce::Thread::getCurrentThreadId();
    juce::CriticalSection startLock_;
    std::atomic<bool> started_{false};
    std::atomic<bool> digestChecked_{false};
    std::atomic<bool> digestFailed_{false};
    std::atomic<bool> offline_{false};
    double offlineSeconds_ = 0.0;
    double sampleRate_ = 0.0;
    // Five channels of the slice size, allocated by prepareToPlay.
    SampleChunk renderBuffer_;
    std::unique_ptr<BoundedMessageLock> messageLock_;
    std::atomic<int> timerWorkRuns_{0};
    std::unique_ptr<PresetsManagerView> libraryView_;
    std::unique_ptr<SonavireUIManager> ui_;
    std::unique_ptr<UIManagerActionTargets> actionTargets_;
    HostAutomationManager* automation_ = nullptr;  // owned by the UI manager
    std::unique_ptr<HostPrograms> hostPrograms_;
    // Editor-side work waiting for the message thread.
    std::atomic<bool> editorSideDue_{false};
    // Whether the last preparation was live and brought the voices' pages in
    // (written by the preparation, read by the editor side's start).
    std::atomic<bool> voicesPopulated_{false};
    std::atomic<bool> undoResetDue_{false};
    ParamGroupMask pendingBroadcast_;
    bool snapshotDue_ = false;
    std::unique_ptr<HostGestureReporter> gestureReporter_;
    // A disabled instance's restored chunk, handed back unchanged.
    std::vector<unsigned char> keptState_;
    // The open fallback editor (owned by the host), for the second-editor
    // refusal.
    juce::Component::SafePointer<juce::Component> fallbackEditor_;
    bool timerWorkRunning_ = false;
};

}  // namespace qndl
