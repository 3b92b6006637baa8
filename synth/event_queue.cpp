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
// Note starts are held back only when this few events wait (more than
// two hands play at once): a flood plays at once rather than piling up.
constexpr size_t kMaxHeldBack = 32;
}  // namespace

SynthEventQueue::SynthEventQueue() {
    // The processing list takes the incoming list and what it still held.
    incoming_.reserve(2 * kCapacity);
    processing_.reserve(2 * kCapacity);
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

bool SynthEventQueue::swapAndSort(bool mayWait) noexcept {
    if (!mayWait && !mutex_.tryLock()) {
        // A producer holds the incoming list: it waits for the next block.
        // What was held back is overdue; it stays in time order.
        for (QueuedEngineEvent& left : processing_) left.event.offset = -1;
        return false;
    }
    if (mayWait) mutex_.lock();
    incoming_.swap(processing_);
    // What was held back is overdue: first, in its order.
    for (QueuedEngineEvent& left : incoming_) {
        if (processing_.size() >= processing_.capacity()) break;  // never grows (the backlog stays small)
        left.event.offset = -1;
        processing_.push_back(left);
    }
    incoming_.clear();
    mutex_.unlock();
    std::sort(processing_.begin(), processing_.end(), [](const QueuedEngineEvent& a, const QueuedEngineEvent& b) {
        if (a.event.offset != b.event.offset) return a.event.offset > b.event.offset;
        return a.sequence > b.sequence;
    });
    return true;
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

std::size_t SynthManager::eventsHeldBack() const noexcept { return queue_->waiting(); }

void SynthManager::consumeEvents(std::int32_t limit) noexcept {
    // During the overload mute new notes are lost, but everything that
    // ends a sound or moves a pedal still applies, so nothing sticks.
    if (queue_->empty()) return;
    DetailTiming timing(renderProfile().eventDispatch);
    const bool spread = queue_->waiting() <= kMaxHeldBack;
    while (!queue_->empty()) {
        if (queue_->earliest().offset > limit) return;
        // Live, a block starts a few notes at most; the rest wait for the
        // next internal block, in order with everything after them (a
        // chord spreads over a few milliseconds, as a pianist's hands do).
        if (spread && noteStartsLeft_ == 0 && overloadMute_ == 0 && queue_->earliest().type == kEngineEventNoteOn)
            return;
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
        event.value += velocityDither_.unit() * kVelocityDither;
        if (noteStartsLeft_ > 0) --noteStartsLeft_;
        dispatchEvent(event);
    }
}

}  // namespace qndl
