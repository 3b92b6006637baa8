// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/processor.h"

#include "bas/cpu_info.h"
#include "bas/environment_init.h"
#include "bas/notices.h"
#include "bas/scoped_denormals_off.h"
#include "bas/thread_role.h"
#include "editor/editor_component.h"
#include "editor/notifications.h"
#include "editor/presets_manager_view.h"
#include "editor/ui_manager.h"
#include "editor/undo_ring.h"
#include "formats/store/resource_store.h"
#include "gui/message_presenter.h"
#include "midi/engine_front_sink.h"
#include "midi/mapping_store.h"
#include "midi/midi_filter.h"
#include "midi/midi_input_signal.h"
#include "midi/midi_message.h"
#include "model/engine_front.h"
#include "params/sync/param_group.h"
#include "params/sync/param_sync.h"
#include "plugin/bounded_message_lock.h"
#include "formats/programs_set.h"
#include "plugin/engine_owner.h"
#include "plugin/fallback_editor.h"
#include "plugin/host_automation.h"
#include "plugin/host_programs.h"
#include "plugin/mapping_selection.h"
#include "plugin/host_params.h"
#include "plugin/midi_action_targets.h"
#include "plugin/midi_actions.h"
#include "plugin/midi_blackboard.h"
#include "plugin/render_tail.h"
#include "plugin/store_resource_source.h"
#include "plugin/plugin_identity.h"
#include "plugin/plugin_presenter.h"
#include "presets/presets_manager.h"
#include "synth/synth_manager.h"
#include "resource_store_digest.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

namespace qndl {

namespace {

// The render buffer's slice: the prepared block size within these bounds.
constexpr int kMinSliceFrames = 64;
constexpr int kMaxSliceFrames = 4096;
// How long the offline timer work waits for the message manager's lock.
constexpr int kOfflineLockMilliseconds = 20;
// How long a host call from a thread of the host's own waits for it.
constexpr int kHostCallLockMilliseconds = 500;

constexpr const char* kDamagedStoreText =
    "Sonavire LUMO cannot play: its resource file presources.dat is damaged or of another version. Reinstall the "
    "plug-in.";
constexpr const char* kNoLayoutText =
    "Sonavire LUMO cannot show its editor: its resource file presources.dat holds no readable layout. Reinstall "
    "the plug-in.";

// Whether the bytes form one whole message the decoder may read.
bool isWholeMessage(const uint8_t* bytes, int size) noexcept {
    if (size <= 0) return false;
    const int length = midiMessageLength(bytes[0]);
    if (length > 0) return size >= length;
    // System exclusive, whole from its start to its end byte.
    return bytes[0] == 0xF0 && size >= 2 && bytes[size - 1] == 0xF7;
}

// The message manager's lock for the span of one host call, when it can be
// had within the bound (the host call goes on without it otherwise).
class ScopedHostCallLock {
public:
    explicit ScopedHostCallLock(BoundedMessageLock& lock) : lock_(lock), held_(lock.enter(kHostCallLockMilliseconds)) {}
    ~ScopedHostCallLock() {
        if (held_) lock_.exit();
    }
    ScopedHostCallLock(const ScopedHostCallLock&) = delete;
    ScopedHostCallLock& operator=(const ScopedHostCallLock&) = delete;

private:
    BoundedMessageLock& lock_;
    bool held_;
};

bool onMessageThreadOrHoldingItsLock() {
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->currentThreadHasLockedMessageManager();
}

}  // namespace

ProcessorOptions::ProcessorOptions() { std::copy(std::begin(kExpectedResourceDigest), std::end(kExpectedResourceDigest), expectedDigest.begin()); }

std::unique_ptr<juce::AudioProcessor> createLumoProcessor() {
    static std::atomic<int> refusals{0};
    environmentInit();
    static std::once_flag presenterOnce;
    std::call_once(presenterOnce, [] { (void)setMessagePresenter(&PluginPresenter::instance()); });
    if ((cpuFeatures() & kCpuSse) == 0) {
        if (refusals.fetch_add(1) == 0) warningNotice("Sonavire LUMO3.6 requires a CPU with SSE extension");
        return nullptr;
    }
    return std::make_unique<SonavireJucePlugin>();
}

SonavireJucePlugin::SonavireJucePlugin(const ProcessorOptions& options)
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      options_(options),
      messageLock_(std::make_unique<BoundedMessageLock>()) {
    // The toolkit's desktop is made here, before the engine exists: making
    // it may fork a helper process (it asks the system for its theme), and
    // a fork leaves every page of the process shared with the child until
    // next written, a page fault apiece in the blocks that first write them.
    if (juce::MessageManager::existsAndIsCurrentThread()) (void)juce::Desktop::getInstance();
    (void)PResources::acquire();
    owner_ = std::make_unique<PianoPlugin>();
    for (std::unique_ptr<HostParameter>& parameter : makeHostParameters(*this)) {
        hostParameters_.push_back(parameter.get());
        addParameter(parameter.release());
    }
    startTimer(kTimerMilliseconds);
}

SonavireJucePlugin::~SonavireJucePlugin() {
    const ScopedThreadRole role(ThreadRole::kMessage);
    // A host may delete the instance on a thread of its own while JUCE's
    // message thread runs timers: hold that thread still meanwhile.
    std::optional<juce::MessageManagerLock> messageThreadHeld;
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr &&
        !juce::MessageManager::existsAndIsCurrentThread())
        messageThreadHeld.emplace();
    stopTimer();
    ui_.reset();
    hostPrograms_.reset();
    actionTargets_.reset();
    gestureReporter_.reset();
    owner_->tearDown();
    owner_.reset();
    libraryView_.reset();
    messageLock_.reset();
    PResources::release();
    if (guard_ != kGuardWord) fatalError("corrupted %08x:%08x!!\n", kGuardWord, guard_);
    guard_ = kDeadGuardWord;
}

// ----- identity -----

const juce::String SonavireJucePlugin::getName() const { return pluginDisplayName(); }

double SonavireJucePlugin::getTailLengthSeconds() const {
    if (!isStarted()) return kLongestTailSeconds;
    return digestFailed() ? 0.0 : owner_->tailSeconds();
}

bool SonavireJucePlugin::isBusesLayoutSupported(const BusesLayout& layouts) const {
    if (layouts.inputBuses.size() > 1 || layouts.outputBuses.size() != 1) return false;
    if (!layouts.inputBuses.isEmpty() && !layouts.getMainInputChannelSet().isDisabled()) return false;
    const int outputs = layouts.getMainOutputChannelSet().size();
    return outputs >= kPluginMinOutputChannels && outputs <= kPluginMaxOutputChannels;
}

const juce::String SonavireJucePlugin::getInputChannelName(int channelIndex) const {
    return pluginInputChannelName(channelIndex);
}

const juce::String SonavireJucePlugin::getOutputChannelName(int channelIndex) const {
    return pluginOutputChannelName(channelIndex);
}

bool SonavireJucePlugin::isInputChannelStereoPair(int index) const { return pluginChannelIsStereoPair(index); }

bool SonavireJucePlugin::isOutputChannelStereoPair(int index) const { return pluginChannelIsStereoPair(index); }

// ----- lazy start -----

void SonavireJucePlugin::ensureStarted() {
    if (isStarted()) return;
    // The lazy start runs as the message thread, whichever thread the host
    // made its first call on.
    const ScopedThreadRole role(ThreadRole::kMessage);
    const juce::ScopedLock lock(startLock_);
    if (isStarted()) return;
    if (owner_->setUp()) {
        // The editor side lives on JUCE's message thread (the toolkit
        // insists): started here when this is it, else by the next tick.
        if (juce::MessageManager::existsAndIsCurrentThread())
            startEditorSide();
        else
            editorSideDue_.store(true, std::memory_order_release);
    }
    hostPrograms_ = std::make_unique<HostPrograms>(*owner_->programs());
    started_.store(true, std::memory_order_release);
}

void SonavireJucePlugin::startEditorSide() {
    PianoPlugin& owner = *owner_;
    libraryView_ = std::make_unique<PresetsManagerView>(*owner.presets());
    ui_ = std::make_unique<SonavireUIManager>(*this);
    ParamSync& sync = *owner.paramSync();
    sync.attachEditor(&ui_->aup());
    ui_->initialise();
    sync.sync();
    actionTargets_ = std::make_unique<UIManagerActionTargets>(*ui_);
    registerMidiActions(*owner.midiFilter(), *actionTargets_, *actionTargets_);
    owner.midiFilter()->syncWithPreset();
    gestureReporter_ = std::make_unique<HostGestureReporter>(hostParameters_, ui_->aup());
    // Starting the editor side may fork a helper process (the toolkit asks
    // the desktop for its theme), which leaves every page of ours shared
    // until it is next written: live, the voices' pages become ours again
    // now, beside the blocks, rather than one fault at a time in the notes
    // that first write them.
    if (voicesPopulated_.load(std::memory_order_relaxed) && owner.usable())
        owner.engine()->populateVoiceMemory(PopulateMode::kSystemOnly);
}

void SonavireJucePlugin::checkResourceDigest() {
    if (digestChecked()) return;
    const PResources& store = PResources::get();
    if (owner_->usable() && !store.digestMatches(options_.expectedDigest.data())) {
        owner_->engine()->disable();
        digestFailed_.store(true, std::memory_order_release);
        warningNotice("%s", kDamagedStoreText);
    }
    digestChecked_.store(true, std::memory_order_release);
}

// ----- audio road -----

void SonavireJucePlugin::prepareToPlay(double sampleRate, int samplesPerBlock) {
    // The VST3 and LV2 wrappers on Linux run JUCE's message thread beside
    // the host's: the host prepares on its own thread while the timer work
    // may rebuild the engine on that one. Under the message manager's lock
    // (as JUCE's wrappers take it for the host's editor calls) the two
    // never meet.
    const ScopedHostCallLock messageLock(*messageLock_);
    const ScopedThreadRole role(ThreadRole::kMessage);
    offline_.store(isNonRealtime(), std::memory_order_relaxed);
    ensureStarted();
    PianoPlugin& owner = *owner_;
    VPiano& engine = *owner.engine();
    engine.stopUpdateThread();
    sampleRate_ = sampleRate;
    const float rate = static_cast<float>(sampleRate);
    owner.setSecondsPerSample(rate > 0.0f ? static_cast<double>(1.0f / rate) : 0.0);
    owner.hostParams()->setSampleRate(rate);
    owner.hostParams()->setOutputChannelCount(getTotalNumOutputChannels());
    const int slice = std::clamp(samplesPerBlock, kMinSliceFrames, kMaxSliceFrames);
    if (renderBuffer_.frames() != slice) renderBuffer_.resize(kPluginMaxOutputChannels, slice);
    owner.engineSink()->setRealTime(!isNonRealtime());
    owner.setRenderingOffline(isNonRealtime());
    (void)owner.rebuildEngine(true);
    engine.startUpdateThread();
    engine.reset();
    // Live, no note may pay for the first touch of its voice's memory.
    voicesPopulated_.store(!isNonRealtime(), std::memory_order_relaxed);
    if (!isNonRealtime()) engine.populateVoiceMemory();
    checkResourceDigest();
}

void SonavireJucePlugin::releaseResources() { offline_.store(false, std::memory_order_relaxed); }

void SonavireJucePlugin::reset() {
    const ScopedThreadRole role(ThreadRole::kMessage);
    if (!isStarted()) return;
    if (VPiano* engine = owner_->engine()) engine->reset();
}

RenderInfo SonavireJucePlugin::renderInfoFromPlayHead() const noexcept {
    RenderInfo info;
    info.realTime = !isNonRealtime();
    juce::AudioPlayHead* head = getPlayHead();
    if (head == nullptr) return info;
    const juce::Optional<juce::AudioPlayHead::PositionInfo> position = head->getPosition();
    if (!position.hasValue()) return info;
    info.transportRunning = position->getIsPlaying();
    info.recording = position->getIsRecording();
    if (const auto bpm = position->getBpm(); bpm.hasValue()) info.tempo = static_cast<float>(*bpm);
    if (const auto signature = position->getTimeSignature(); signature.hasValue()) {
        info.timeSigNumerator = signature->numerator;
        info.timeSigDenominator = signature->denominator;
    }
    if (const auto seconds = position->getTimeInSeconds(); seconds.hasValue())
        info.hostTimeSeconds = static_cast<float>(*seconds);
    return info;
}

void SonavireJucePlugin::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
    if (!isStarted() || renderBuffer_.frames() == 0) return;
    ScopedThreadRole role(ThreadRole::kAudio);
    ScopedDenormalsOff denormals;
    const bool offline = isNonRealtime();
    offline_.store(offline, std::memory_order_relaxed);
    owner_->engineSink()->setRealTime(!offline);
    RenderInfo info = renderInfoFromPlayHead();
    const int frames = buffer.getNumSamples();
    const int slice = renderBuffer_.frames();
    for (int start = 0; start < frames; start += slice) {
        const int n = std::min(slice, frames - start);
        renderSlice(buffer, midi, start, n, info);
        info.hostTimeSeconds += static_cast<float>(n / std::max(sampleRate_, 1.0));
    }
    if (offline) runOfflineTimerWork(frames);
}

void SonavireJucePlugin::renderSlice(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int start,
                                     int frames, const RenderInfo& info) noexcept {
    PianoPlugin& owner = *owner_;
    MidiInputSignal& input = *owner.midiInput();
    for (auto it = midi.findNextSamplePosition(start); it != midi.cend(); ++it) {
        const juce::MidiMessageMetadata event = *it;
        if (event.samplePosition >= start + frames) break;
        if (!isWholeMessage(event.data, event.numBytes)) continue;
        input.emitRawMessage(event.data, static_cast<size_t>(event.numBytes),
                             static_cast<unsigned>(event.samplePosition - start));
    }
    const int channels = std::min(buffer.getNumChannels(), kPluginMaxOutputChannels);
    SampleChunk view(static_cast<unsigned>(std::max(channels, 1)), static_cast<unsigned>(frames),
                     renderBuffer_.data());
    owner.engine()->render(view, info, 0);
    postLiveControllers();
    for (int c = 0; c < buffer.getNumChannels(); ++c) {
        if (c < channels)
            buffer.copyFrom(c, start, view.channel(c), frames);
        else
            buffer.clear(c, start, frames);
    }
}

void SonavireJucePlugin::postLiveControllers() noexcept {
    Aup& record = owner_->realTime();
    Mutex& pedals = record.levelMutex(2);
    // The message thread may hold the level: try, and post next time.
    if (!pedals.tryLock()) return;
    owner_->engine()->postLiveControllerChanges(record.pedalValues(), owner_->liveUserValues());
    pedals.unlock();
}

void SonavireJucePlugin::runOfflineTimerWork(int frames) noexcept {
    offlineSeconds_ += frames / std::max(sampleRate_, 1.0);
    if (offlineSeconds_ <= kOfflineTimerSeconds) return;
    if (!messageLock_->enter(kOfflineLockMilliseconds)) return;  // carried to the next block
    offlineSeconds_ = 0.0;
    runTimerWork();
    messageLock_->exit();
}

// ----- timer road -----

void SonavireJucePlugin::timerCallback() { runTimerWork(); }

void SonavireJucePlugin::handleMessage(const juce::Message& message) {
    (void)message;
    runTimerWork();
}

void SonavireJucePlugin::runTimerWork() {
    if (!onMessageThreadOrHoldingItsLock()) return;
    if (!isStarted() || timerWorkRunning_) return;
    // Under the message manager's lock the audio thread counts as the
    // message thread.
    const ScopedThreadRole role(ThreadRole::kMessage);

    timerWorkRunning_ = true;
    timerWorkRuns_.fetch_add(1, std::memory_order_relaxed);
    PianoPlugin& owner = *owner_;
    // Offline the audio thread runs this under the message manager's lock;
    // the editor side is fed on the message thread itself (what it missed
    // meanwhile is kept for it).
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    if (onMessageThread && editorSideDue_.exchange(false, std::memory_order_acq_rel)) startEditorSide();
    SonavireUIManager* ui = onMessageThread ? ui_.get() : nullptr;
    const bool offline = isOffline();
    static const std::vector<TimedMidiMsg> kNothingReceived;
    const std::vector<TimedMidiMsg>& received = ui != nullptr ? owner.blackboard()->take() : kNothingReceived;
    ParamSync& sync = *owner.paramSync();
    sync.sync();
    const ParamGroupMask& all = sync.allChanges();
    bool soundChanged = false;
    if (owner.usable()) {
        if (all.testGroup(group::kSound)) {
            soundChanged = true;
            ParamGroupMask rebuild;
            rebuild.setGroup(group::kSound);
            rebuild.intersectWith(all);
            rebuild.setGroup(group::kLiveControls, false);
            if (!rebuild.isEmpty()) {
                if (offline) {
                    // Offline the rebuild is applied here, between two blocks,
                    // so the same input always gives the same output; the
                    // update thread would apply it whenever the scheduler
                    // lets it.
                    VPiano& engine = *owner.engine();
                    engine.stopUpdateThread();
                    (void)owner.rebuildEngine(true);
                    engine.startUpdateThread();
                } else {
                    (void)owner.rebuildEngine(false);
                }
            }
        } else if (all.testGroup(group::kMappingSet) || all.testGroup(group::kUserParamList)) {
            owner.midiFilter()->syncWithPreset();
        }
    }
    if (!offline && owner.presets() != nullptr) {
        owner.presets()->refresh(false);
        (void)owner.mappings()->refresh(false);
    }
    // The engine's load figures change at every tick; no host parameter
    // shows them.
    if (all.testGroup(group::kAllButStatusFigures)) refreshHostParameters();
    if (all.testGroup(group::kUserParamList)) owner.hostParams()->refreshEntries();
    if (all.testGroup(group::kPresetInfo)) updateHostDisplay();
    pendingBroadcast_.uniteWith(sync.realTimeChanges());
    snapshotDue_ = snapshotDue_ || soundChanged;
    if (ui != nullptr) {
        ui->collectCpuLoad();
        if (pendingBroadcast_.testGroup(group::kAllButStatusFigures)) ui->broadcastParamChanges(pendingBroadcast_);
        pendingBroadcast_.clear();
        if (!received.empty()) ui->addLatestMidiEvents(received);
    }
    if (ui != nullptr && ui->isMidiLearnActive())
        owner.midiFilter()->clearQueuedActions();
    else
        owner.midiFilter()->runQueuedActions();
    if (ui != nullptr) {
        if (snapshotDue_) ui->undo().scheduleSnapshot(500);
        snapshotDue_ = false;
        if (undoResetDue_.exchange(false, std::memory_order_acq_rel)) ui->undo().scheduleReset(200);
        if (!offline) {
            ui->timerTick();
            reportHostAutomation();
        }
    }
    if (VPiano* engine = owner.engine()) (void)engine->deliverWarnings();
    timerWorkRunning_ = false;
}

void SonavireJucePlugin::reportHostAutomation() {
    if (automation_ == nullptr || gestureReporter_ == nullptr) return;
    if (automation_->pending()) automation_->report(*gestureReporter_);
}

// ----- the editor side's view of the processor -----

PresetsManager& SonavireJucePlugin::getPresetsManager() { return *owner_->presets(); }

PresetLibraryView& SonavireJucePlugin::getPresetLibraryView() { return *libraryView_; }

MidiMappingsManager& SonavireJucePlugin::getMidiMappingsManager() { return *owner_->mappings(); }

bool SonavireJucePlugin::playUIMidiMessage(const EngineEvent& event) {
    VPiano* engine = owner_->engine();
    return engine != nullptr && engine->postEvent(event);
}

float SonavireJucePlugin::performanceIndex() { return computePerformanceIndex(); }

std::unique_ptr<ResourceSource> SonavireJucePlugin::openResourceStore() {
    const PResources& store = PResources::get();
    if (!store.isValid()) return nullptr;
    return std::make_unique<StoreResourceSource>();
}

std::unique_ptr<UIHostAutomation> SonavireJucePlugin::createHostAutomation(UILink& parent) {
    auto automation = std::make_unique<HostAutomationManager>(parent);
    automation_ = automation.get();
    return automation;
}

std::unique_ptr<UIMappingSelection> SonavireJucePlugin::createMappingSelection(UILink& parent,
                                                                              const std::string& defaultName) {
    (void)owner_->mappings()->refresh(true);
    return std::make_unique<MidiMappingsSelection>(&parent, *owner_->mappings(), defaultName);
}

// ----- editor -----

namespace {
// How long a host thread waits for JUCE's own message loop to stand still
// while it makes the editor.
constexpr int kHeldLoopTimeoutMs = 2000;
}  // namespace

juce::AudioProcessorEditor* SonavireJucePlugin::createEditor() {
    // JUCE's VST3 wrapper on Linux makes the editor in the view's
    // constructor, on the host's thread, before the host's run loop makes
    // that thread JUCE's message thread: the thread that made the
    // processor is the host's message thread too. Until then JUCE's own
    // background thread runs the message loop, so the editor is made with
    // that loop held still.
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    const bool onHostThread = juce::Thread::getCurrentThreadId() == instantiatingThread_;
    std::optional<BoundedMessageLock> heldLoop;
    if (!onMessageThread && onHostThread && !heldLoop.emplace().enter(kHeldLoopTimeoutMs)) {
        warningNotice("the host asked for the editor while JUCE's message loop did not answer: no editor");
        return nullptr;
    }
    ensureStarted();
    if (!onMessageThread && !onHostThread) {
        warningNotice("Internal error -- it looks like your host application is showing up the %s GUI on the thread "
                      "that is not the one used to instanciate the plugin",
                      "Sonavire LUMO");
        return nullptr;
    }
    struct LoopRelease {
        std::optional<BoundedMessageLock>& lock;
        ~LoopRelease() {
            if (lock.has_value()) lock->exit();
        }
    } releaseLoop{heldLoop};
    const ScopedThreadRole role(ThreadRole::kMessage);
    if (editorSideDue_.exchange(false, std::memory_order_acq_rel)) startEditorSide();
    // An editor opened before any playback tells at once why it is silent.
    checkResourceDigest();
    if (ui_ != nullptr && ui_->canOpenEditor()) {
        SonavireJuceGUI* editor = ui_->createEditor();  // null while one is open
        if (editor == nullptr) return nullptr;
        PluginPresenter::instance().editorOpened(*editor);
        if (digestFailed_.load(std::memory_order_acquire))
            (void)ui_->postNotification({-1, 5, kDamagedStoreText, -1});
        return editor;
    }
    if (fallbackEditor_ != nullptr) {
        warningNotice("the editor is open already: a second one is refused");
        return nullptr;
    }
    const std::string reason = ui_ != nullptr ? std::string(kNoLayoutText) : owner_->startFailureText();
    auto* editor = new FallbackEditor(*this, juce::String::fromUTF8(reason.c_str()));
    fallbackEditor_ = editor;
    PluginPresenter::instance().editorOpened(*editor);
    return editor;
}

// ----- parameters -----

HostParams* SonavireJucePlugin::hostParams() noexcept {
    ensureStarted();
    return owner_->hostParams();
}

void SonavireJucePlugin::refreshHostParameters() {
    HostParams* params = owner_->hostParams();
    if (params == nullptr) return;
    for (HostParameter* parameter : hostParameters_) (void)parameter->refresh(*params);
}

// ----- programs and state -----

int SonavireJucePlugin::getNumPrograms() {
    ensureStarted();
    return hostPrograms_->getNumPrograms();
}

int SonavireJucePlugin::getCurrentProgram() {
    ensureStarted();
    return hostPrograms_->getCurrentProgram();
}

void SonavireJucePlugin::setCurrentProgram(int index) {
    const ScopedThreadRole role(ThreadRole::kMessage);
    ensureStarted();
    if (index < 0 || index >= kPluginProgramCount) return;
    hostPrograms_->setCurrentProgram(index);
    refreshHostParameters();
}

const juce::String SonavireJucePlugin::getProgramName(int index) {
    ensureStarted();
    return hostPrograms_->getProgramName(index);
}

void SonavireJucePlugin::changeProgramName(int index, const juce::String& name) {
    const ScopedThreadRole role(ThreadRole::kMessage);
    ensureStarted();
    (void)hostPrograms_->changeProgramName(index, name);
}

void SonavireJucePlugin::getStateInformation(juce::MemoryBlock& dest) {
    const ScopedThreadRole role(ThreadRole::kMessage);
    ensureStarted();
    if (!keptState_.empty()) {
        dest.replaceAll(keptState_.data(), keptState_.size());
        return;
    }
    hostPrograms_->getStateInformation(dest);
}

void SonavireJucePlugin::getCurrentProgramStateInformation(juce::MemoryBlock& dest) {
    const ScopedThreadRole role(ThreadRole::kMessage);
    ensureStarted();
    hostPrograms_->getCurrentProgramStateInformation(dest);
}

bool SonavireJucePlugin::restoreState(const void* data, int size, int program) {
    const ScopedThreadRole role(ThreadRole::kMessage);
    ensureStarted();
    if (data == nullptr || size <= 0) {
        warningNotice("The host gave a saved state that cannot be read (%d bytes).", size);
        return false;
    }
    if (!owner_->usable() && program < 0) {
        // Nothing to play it with: keep the host's chunk as it came, so
        // that saving the session again loses none of it.
        const auto* bytes = static_cast<const unsigned char*>(data);
        keptState_.assign(bytes, bytes + size);
        return true;
    }
    const bool read = program < 0 ? hostPrograms_->setStateInformation(data, size)
                                  : hostPrograms_->setCurrentProgramStateInformation(data, size);
    if (read) refreshHostParameters();
    return read;
}

void SonavireJucePlugin::setStateInformation(const void* data, int size) {
    // The undo history restarts from the restored state (by the timer, on
    // the message thread).
    if (restoreState(data, size, -1)) undoResetDue_.store(true, std::memory_order_release);
}

void SonavireJucePlugin::setCurrentProgramStateInformation(const void* data, int size) {
    ensureStarted();
    (void)restoreState(data, size, owner_->programs()->currentProgram());
}

}  // namespace qndl
