// SPDX-License-Identifier: GPL-3.0-or-later
// Keys of the synthesis manager: the note-to-key lookup, the channel slots
// and the per-block damper update.
#include "synth/keyboard_state.h"

#include "bas/math_utils.h"
#include "bas/notices.h"
#include "synth/voice/generator_base.h"
#include "synth/engine_stages.h"
#include "synth/render_profile.h"
#include "synth/synth_manager.h"

#include <algorithm>
#include <cmath>

namespace qndl {

namespace {
// Finds the key for a MIDI note and moves the dampers of the awake keys. linkSlot puts a channel's
// slot at the head of the key's active list, marks it held and wakes the key. advanceTime then
// runs updateKeyDampers, which moves each linked slot's lift, unlinks slots that are done and
// passes the levels to the harp bank and the voices. A voice's channel slot has to be linked
// before an update reaches that voice.
inline constexpr const char* kAssertSource = "manager";
constexpr int kChannels = engine_limits::kMidiChannels;
}  // namespace

KeyRecord::KeyRecord() { resetSlots(); }

bool KeyRecord::anyHeld() const noexcept {
    // Only a linked slot is held (linkSlot holds and links, the damper
    // update unlinks released slots only): the active list has them all.
    int steps = 0;
    for (int s = activeHead; s >= 0 && s < kChannels && steps < kChannels; s = slots[s].next, ++steps)
        if (slots[s].held()) return true;
    return false;
}

void KeyRecord::resetSlots() noexcept {
    activeHead = engine_limits::kRestingSlot;
    for (int i = 0; i < kChannels; ++i) {
        ChannelSlot& slot = slots[i];
        slot.flags = i == engine_limits::kRestingSlot ? ChannelSlot::kLinked : 0;
        slot.releaseValue = 1.0f;
        slot.lift = restLift();
        slot.channel = i;
        slot.next = -1;
    }
    sostenutoHeld = false;
}

std::uint32_t KeyRecord::delayReach() const noexcept {
    const float longest = std::max(directDelay.longestDelay(), bodyDelay.longestDelay());
    // The ceiling without a library call: delays lie in 0 .. 100000, where
    // the whole part converts exactly.
    auto whole = static_cast<std::uint32_t>(longest);
    if (static_cast<float>(whole) < longest) ++whole;
    // The last frame of a block still has the longest delay ahead of it, hence the extra block:
    // 480.25 frames and a block of 64 give 481 + 64 = 545.
    return whole + static_cast<std::uint32_t>(directDelay.blockSize());
}

int SynthManager::noteToKey(int note) const noexcept {
    // A model without keys plays nothing.
    if (keys_.empty() || mapping_.keyMap.empty()) return -1;
    const int period = static_cast<int>(mapping_.keyMap.size());
    // Floor division keeps notes below the middle note in range: with middle note 60 and a map of
    // 12, note 59 gives quotient -1 and remainder 11, not 0 and -1.
    const FloorDivision d = floorDivide(note - mapping_.middleNote, period);
    QNDL_SPEC_ASSERT(kAssertSource, 1056, d.remainder < period);
    const int degree = mapping_.keyMap[static_cast<size_t>(d.remainder)];
    if (degree == -1) return -1;
    const long key = static_cast<long>(d.quotient) * mapping_.formalOctaveDegree + degree + keyOffset_;
    if (key < 0 || key >= static_cast<long>(keys_.size())) return -1;
    // A lowest note of -1 leaves the range open below.
    const auto midi = static_cast<unsigned>(keys_[static_cast<size_t>(key)].midiNote);
    // As unsigned, a highest note of -1 becomes the largest value and leaves the range open above.
    if (midi < static_cast<unsigned>(std::max(lowestNote_, 0)) || midi > static_cast<unsigned>(highestNote_)) return -1;
    return static_cast<int>(key);
}

// A slot already in the list is moved, so no channel appears twice. The key must be an element of
// keys_, since its index comes from the pointer difference. With the list 3, 0 and channel 0
// struck again, slot 3 takes over 0's next and 0 points to 3, giving 0, 3.
void SynthManager::linkSlot(KeyRecord& key, int channel) noexcept {
    QNDL_SPEC_ASSERT(kAssertSource, 132, channel >= 0 && channel < kChannels);
    ChannelSlot& slot = key.slots[channel];
    wakeKey(static_cast<size_t>(&key - keys_.data()));
    if (slot.linked()) {
        if (key.activeHead != channel) {
            int previous = key.activeHead;
            int steps = 0;
            while (key.slots[previous].next != channel) {
                previous = key.slots[previous].next;
                QNDL_SPEC_ASSERT(kAssertSource, 141, previous >= 0 && previous < kChannels && ++steps <= kChannels);
            }
            key.slots[previous].next = slot.next;
            slot.next = key.activeHead;
            key.activeHead = channel;
        }
    } else {
        QNDL_SPEC_ASSERT(kAssertSource, 134, slot.next == -1);
        slot.next = key.activeHead;
        slot.flags = static_cast<std::uint8_t>(slot.flags | ChannelSlot::kLinked);
        key.activeHead = channel;
    }
    slot.flags = static_cast<std::uint8_t>(slot.flags | ChannelSlot::kHeld);
}

void SynthManager::checkKeyLists(const KeyRecord& key) const noexcept {
    std::uint32_t length = 0;
    for (const GeneratorBase* v = key.voices; v != nullptr; v = v->nextVoice) ++length;
    QNDL_SPEC_ASSERT(kAssertSource, 219, length == key.voiceCount);
    bool seen[kChannels] = {};
    int steps = 0;
    for (int s = key.activeHead; s != -1; s = key.slots[s].next) {
        QNDL_SPEC_ASSERT(kAssertSource, 222, s >= 0 && s < kChannels && !seen[s] && ++steps <= kChannels);
        seen[s] = true;
    }
    for (const GeneratorBase* v = key.voices; v != nullptr; v = v->nextVoice)
        QNDL_SPEC_ASSERT(kAssertSource, 225, seen[v->channel()]);
}

inline float SynthManager::keyMute(const KeyRecord& key) const noexcept {
    const float m = std::clamp(controllers_.mute + key.muteOffset, 0.0f, 1.0f) * muteScale_;
    return m < 0.01f ? 0.0f : m;
}

void SynthManager::advanceTime(float seconds) noexcept {
    QNDL_ASSERT(keyPasses_.size() == keys_.size());
    DetailTiming timing(renderProfile().keyDampers);
    // The awake keys, in the order of a walk over every key; a key that
    // falls asleep leaves the set until something wakes it.
    awakeKeys_.forEach([&](size_t k) {
        // A settled key with voices (not one at rest, which the update puts
        // to sleep) under the mute and sustain it saw: the update would
        // return at once.
        const KeyPassState& pass = keyPasses_[k];
        if (pass.settled && controllers_.sustain == pass.settledSustain) {
            const KeyRecord& key = keys_[k];
            if (key.voices != nullptr && keyMute(key) == pass.settledMute) return;
        }
        updateKeyDampers(static_cast<int>(k), seconds);
        if (!keyPasses_[k].awake) awakeKeys_.erase(k);
    });
}

// The mute m caps the lift of held and falling slots at 1 - m. The sustain pedal plays no part
// here: a released slot goes on falling under it, and only the level given to the voices is
// raised.
void SynthManager::updateSlotDamper(KeyRecord& key, float dt, float m, ChannelSlot& slot) noexcept {
    if (!key.hasDamper) {
        slot.lift = 1.0f;
        return;
    }
    if (slot.held() || key.sostenutoHeld) {
        slot.lift = std::min(1.0f, 1.0f - m);
        return;
    }
    // The divisor is negative for release values in 0 .. 1, so the lift falls: 0.5 gives -1.505, a
    // full drop in about 1.5 s.
    if (dt != 0.0f && slot.lift != 0.0f) {
        // A release value of 1 drops the damper in 0.01 s, one near 0 in 3 s.
        slot.lift += dt / ((1.0f - slot.releaseValue) * -2.99f - 0.01f);
        slot.lift = std::max(slot.lift, 0.0f);
    }
    slot.lift = std::min(slot.lift, 1.0f - m);
}

void SynthManager::updateKeyDampers(int k, float dt) noexcept {
    QNDL_SPEC_ASSERT(kAssertSource, 861, k >= 0 && static_cast<size_t>(k) < keys_.size());
    KeyRecord& key = keys_[static_cast<size_t>(k)];
    // A key at rest (no voice, its resting slot alone, released, its lift
    // at rest: the damper down, or up for good on a key without one) stays
    // at rest: what follows would leave it as it is, so it sleeps until
    // something wakes it.
    if (key.voices == nullptr && !key.sostenutoHeld && key.activeHead >= 0) {
        const ChannelSlot& head = key.slots[key.activeHead];
        if (head.next == -1 && !head.held() && head.lift == key.restLift()) {
            stages_->harpBank.setNoteDamper(k, head.lift);
            keyPasses_[static_cast<size_t>(k)].awake = false;
            return;
        }
    }
    const float m = keyMute(key);
    KeyPassState& pass = keyPasses_[static_cast<size_t>(k)];
    if (pass.settled && m == pass.settledMute && controllers_.sustain == pass.settledSustain) return;
    bool settled = true;

    const float rest = key.restLift();
    float maxLift = 0.0f;
    int previous = -1;
    int steps = 0;
    for (int s = key.activeHead; s != -1;) {
        QNDL_SPEC_ASSERT(kAssertSource, 164, s >= 0 && s < kChannels && ++steps <= kChannels);
        ChannelSlot& slot = key.slots[s];
        updateSlotDamper(key, dt, m, slot);
        // A damper still on its way down moves again in the next update.
        if (key.hasDamper && !slot.held() && !key.sostenutoHeld && slot.lift != 0.0f) settled = false;
        maxLift = std::max(maxLift, slot.lift);
        const int next = slot.next;
        const ChannelSlot& head = key.slots[key.activeHead];
        bool removable = s != key.activeHead && !slot.held() && slot.lift == rest && head.lift == rest && !head.held();
        if (removable) {
            for (const GeneratorBase* v = key.voices; v != nullptr; v = v->nextVoice)
                if (v->channel() == s) removable = false;
        }
        if (removable) {
            settled = false;
            key.slots[previous].next = next;
            slot.next = -1;
            slot.flags = static_cast<std::uint8_t>(slot.flags & ~ChannelSlot::kLinked);
        } else {
            previous = s;
        }
        s = next;
    }
    stages_->harpBank.setNoteDamper(k, maxLift);
    const bool sustainDown = controllers_.sustain > 0.5f;

    bool firstSeen[kChannels] = {};
    bool firstEngaged[kChannels] = {};
    for (GeneratorBase* v = key.voices; v != nullptr; v = v->nextVoice) {
        const int c = v->channel();
        QNDL_SPEC_ASSERT(kAssertSource, 883, c >= 0 && c < kChannels);
        const ChannelSlot& slot = key.slots[c];
        QNDL_SPEC_ASSERT(kAssertSource, 884, slot.linked());
        if (!firstSeen[c]) {
            firstSeen[c] = true;
            float level;
            if (onOffSustain_)
                level = sustainDown ? 1.0f : slot.lift;
            else
                level = std::min(1.0f, std::max(slot.lift, controllers_.sustain));
            const bool engaged = level < 0.999f;
            firstEngaged[c] = engaged;
            v->setDamper(engaged, slot.held(), level);
        } else if (firstEngaged[c] && !v->isInFinalDecay()) {
            v->beginFinalDecay();
        }
    }
    pass.settled = settled;
    pass.settledMute = m;
    pass.settledSustain = controllers_.sustain;
}

}  // namespace qndl
