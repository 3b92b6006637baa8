// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/event_queue.h"

#include "bas/math_utils.h"
#include "bas/notices.h"
#include "synth/engine_limits.h"
#include "synth/render_profile.h"
#include "synth/synth_manager.h"

#include <algorithm>

namespace qndl {

namespace {
inline constexpr const char* kAssertSource = "manager";
constexpr size_t kCapacity = engine_limits::kEventQueueCapacity;
// A uniform amount below 1/127 is added to every velocity.
constexpr float kVelocityDither = 0.007874016f;
// Note ons of the same note and velocity closer than this are one.
constexpr float kDuplicateSeconds = 0.01f;
}  // namespace

SynthEventQueue::SynthEventQueue() {
    incoming_.reserve(kCapacity);
    processing_.reserve(kCapacity);
}

bool SynthEventQueue::append(const EngineEvent& event) noexcept {
    ScopedLock lock(mutex_);
    if (incoming_.size() >= kCapacity) return false;
    incoming_.push_back({nextSequence_++, event});
    return true;
}

void SynthEventQueue::clear() noexcept {
    ScopedLock lock(mutex_);
    incoming_.clear();
    processing_.clear();
}

void SynthEventQueue::swapAndSort() noexcept {
    processing_.clear();
    ScopedLock lock(mutex_);
    incoming_.swap(processing_);
    std::sort(processing_.begin(), processing_.end(), [](const QueuedEngineEvent& a, const QueuedEngineEvent& b) {
        if (a.event.offset != b.event.offset) return a.event.offset > b.event.offset;
        return a.sequence > b.sequence;
    });
}

EngineEvent SynthEventQueue::popEarliest() noexcept {
    EngineEvent event = processing_.back().event;
    processing_.pop_back();
    return event;
}

bool SynthEventQueue::frontIsOrdered() const noexcept {
    const size_t n = processing_.size();
    if (n >= 2 && processing_[0].event.offset < processing_[1].event.offset) return false;
    if (n >= 3 && processing_[1].event.offset < processing_[2].event.offset) return false;
    return true;
}

bool SynthManager::postEvent(const EngineEvent& event) noexcept {
    if (queue_->append(event)) return true;
    ++droppedEvents_;
    return false;
}

void SynthManager::clearEventQueues() noexcept { queue_->clear(); }

void SynthManager::consumeEvents(std::int32_t limit) noexcept {
    // During the overload mute new notes are lost, but everything that
    // ends a sound or moves a pedal still applies, so nothing sticks.
    if (queue_->empty()) return;
    DetailTiming timing(renderProfile().eventDispatch);
    while (!queue_->empty()) {
        if (queue_->earliest().offset > limit) return;
        const size_t n = queue_->waiting();
        QNDL_SPEC_ASSERT(kAssertSource, 89, n < 2 || queue_->frontIsOrdered());
        QNDL_SPEC_ASSERT(kAssertSource, 91, n < 3 || queue_->frontIsOrdered());
        EngineEvent event = queue_->popEarliest();
        silentSamples_ = 0;
        event.offset = 0;
        if (overloadMute_ != 0 && event.type == kEngineEventNoteOn) continue;
        if (event.type != kEngineEventNoteOn) {
            dispatchEvent(event);
            continue;
        }
        const bool duplicate =
            lastNoteOn_.type == kEngineEventNoteOn && lastNoteOn_.note == event.note &&
            lastNoteOn_.value == event.value &&
            static_cast<float>(enginePosition_ - lastNoteOnPosition_) < kDuplicateSeconds * engineRate_;
        lastNoteOn_ = event;
        lastNoteOnPosition_ = enginePosition_;
        if (duplicate) continue;
        event.value += frand() * kVelocityDither;
        dispatchEvent(event);
    }
}

}  // namespace qndl
