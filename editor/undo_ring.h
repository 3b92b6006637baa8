// SPDX-License-Identifier: GPL-3.0-or-later
// The undo ring (`UndoManager`): the last 100 states of the edited preset
// (the editor-side Aup's user values and preset information), stepped back
// and forward by undo and redo.
//
// Counters grow without wrapping back; the slot of counter k is k % 100.
// first <= current < end while the history is not empty, end - first <=
// 100. Delays are in milliseconds and run down by tick(): a run of changes
// ends in one snapshot when the last request's delay has passed, and a
// state equal to the current one is not stored.
//
// Threads: message
// The ring's counters take no lock; the watched record is read and written
// with all four of its level locks held.
//
// Failures: a counter outside [first, end) given to snapshot() is a broken
// invariant. A state whose user values fail UserValues::validate is not
// stored (the check warns); a restored state that fails it is reported and
// stays restored.
//
//     UndoManager undo(editorAup);
//     undo.scheduleReset(0);          // the first state
//     undo.scheduleSnapshot(500); undo.tick(10); ...; undo.step(-1);
#pragma once

#include "params/records/preset_info.h"
#include "params/records/user_values.h"

#include <cstdint>
#include <vector>

namespace qndl {

class Aup;

struct UndoSnapshot {
    UserValues values;
    PresetInfo info;
};

class UndoManager {
public:
    static constexpr std::uint32_t kSlotCount = 100;

    explicit UndoManager(Aup& watched);
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    const UndoSnapshot& snapshot(std::uint32_t k) const;

    // Stores the watched record unless it equals the current state.
    void takeSnapshot();
    // A delay of 0 takes the snapshot at once; otherwise (re)starts the
    // snapshot countdown.
    void scheduleSnapshot(std::int32_t delayMs);
    // A delay of 0 clears the history and takes the one state at once.
    void scheduleReset(std::int32_t delayMs);
    void tick(std::int32_t elapsedMs);
    // -1 undoes, +1 redoes; anything else, or a step past either end, does
    // nothing. Returns whether the record changed; the caller then
    // announces group 105.
    bool step(int direction);

    std::uint32_t first() const { return first_; }
    std::uint32_t end() const { return end_; }
    std::uint32_t current() const { return current_; }
    std::uint32_t stateCount() const { return end_ - first_; }
    bool canUndo() const { return first_ < current_; }
    bool canRedo() const { return current_ + 1 < end_; }

private:
    void clearHistory();
    UndoSnapshot& slot(std::uint32_t k) { return ring_[k % kSlotCount]; }

    std::vector<UndoSnapshot> ring_;
    Aup& watched_;
    std::uint32_t first_ = 0;
    std::uint32_t end_ = 0;
    std::uint32_t current_ = 0;
    std::int32_t snapshotCountdown_ = 0;
    std::int32_t resetCountdown_ = 0;
};

}  // namespace qndl
