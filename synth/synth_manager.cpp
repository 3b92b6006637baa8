// SPDX-License-Identifier: GPL-3.0-or-later
// Construction of the synthesis manager and the dispatch of engine events.
#include "synth/synth_manager.h"

#include "bas/notices.h"
#include "model/piano_model.h"
#include "synth/engine_stages.h"
#include "synth/event_queue.h"
#include "synth/voice/generator_base.h"
#include "synth/synth_worker.h"
#include "synth/voice_allocator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qndl {

namespace {
// Sets up an idle engine, applies engine events to it and takes its voices down at the end. Each
// event goes through dispatchEvent, which stores a value in controllers_, starts a note through
// noteOn, or hands over to a helper that may also edit the key slots and the voices linked to the
// keys. Velocity, release and sustain values pass through a response curve first. An
// all-sounds-off event leaves stopPending_ set, and the next note or controller event completes
// that stop before it takes effect itself.
inline constexpr const char* kAssertSource = "manager";
// Point i stands for the input i / 127, so index 127 is full scale and index 128 serves only as
// the right-hand neighbour that the interpolation reads at x = 1.
constexpr int kCurvePoints = 129;
// Fade of AllSoundsOff: 0.1 s when its value is exactly 1, else 6 ms.
constexpr float kLongSoundsOffFade = 0.1f;
constexpr float kShortSoundsOffFade = 0.006f;
}  // namespace

// The pool is kept by reference here and in the worker, so it must outlive the manager. The worker
// object exists from now on, but no thread is started here.
SynthManager::SynthManager(NoteGeneratorPool& pool)
    : pool_(pool),
      queue_(std::make_unique<SynthEventQueue>()),
      worker_(std::make_unique<SynthWorker>(pool)),
      stages_(std::make_unique<EngineStages>()) {
    // Room for a full set of voices up front, so that filling the list up to that count does not
    // allocate on the audio thread.
    renderList_.reserve(engine_limits::kVoiceCount);
    mapping_.setDefault();
    controllers_.mute = 0.0f;
    controllers_.strikePoint = 1e30f;
    // The curves start as the identity: point 64 holds 64 / 127, about 0.504.
    for (auto& curve : curves_)
        for (int i = 0; i < kCurvePoints; ++i) curve[static_cast<size_t>(i)] = static_cast<float>(i) / 127.0f;
    configureBuffers(64, 2, 2);
    stopAllVoices();
    resetPedalState();
    QNDL_SPEC_ASSERT(kAssertSource, 622, isReadyForUpdate());
}

SynthManager::~SynthManager() {
    // The worker goes first, since its scan walks the pool's voices and could otherwise be
    // rendering one that is being retired.
    stopWorker();
    for (KeyRecord& key : keys_) {
        // Reads the list head afresh on each pass instead of following nextVoice from a voice that
        // was just retired. The loop ends because unlinkVoice takes the head out of the list.
        while (GeneratorBase* voice = key.voices) {
            unlinkVoice(key, voice);
            retireVoice(voice);
        }
    }
}

// Interpolates linearly between two neighbouring points. With the identity curve x = 0.5 scales to
// 63.5, so i = 63 and f = 0.5, and the result lies midway between 63 / 127 and 64 / 127, which is
// 0.5 again.
float SynthManager::applyResponseCurve(float x, int selector) const noexcept {
    QNDL_SPEC_ASSERT(kAssertSource, 1032, selector >= 0 && selector <= 2);
    const auto& curve = curves_[static_cast<size_t>(selector)];
    QNDL_SPEC_ASSERT(kAssertSource, 1038, curve.size() == kCurvePoints);
    // NaN counts as 0.
    const float scaled = (x > 0.0f ? std::min(x, 1.0f) : 0.0f) * 127.0f;
    // At x = 1 this gives i = 127 and f = 0; the cap keeps i + 1 within the 129 points.
    const int i = std::min(static_cast<int>(scaled), kCurvePoints - 2);
    const float f = scaled - static_cast<float>(i);
    float result = (1.0f - f) * curve[static_cast<size_t>(i)] + f * curve[static_cast<size_t>(i) + 1];
    // A release value stays at or above about 1 / 127, even where its curve gives 0.
    if (selector == 1) result = std::max(result, 0.007874016f);
    return result;
}

void SynthManager::dispatchEvent(EngineEvent event) noexcept {
    const bool controlOrNote = event.type >= kEngineEventNoteOn && event.type <= kEngineEventStrikePoint;
    // The fade of an earlier all sounds off may still be running. The old voices must stop and the
    // fade must return to 1 before the switch, or a new note would sound under a fade towards 0.
    if (stopPending_ && controlOrNote) {
        stopAllVoices();
        updateFade_.setValue(1.0f);
        stopPending_ = false;
    }
    if (event.type < 0 || event.type > kEngineEventResetControllers) {
        std::fputs("evt: \n", stderr);
        QNDL_SPEC_ASSERT(kAssertSource, 1338, event.type <= kEngineEventResetControllers);
    }
    ControllerState& c = controllers_;
    switch (event.type) {
    case kEngineEventNoteOn: {
        const int key = noteToKey(event.note);
        // A note that has no key, or that comes before a model is set, is dropped.
        if (key < 0 || model_ == nullptr) return;
        // The event may carry a model that was replaced since it was
        // posted; the note always plays the model in force.
        const PianoModel* model = model_;
        const NoteModel& note = model->notes[static_cast<size_t>(key)];
        const float velocity = applyResponseCurve(event.value, 0);
        const float strikePoint =
            model->shared.strikePointRandomRange.draw(random_, c.strikePoint * note.strikePointFine);
        noteOn(key, event.channel, velocity, strikePoint, model);
        return;
    }
    case kEngineEventNoteOff:
        handleNoteOff(event);
        return;
    case kEngineEventSustain:
        // The curved value in force is saved before the new one replaces it.
        c.sustainPrevious = c.sustain;
        c.sustain = applyResponseCurve(event.value, 2);
        c.sustainRaw = event.value;
        return;
    case kEngineEventSoft:
        c.soft = event.value;
        return;
    case kEngineEventSostenuto:
        handleSostenuto(event.value);
        return;
    case kEngineEventHarmonic:
        c.harmonicPrevious = c.harmonic;
        c.harmonic = event.value;
        c.harmonicRaw = event.value;
        return;
    case kEngineEventPitchBend:
        handlePitchBend(event.channel, event.value);
        return;
    case kEngineEventWahPedal:
        c.wahPedal = event.value;
        return;
    case kEngineEventMute:
        c.mute = event.value;
        return;
    case kEngineEventStrikePoint:
        c.strikePoint = event.value;
        return;
    case kEngineEventAllNotesOff:
        releaseAllNotes();
        return;
    case kEngineEventAllSoundsOff:
        handleAllSoundsOff(event.value);
        return;
    case kEngineEventResetControllers:
        resetControllers();
        return;
    default:
        return;
    }
}

void SynthManager::handleNoteOff(const EngineEvent& event) noexcept {
    // A release of exactly 0 counts as 0.5 before the curve, so it gets a middle value and not the
    // floor of curve 1.
    const float release = applyResponseCurve(event.value == 0.0f ? 0.5f : event.value, 1);
    const int k = noteToKey(event.note);
    if (k < 0) return;
    QNDL_SPEC_ASSERT(kAssertSource, 152, event.channel >= 0 && event.channel < engine_limits::kMidiChannels);
    KeyRecord& key = keys_[static_cast<size_t>(k)];
    ChannelSlot& slot = key.slots[event.channel];
    slot.flags = static_cast<std::uint8_t>(slot.flags & ~ChannelSlot::kHeld);
    slot.releaseValue = release;
    keyPasses_[static_cast<size_t>(k)].settled = false;
    // The list can hold voices of several channels; the first match from the head gets the
    // note-off and the search ends there.
    for (GeneratorBase* v = key.voices; v != nullptr; v = v->nextVoice) {
        if (v->channel() == event.channel) {
            v->noteOff(release);
            break;
        }
    }
}

// Acts on the keys only when the value crosses 0.5: going from 0.6 to 0.9 changes no key. The
// press captures the keys held at that moment, so a key struck later is not caught until the next
// press, and the release frees them all.
void SynthManager::handleSostenuto(float value) noexcept {
    const bool wasDown = controllers_.sostenuto > 0.5f;
    const bool isDown = value > 0.5f;
    if (wasDown != isDown) {
        for (size_t k = 0; k < keys_.size(); ++k) {
            KeyRecord& key = keys_[k];
            key.sostenutoHeld = isDown && key.anyHeld();
            keyPasses_[k].settled = false;
            if (key.sostenutoHeld) wakeKey(k);
        }
    }
    controllers_.sostenuto = value;
}

// Works on the slots alone: the voices receive no noteOff here, and the pedals keep their values.
void SynthManager::releaseAllNotes() noexcept {
    for (KeyPassState& pass : keyPasses_) pass.settled = false;
    for (KeyRecord& key : keys_) {
        for (ChannelSlot& slot : key.slots) {
            slot.flags = static_cast<std::uint8_t>(slot.flags & ~ChannelSlot::kHeld);
            slot.releaseValue = 1.0f;
        }
    }
}

// Sustain, mute and strike point keep their values; the other controllers return to 0. The voices
// stay linked while they fade.
void SynthManager::handleAllSoundsOff(float value) noexcept {
    releaseAllNotes();
    for (KeyRecord& key : keys_)
        for (GeneratorBase* v = key.voices; v != nullptr; v = v->nextVoice) v->beginFinalDecay();
    ControllerState& c = controllers_;
    c.sostenuto = c.soft = 0.0f;
    c.harmonic = c.harmonicPrevious = c.harmonicRaw = 0.0f;
    c.pitchBend.fill(0.0f);
    c.globalPitchBend = 0.0f;
    c.wahPedal = 0.0f;
    stopPending_ = true;
    const float seconds = value == 1.0f ? kLongSoundsOffFade : kShortSoundsOffFade;
    // The length is in engine samples, rounded up: at 100000 Hz the short fade takes 600 and the
    // long one 10000.
    updateFade_.setTargetExponential(0.0f, static_cast<std::uint32_t>(std::ceil(engineRate_ * seconds)));
    // The notes after it draw as from rest (the fading voices draw no more).
    restartRandomStreams();
}

// Channel -1 addresses every channel. The global bend takes the latest value whichever channel
// sent it, and voices already sounding are retuned at once.
void SynthManager::handlePitchBend(int channel, float value) noexcept {
    ControllerState& c = controllers_;
    if (channel == -1) {
        c.pitchBend.fill(value);
    } else {
        QNDL_SPEC_ASSERT(kAssertSource, 1312, channel >= 0 && channel < engine_limits::kMidiChannels);
        c.pitchBend[static_cast<size_t>(channel)] = value;
    }
    c.globalPitchBend = value;
    for (KeyRecord& key : keys_)
        for (GeneratorBase* v = key.voices; v != nullptr; v = v->nextVoice)
            if (channel == -1 || v->channel() == channel) v->setPitchCents(value);
}

void SynthManager::resetControllers() noexcept {
    resetPedalState();
    controllers_.pitchBend.fill(0.0f);
    controllers_.globalPitchBend = 0.0f;
}

// Mute, strike point and pitch bend are left alone; resetControllers clears the bends in addition.
void SynthManager::resetPedalState() noexcept {
    ControllerState& c = controllers_;
    c.sustain = c.sustainPrevious = c.sustainRaw = 0.0f;
    c.harmonic = c.harmonicPrevious = c.harmonicRaw = 0.0f;
    c.soft = c.sostenuto = c.wahPedal = 0.0f;
}

}  // namespace qndl
