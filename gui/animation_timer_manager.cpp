// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/animation_timer_manager.h"

#include "bas/notices.h"
#include "gui/animation_timer.h"
#include "gui/guard_word.h"

namespace qndl {
namespace {
// Drives all running animations from one periodic timer held by a counted shared instance.
// Starting an animation adds it to running_, and each timer callback ticks the listed objects in
// turn. The periodic timer runs only while that list has entries. retainInstance() must come
// before the first start, and all animations must have stopped before the last releaseInstance().
inline constexpr const char* kAssertSource = "plugin/animation_timer";
AnimationTimerManager* sharedInstance = nullptr;
}  // namespace

AnimationTimerManager::AnimationTimerManager(int intervalMs) : interval_(intervalMs) {}

AnimationTimerManager::~AnimationTimerManager() {
    checkGuardWord(kAlive, guard_);
    guard_ = kDead;
}

void AnimationTimerManager::retainInstance(int intervalMs) {
    // Only the call that creates the instance sets the period: retaining with 40 and then 20 keeps
    // 40.
    if (sharedInstance == nullptr) sharedInstance = new AnimationTimerManager(intervalMs);
    ++sharedInstance->references_;
}

void AnimationTimerManager::releaseInstance() {
    if (sharedInstance == nullptr || sharedInstance->references_ <= 0) QNDL_SPEC_ASSERT(kAssertSource, 54, 0);
    if (--sharedInstance->references_ > 0) return;
    // An object still listed here would later call requireInstance() to stop itself and find no
    // instance.
    if (!sharedInstance->running_.empty()) QNDL_SPEC_ASSERT(kAssertSource, 56, 0);
    delete sharedInstance;
    sharedInstance = nullptr;
}

AnimationTimerManager* AnimationTimerManager::getInstance() { return sharedInstance; }

AnimationTimerManager& AnimationTimerManager::requireInstance() {
    if (sharedInstance == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 40, 0);
    return *sharedInstance;
}

void AnimationTimerManager::runOneTick() {
    if (sharedInstance != nullptr) sharedInstance->timerCallback();
}

void AnimationTimerManager::add(AnimationTimer* timer) {
    // Only the step from an empty list to one entry starts the timer; later additions join the
    // running period.
    if (running_.empty()) startTimer(interval_);
    running_.push_back(timer);
}

void AnimationTimerManager::remove(AnimationTimer* timer) {
    // Swap with the last entry: the list never shifts.
    for (size_t i = 0; i < running_.size(); ++i) {
        if (running_[i] == timer) {
            // Order is not kept: removing A from A, B, C leaves C, B.
            running_[i] = running_.back();
            running_.pop_back();
        }
    }
    if (running_.empty()) stopTimer();
}

void AnimationTimerManager::timerCallback() {
    // The list may grow or shrink during a tick: read it afresh each time.
    for (size_t i = 0; i < running_.size(); ++i) running_[i]->animationTick();
}

}  // namespace qndl
