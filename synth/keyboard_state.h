// SPDX-License-Identifier: GPL-3.0-or-later
// Key records of the synthesis manager (`KeyRecord`, `ChannelSlot`): per
// key its voice list, its sixteen damper slots (one per MIDI channel) with
// the list of slots whose dampers are tracked, and its microphone delays.
// The manager's note-to-key lookup, damper update and sostenuto capture
// (synth/keyboard_state.cpp) work on them.
//
// Units: damper lift 0 (resting) .. 1 (lifted); release value 0..1.
// Threads: model-update; audio (no lock, no allocation)
// The configuration sizes the records with the engine locks held; the audio
// thread uses them.
#pragma once

#include "bas/random_stream.h"
#include "dsp/multi_tap_delay.h"
#include "synth/engine_limits.h"

#include <cstdint>

namespace qndl {

class GeneratorBase;

struct ChannelSlot {
    enum : std::uint8_t { kHeld = 1, kLinked = 2 };
    float lift = 0.0f;          // 1 lifted, 0 resting
    float releaseValue = 1.0f;  // note-off velocity after its curve
    std::uint8_t flags = 0;
    std::int32_t channel = 0;  // its own index
    std::int32_t next = -1;    // next slot of the active list, -1 at the end

    bool held() const noexcept { return (flags & kHeld) != 0; }
    bool linked() const noexcept { return (flags & kLinked) != 0; }
};

struct KeyRecord {
    GeneratorBase* voices = nullptr;  // newest first
    std::uint32_t voiceCount = 0;
    float lastVelocity = 0.0f;
    std::int32_t midiNote = 0;
    bool hasDamper = true;
    bool sostenutoHeld = false;
    ChannelSlot slots[engine_limits::kMidiChannels];
    std::int32_t activeHead = engine_limits::kRestingSlot;
    float muteOffset = 0.0f;
    MultiTapDelay directDelay;
    MultiTapDelay bodyDelay;
    // The key's note-start stream (detunes, phases), from noteStartSeed.
    RandomStream noteRandom;

    KeyRecord();
    // The lift of a slot at rest: 0 with a damper, 1 without.
    float restLift() const noexcept { return hasDamper ? 0.0f : 1.0f; }
    bool anyHeld() const noexcept;
    // Active list back to the resting slot alone, every slot released.
    void resetSlots() noexcept;
    // The frames a block written into the direct or body delay takes to
    // come out.
    std::uint32_t delayReach() const noexcept;
};

// What the block's passes over every key ask first, kept apart from the
// records (one small entry per key) so that a pass reads a few cache lines.
struct KeyPassState {
    // Frames the key's delays still have to give out after their last
    // input; a key whose delays have run dry is skipped.
    std::uint32_t delayTail = 0;
    // Its dampers may still move. A key found at rest sleeps (the block's
    // damper update passes it by) until a note links one of its slots, the
    // sostenuto catches it or the engine is configured or reset.
    bool awake = true;
    // The last damper update left the key as the next would leave it (no
    // damper on its way down, nothing to unlink) for the mute and sustain
    // it saw: while those stay and nothing touches the key, the update is
    // passed by. Whatever changes a slot or the voice list wakes the key.
    bool settled = false;
    float settledMute = 0.0f;
    float settledSustain = 0.0f;
    void wake() noexcept {
        awake = true;
        settled = false;
    }
    // A voice mixed into its delays this block: the tail is measured once
    // after the last voice (the taps move only when they are read).
    bool delaysFed = false;
};

// How the resonance bank's answer is heard through a key: the share of the
// bank's excitation the key's voices gave (smoothed over blocks) and the
// sends its string sound takes, so the answer follows the very paths of the
// note that drives it.
struct KeyAnswerRoute {
    float blockExcitation = 0.0f;  // this block's mean power into the bank
    float excitation = 0.0f;       // smoothed
    float bodySend = 0.0f;         // the voices' send into the body
    // Per board: the direct share (source groups) and the reflected share
    // (outside source groups the first board's, through the key's body delay).
    float direct[engine_limits::kSendWeights] = {};
    float reflected[engine_limits::kSendWeights] = {};
};

}  // namespace qndl
