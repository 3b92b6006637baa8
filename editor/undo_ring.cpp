// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/undo_ring.h"

#include "bas/notices.h"
#include "editor/preset_compare.h"
#include "params/sync/all_user_params_record.h"

namespace qndl {

// Keeps edit states in a ring addressed by counters modulo its size, so undo and redo move
// current_ and copy a stored state back into the watched record. Delayed requests run down in
// tick() and, like immediate ones, end in takeSnapshot().
inline constexpr const char* kAssertSource = "undo_manager";

UndoManager::UndoManager(Aup& watched) : ring_(kSlotCount), watched_(watched) {}

const UndoSnapshot& UndoManager::snapshot(std::uint32_t k) const {
    QNDL_SPEC_ASSERT(kAssertSource, 20, first_ <= k && k < end_);
    return ring_[k % kSlotCount];
}

void UndoManager::clearHistory() {
    first_ = end_ = current_ = 0;
    resetCountdown_ = 0;
}

void UndoManager::takeSnapshot() {
    // Cleared before the early returns, so a rejected or unchanged state also ends the countdown;
    // left negative, it would fire again on every tick.
    snapshotCountdown_ = 0;
    AupLock lock(watched_, aup_level::kAll);
    const UserValues& values = watched_.userValues();
    const PresetInfo& info = watched_.presetInfo();
    // Inconsistent values are never stored: stepping back to them would
    // hand them to the engine again.
    if (UserValues::validate(values) != 0) {
        UserValues::check(values, "undo_manager");
        return;
    }
    std::uint32_t next = 0;
    if (first_ != end_) {
        ParamGroupMask differences;
        const UndoSnapshot& shown = slot(current_);
        // After an undo the record equals the current slot, so returning here keeps the redo
        // states.
        if (comparePresetParts(groupSelection(group::kAll), values, info, shown.values, shown.info, differences))
            return;
        next = current_ + 1;
    } else {
        first_ = 0;
    }
    current_ = next;
    // Drops the redo states: storing after stepping back from 5 to 3 gives current_ 4 and end_ 5.
    end_ = current_ + 1;
    // The 101st state has counter 100 and end_ 101, so first_ becomes 1 and slot 0 is overwritten.
    if (end_ - first_ > kSlotCount) first_ = end_ - kSlotCount;
    UndoSnapshot& target = slot(current_);
    target.values = values;
    target.info = info;
}

void UndoManager::scheduleSnapshot(std::int32_t delayMs) {
    snapshotCountdown_ = delayMs;
    if (delayMs == 0) takeSnapshot();
}

void UndoManager::scheduleReset(std::int32_t delayMs) {
    if (delayMs != 0) {
        resetCountdown_ = delayMs;
        return;
    }
    clearHistory();
    takeSnapshot();
}

void UndoManager::tick(std::int32_t elapsedMs) {
    if (resetCountdown_ != 0) {
        resetCountdown_ -= elapsedMs;
        if (resetCountdown_ <= 0) {
            // Also zeroes the reset countdown; the snapshot that follows cancels any pending one.
            clearHistory();
            takeSnapshot();
        }
    }
    if (snapshotCountdown_ != 0) {
        snapshotCountdown_ -= elapsedMs;
        if (snapshotCountdown_ <= 0) takeSnapshot();
    }
}

bool UndoManager::step(int direction) {
    if (direction == -1) {
        if (!canUndo()) return false;
    } else if (direction == 1) {
        if (!canRedo()) return false;
    } else {
        return false;
    }
    // For -1 the cast gives 2^32 - 1, and unsigned wrap-around turns 5 into 4.
    current_ += static_cast<std::uint32_t>(direction);
    AupLock lock(watched_, aup_level::kAll);
    const UndoSnapshot& shown = slot(current_);
    watched_.userValues() = shown.values;
    watched_.presetInfo() = shown.info;
    UserValues::check(watched_.userValues(), "undo_manager:86");
    return true;
}

}  // namespace qndl
