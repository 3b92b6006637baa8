// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/processor.h"

#include "bas/cpu_info.h"
#include "bas/environment_init.h"
#include "bas/notices.h"
#include "bas/scoped_denormals_off.h"
#include "bas/thread_role.h"
#include "formats/store/resource_store.h"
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
#include "plugin/host_params.h"
#include "plugin/plugin_identity.h"
#include "presets/presets_manager.h"
#include "resource_store_digest.h"

#include <algorithm>
#include <cstring>

namespace qndl {

namespace {

// The render buffer's slice: the prepared block size within these bounds.
constexpr int kMinSliceFrames = 64;
constexpr int kMaxSliceFrames = 4096;
// How long the offline timer work waits for the message manager's lock.
constexpr int kOfflineLockMilliseconds = 20;

// Whether the bytes form one whole message the decoder may read.
bool isWholeMessage(const uint8_t* bytes, int size) noexcept {
    if (size <= 0) return false;
    const int length = midiMessageLength(bytes[0]);
    if (length > 0) return size >= length;
    // System exclusive, whole from its start to its end byte.
    return bytes[0] == 0xF0 && size >= 2 && bytes[size - 1] == 0xF7;
}

bool onMessageThreadOrHoldingItsLock() {
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->currentThreadHasLockedMessageManager();
}

}  // namespace

ProcessorOptions::ProcessorOptions() { std::copy(std::begin(kExpectedResourceDigest), std::end(kExpectedResourceDigest), expectedDigest.begin()); }

std::unique_ptr<juce::AudioProcessor> createLumoProcessor() {
    static std::atomic<int> refusals{0};
    environmentInit();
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
    (void)PResources::acquire();
    owner_ = std::make_unique<PianoPlugin>();
    for (std::unique_ptr<HostParameter>& parameter : makeHostParameters(*this)) {
        hostParameters_.push_back(parameter.get());
        addParameter(parameter.release());
    }
    startTimer(kTimerMilliseconds);
}

SonavireJucePlugin::~SonavireJucePlugin() {
    stopTimer();
    owner_->tearDown();
    owner_.reset();
    messageLock_.reset();
    PResources::release();
    if (guard_ != kGuardWord) fatalError("corrupted %08x:%08x!!\n", kGuardWord, guard_);
    guard_ = kDeadGuardWord;
}

// ----- identity -----

const juce::String SonavireJucePlugin::getName() const { return pluginDisplayName(); }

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
    const juce::ScopedLock lock(startLock_);
    if (isStarted()) return;
    const bool usable = owner_->setUp();
    if (usable) {
        ParamSync& sync = *owner_->paramSync();
        (void)sync;  // the editor-side copy is attached by the UI manager
        owner_->midiFilter()->syncWithPreset();
    }
    started_.store(true, std::memory_order_release);
}

void SonavireJucePlugin::checkResourceDigest() {
    if (digestChecked()) return;
    const PResources& store = PResources::get();
    if (owner_->usable() && !store.digestMatches(options_.expectedDigest.data())) {
        owner_->engine()->disable();
        warningNotice("Sonavire LUMO cannot play: its resource file presources.dat is damaged or of another "
                      "version. Reinstall the plug-in.");
    }
    digestChecked_.store(true, std::memory_order_release);
}

// ----- audio road -----

void SonavireJucePlugin::prepareToPlay(double sampleRate, int samplesPerBlock) {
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
    (void)owner.rebuildEngine(true);
    engine.startUpdateThread();
    engine.reset();
    checkResourceDigest();
}

void SonavireJucePlugin::releaseResources() { offline_.store(false, std::memory_order_relaxed); }

void SonavireJucePlugin::reset() {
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
    timerWorkRunning_ = true;
    timerWorkRuns_.fetch_add(1, std::memory_order_relaxed);
    PianoPlugin& owner = *owner_;
    ParamSync& sync = *owner.paramSync();
    sync.sync();
    const ParamGroupMask& all = sync.allChanges();
    if (owner.usable()) {
        if (all.testGroup(group::kSound)) {
            ParamGroupMask rebuild;
            rebuild.setGroup(group::kSound);
            rebuild.intersectWith(all);
            rebuild.setGroup(group::kLiveControls, false);
            if (!rebuild.isEmpty()) (void)owner.rebuildEngine(false);
        } else if (all.testGroup(group::kMappingSet) || all.testGroup(group::kUserParamList)) {
            owner.midiFilter()->syncWithPreset();
        }
    }
    if (!isOffline() && owner.presets() != nullptr) {
        owner.presets()->refresh(false);
        (void)owner.mappings()->refresh(false);
    }
    if (!all.isEmpty()) refreshHostParameters();
    if (all.testGroup(group::kUserParamList)) owner.hostParams()->refreshEntries();
    if (all.testGroup(group::kPresetInfo)) updateHostDisplay();
    owner.midiFilter()->runQueuedActions();
    if (VPiano* engine = owner.engine()) (void)engine->deliverWarnings();
    timerWorkRunning_ = false;
}

// ----- editor -----

juce::AudioProcessorEditor* SonavireJucePlugin::createEditor() {
    ensureStarted();
    return nullptr;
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
    return kPluginProgramCount;
}

int SonavireJucePlugin::getCurrentProgram() {
    ensureStarted();
    return owner_->programs()->currentProgram();
}

void SonavireJucePlugin::setCurrentProgram(int index) {
    ensureStarted();
    if (owner_->programs()->changeProgram(index)) refreshHostParameters();
}

const juce::String SonavireJucePlugin::getProgramName(int index) {
    ensureStarted();
    if (index < 0) return {};
    return juce::String::fromUTF8(owner_->programs()->getProgramName(static_cast<unsigned>(index)).c_str());
}

void SonavireJucePlugin::changeProgramName(int index, const juce::String& name) {
    ensureStarted();
    if (index < 0) return;
    const juce::String current = getProgramName(index);
    // Hosts that show 24 characters send back the cut name: keep the whole.
    if (current.length() > 24 && current.substring(0, 24).trimEnd() == name) return;
    (void)owner_->programs()->setProgramName(static_cast<unsigned>(index), name.toStdString());
}

void SonavireJucePlugin::getStateInformation(juce::MemoryBlock& dest) {
    ensureStarted();
    std::vector<unsigned char> bytes;
    ProgramsSet& programs = *owner_->programs();
    programs.storeCurrentState(programs.currentProgram());
    if (programs.getState(-1, bytes) == 0 && !bytes.empty()) dest.replaceAll(bytes.data(), bytes.size());
}

void SonavireJucePlugin::getCurrentProgramStateInformation(juce::MemoryBlock& dest) {
    ensureStarted();
    std::vector<unsigned char> bytes;
    ProgramsSet& programs = *owner_->programs();
    programs.storeCurrentState(programs.currentProgram());
    if (programs.getState(programs.currentProgram(), bytes) == 0 && !bytes.empty())
        dest.replaceAll(bytes.data(), bytes.size());
}

std::vector<unsigned char> SonavireJucePlugin::bytesOf(const void* data, int size) {
    if (data == nullptr || size <= 0) return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

bool SonavireJucePlugin::restoreState(const void* data, int size, int program) {
    ensureStarted();
    ProgramsSet& programs = *owner_->programs();
    const std::vector<unsigned char> bytes = bytesOf(data, size);
    if (bytes.empty() || programs.setState(program, bytes) != 0) {
        warningNotice("Sonavire LUMO could not restore the host's saved state (%s); nothing was changed.",
                      bytes.empty() ? "it is empty" : programs.lastError().c_str());
        return false;
    }
    refreshHostParameters();
    return true;
}

void SonavireJucePlugin::setStateInformation(const void* data, int size) { (void)restoreState(data, size, -1); }

void SonavireJucePlugin::setCurrentProgramStateInformation(const void* data, int size) {
    ensureStarted();
    (void)restoreState(data, size, owner_->programs()->currentProgram());
}

}  // namespace qndl
