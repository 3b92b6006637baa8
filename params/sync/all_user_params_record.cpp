// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/sync/all_user_params_record.h"

#include "bas/notices.h"

#include <utility>

namespace qndl {
namespace {

// Keeps each part of the record behind its level's lock and copies whole levels between records. A
// caller locks a mask of levels, reaches the parts through accessors that check the level's lock
// count, then releases the mask. Handing out a level-1 part for writing, or copying into one, also
// advances a counter kept under that level.
constexpr const char* kAssertSource = "./aup";

constexpr int kLevel0 = 0, kLevel1 = 1, kLevel2 = 2, kLevel3 = 3;

bool hasLevel(int mask, int level) { return (mask & (1 << level)) != 0; }

LockRank valueLevelRank(AupCopy copy) {
    return copy == AupCopy::kRealTime ? LockRank::kAupValueLevels : LockRank::kNone;
}

}  // namespace

// Takes no lock itself, so the caller must already hold the levels of both records. The mask is a
// bit set: 5 copies the level 0 and level 2 parts and leaves the lists and the status as they
// were.
void AupData::copyLevels(const AupData& from, int mask) {
    if (this == &from) return;
    if (hasLevel(mask, kLevel0)) {
        userValues = from.userValues;
        engineSettings = from.engineSettings;
        presetInfo = from.presetInfo;
    }
    if (hasLevel(mask, kLevel1)) {
        userParams = from.userParams;
        mappingSet = from.mappingSet;
    }
    if (hasLevel(mask, kLevel2)) pedalValues = from.pedalValues;
    if (hasLevel(mask, kLevel3)) engineStatus = from.engineStatus;
}

Aup::Aup(AupCopy copy)
    : levels_{Mutex(true, valueLevelRank(copy)), Mutex(true, valueLevelRank(copy)),
              Mutex(true, valueLevelRank(copy)),
              Mutex(true, copy == AupCopy::kRealTime ? LockRank::kStatus : LockRank::kNone)} {
    // Reached directly rather than through the accessor, which would fail here because level 3 is
    // not locked during construction.
    data_.engineStatus.clear();
}

void Aup::lock(int mask) const {
    // The fixed ascending order keeps two threads with overlapping masks from each waiting for the
    // other. Mask 5 takes level 0, then level 2.
    for (int level = 0; level < aup_level::kCount; ++level)
        if (hasLevel(mask, level)) levels_[level].lock();
}

void Aup::unlock(int mask) const {
    for (int level = aup_level::kCount - 1; level >= 0; --level)
        if (hasLevel(mask, level)) levels_[level].unlock();
}

int Aup::lockCount(int level) const { return levelMutex(level).lockCount(); }

Mutex& Aup::levelMutex(int level) const {
    QNDL_ASSERT(level >= 0 && level < aup_level::kCount);
    return levels_[level];
}

// Indexes the mutexes without a range check, so the level must be 0 to 3; the accessors pass
// constants.
void Aup::requireLevel(int level, unsigned line) const {
    if (levels_[level].lockCount() <= 0)
        assertionFailure(kAssertSource, line, "lockCount > 0");
}

// Each part asserts its level in the const accessor; the other one reuses it.
const UserValues& Aup::userValues() const {
    requireLevel(kLevel0, 122);
    return data_.userValues;
}
UserValues& Aup::userValues() { return const_cast<UserValues&>(std::as_const(*this).userValues()); }

const EngineSettings& Aup::engineSettings() const {
    requireLevel(kLevel0, 126);
    return data_.engineSettings;
}
EngineSettings& Aup::engineSettings() { return const_cast<EngineSettings&>(std::as_const(*this).engineSettings()); }

const PresetInfo& Aup::presetInfo() const {
    requireLevel(kLevel0, 131);
    return data_.presetInfo;
}
PresetInfo& Aup::presetInfo() { return const_cast<PresetInfo&>(std::as_const(*this).presetInfo()); }

const AllUserParams& Aup::userParams() const {
    requireLevel(kLevel1, 138);
    return data_.userParams;
}
AllUserParams& Aup::userParams() {
    AllUserParams& list = const_cast<AllUserParams&>(std::as_const(*this).userParams());
    // Counted after the level check and even if the caller then changes nothing. Later writes
    // through a kept reference are not counted, so fetch the list again for each new change.
    ++listWrites_;
    return list;
}

const MappingSetSlot& Aup::mappingSet() const {
    requireLevel(kLevel1, 144);
    return data_.mappingSet;
}
MappingSetSlot& Aup::mappingSet() {
    MappingSetSlot& slot = const_cast<MappingSetSlot&>(std::as_const(*this).mappingSet());
    ++listWrites_;
    return slot;
}

uint64_t Aup::listWrites() const {
    QNDL_ASSERT(levels_[kLevel1].lockCount() > 0);
    return listWrites_;
}

const PedalValues& Aup::pedalValues() const {
    requireLevel(kLevel2, 146);
    return data_.pedalValues;
}
PedalValues& Aup::pedalValues() { return const_cast<PedalValues&>(std::as_const(*this).pedalValues()); }

const EngineStatus& Aup::engineStatus() const {
    requireLevel(kLevel3, 148);
    return data_.engineStatus;
}
EngineStatus& Aup::engineStatus() { return const_cast<EngineStatus&>(std::as_const(*this).engineStatus()); }

// Hands out raw addresses without locking. They stay valid only while this record lives, and the
// user must take the mutex before touching the status.
EngineStatusLink Aup::engineStatusLink() { return {&data_.engineStatus, &levels_[kLevel3]}; }

void Aup::copyLevelsFrom(Aup& destination, const Aup& source, int mask) {
    if (&destination == &source) return;
    // The engine front writes the live user values of the real-time copy
    // under level 2 alone, so a copy of level 0 holds level 2 as well.
    const int held = (mask & aup_level::kValues) ? (mask | aup_level::kPedals) : mask;
    // Mask 1 gives held 5, yet only mask goes to copyLevels, so the pedal values are locked but
    // not copied.
    AupLock sourceLock(source, held);
    AupLock destinationLock(destination, held);
    destination.data_.copyLevels(source.data_, mask);
    // Advanced while the destination's level 1 is still locked; both locks are released when the
    // function returns.
    if (hasLevel(mask, kLevel1)) ++destination.listWrites_;
}

}  // namespace qndl
