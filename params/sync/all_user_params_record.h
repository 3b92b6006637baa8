// SPDX-License-Identifier: GPL-3.0-or-later
// `Aup`: the all-user-parameters record of one instance, in four lock levels:
//   level 0 (mask 1): user values, engine settings, preset information
//   level 1 (mask 2): the user-parameter list and the MIDI-mapping set
//   level 2 (mask 4): the pedal values
//   level 3 (mask 8): the engine status
// Each level has a recursive mutex whose lock count is the level's counter.
// A mask of levels is locked from level 0 up and released from level 3
// down; reading or writing a part while its level's counter is 0 is a
// broken invariant. There are two records per instance: the real-time copy
// and the editor-side copy, merged by parameter sync.
//
// The live user values of the real-time copy (Strike Point, Mute, Wah Pedal)
// are written by the engine front under level 2 alone. So whatever reads or
// writes the user values of a record takes level 2 with level 0 (the
// ParamRef accessors, copyLevelsFrom and parameter sync do), and code that
// holds level 2 alone must not take level 0 of the same record: it writes
// through the records directly (the ParamRef forms over ParamRecords), or
// the two orders deadlock.
//
// The real-time copy's level mutexes are ranked (docs/locks.md): levels 0
// to 2 as LockRank::kAupValueLevels, level 3, the engine's status lock, as
// LockRank::kStatus. The editor-side copy, and any record that only the
// message thread locks, is unranked, so parameter sync may hold the
// real-time copy's levels while it takes the same levels of the others.
//
// Every way to write the level-1 parts (their non-const accessors and
// copyLevelsFrom into the record) counts a write, so that parameter sync
// can tell that no list changed since it last merged them without
// comparing them.
//
// Threads: audio (the real-time copy's level 2, and level 3 with a try-lock);
// message (parameter sync and the editor-side copy); every part only under
// its level's lock. The audio thread writes the live user values (wah
// pedal, mute, strike point) back under level 2 alone: whoever reads or
// writes the real-time copy's user values holds levels 0 and 2.
#pragma once

#include "bas/mutex.h"
#include "params/table/automatable_params.h"
#include "params/engine/engine_settings.h"
#include "params/engine/engine_status.h"
#include "params/records/mapping_set_slot.h"
#include "params/records/pedal_values.h"
#include "params/records/preset_info.h"
#include "params/records/user_values.h"

#include <cstdint>

namespace qndl {

namespace aup_level {
inline constexpr int kValues = 1;       // level 0
inline constexpr int kLists = 2;        // level 1
inline constexpr int kPedals = 4;       // level 2
inline constexpr int kStatus = 8;       // level 3
inline constexpr int kAll = 15;
inline constexpr int kCount = 4;
}  // namespace aup_level

// The unlocked content of an Aup.
struct AupData {
    UserValues userValues;
    EngineSettings engineSettings;
    PresetInfo presetInfo;
    AllUserParams userParams;
    MappingSetSlot mappingSet;
    PedalValues pedalValues;
    EngineStatus engineStatus;

    // Copies the parts of the levels in the mask.
    void copyLevels(const AupData& from, int mask);
};

// The engine front's view of the level-3 part of the real-time record: it
// writes the status under this mutex itself.
struct EngineStatusLink {
    EngineStatus* status = nullptr;
    Mutex* lock = nullptr;
};

// Which record an Aup is, for the lock order: only the real-time copy is
// locked by more than one thread.
enum class AupCopy { kMessageThreadOnly, kRealTime };

class Aup {
public:
    explicit Aup(AupCopy copy = AupCopy::kMessageThreadOnly);
    Aup(const Aup&) = delete;
    Aup& operator=(const Aup&) = delete;

    // Locks the levels of the mask, level 0 first; unlock releases them in
    // reverse. Bits above the four levels are ignored.
    void lock(int mask) const;
    void unlock(int mask) const;
    int lockCount(int level) const;
    Mutex& levelMutex(int level) const;

    // Accessors; each asserts that its level is locked.
    UserValues& userValues();
    const UserValues& userValues() const;
    EngineSettings& engineSettings();
    const EngineSettings& engineSettings() const;
    PresetInfo& presetInfo();
    const PresetInfo& presetInfo() const;
    AllUserParams& userParams();
    const AllUserParams& userParams() const;
    MappingSetSlot& mappingSet();
    const MappingSetSlot& mappingSet() const;
    PedalValues& pedalValues();
    const PedalValues& pedalValues() const;
    EngineStatus& engineStatus();
    const EngineStatus& engineStatus() const;

    // How many times the level-1 parts were handed out for writing or
    // copied into; read under level 1.
    uint64_t listWrites() const;

    // The status and its level-3 mutex, handed to the engine front once.
    EngineStatusLink engineStatusLink();

    // Copies the parts of the levels in the mask from source to destination:
    // locks the source's levels, then the destination's (with level 2 too
    // when level 0 is copied).
    static void copyLevelsFrom(Aup& destination, const Aup& source, int mask);
    // The same into this record.
    void copyLevelsFrom(const Aup& source, int mask) { copyLevelsFrom(*this, source, mask); }

private:
    void requireLevel(int level, unsigned line) const;

    mutable Mutex levels_[aup_level::kCount];
    AupData data_;
    uint64_t listWrites_ = 0;  // under level 1
};

// Holds the levels of a mask of an Aup for its lifetime.
class AupLock {
public:
    AupLock(const Aup& aup, int mask) : aup_(aup), mask_(mask) { aup_.lock(mask_); }
    ~AupLock() { aup_.unlock(mask_); }
    AupLock(const AupLock&) = delete;
    AupLock& operator=(const AupLock&) = delete;

private:
    const Aup& aup_;
    int mask_;
};

}  // namespace qndl
