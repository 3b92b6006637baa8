/*
 * Guards four groups of shared parameter data with one mutex per level. Callers pass a bit mask of
 * levels to lock and unlock, and the accessors check that their level is locked before handing out
 * a reference into the record. Copying between two records locks the chosen levels of both, then
 * assigns only those groups. The engine status can also be reached through a link that pairs its
 * address with its mutex.
 */
#include "params/aup.h"

#include "bas/report.h"

namespace qndl {
namespace {

constexpr int kLevel0 = 0, kLevel1 = 1, kLevel2 = 2, kLevel3 = 3;

// Bit n of the mask stands for level n: mask 5 selects levels 0 and 2.
bool hasLevel(int mask, int level) { return (mask & (1 << level)) != 0; }

}  // namespace

// Takes no lock itself, so the caller must hold the masked levels of both records.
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

Aup::Aup() : levels_{Mutex(true), Mutex(true), Mutex(true), Mutex(true)} {
    data_.engineStatus.clear();
}

// Ascending order keeps two threads with overlapping masks on the same record from each holding a
// level the other waits for.
void Aup::lock(int mask) const {
    for (int level = 0; level < aup_level::kCount; ++level)
        if (hasLevel(mask, level)) levels_[level].lock();
}

// The mask must be the one given to lock, or levels stay held or are released without having been
// taken.
void Aup::unlock(int mask) const {
    for (int level = aup_level::kCount - 1; level >= 0; --level)
        if (hasLevel(mask, level)) levels_[level].unlock();
}

int Aup::lockCount(int level) const { return levelMutex(level).lockCount(); }

Mutex& Aup::levelMutex(int level) const {
    QNDL_ASSERT("./aup", 110, level >= 0 && level < aup_level::kCount);
    return levels_[level];
}

// Indexes levels_ without a range check; the accessors pass constants. The line number only labels
// the failure report.
void Aup::requireLevel(int level, unsigned line) const {
    if (levels_[level].lockCount() <= 0)
        assertionFailure("./aup", line, "lockCount > 0");
}

// The lock is tested only at this call, so the reference must not be used after level 0 is
// unlocked. The same holds for the other accessors and their levels.
UserValues& Aup::userValues() {
    requireLevel(kLevel0, 122);
    return data_.userValues;
}
const UserValues& Aup::userValues() const {
    requireLevel(kLevel0, 122);
    return data_.userValues;
}
EngineSettings& Aup::engineSettings() {
    requireLevel(kLevel0, 126);
    return data_.engineSettings;
}
const EngineSettings& Aup::engineSettings() const {
    requireLevel(kLevel0, 126);
    return data_.engineSettings;
}
PresetInfo& Aup::presetInfo() {
    requireLevel(kLevel0, 131);
    return data_.presetInfo;
}
const PresetInfo& Aup::presetInfo() const {
    requireLevel(kLevel0, 131);
    return data_.presetInfo;
}
AllUserParams& Aup::userParams() {
    requireLevel(kLevel1, 138);
    return data_.userParams;
}
const AllUserParams& Aup::userParams() const {
    requireLevel(kLevel1, 138);
    return data_.userParams;
}
MappingSetSlot& Aup::mappingSet() {
    requireLevel(kLevel1, 144);
    return data_.mappingSet;
}
const MappingSetSlot& Aup::mappingSet() const {
    requireLevel(kLevel1, 144);
    return data_.mappingSet;
}
PedalValues& Aup::pedalValues() {
    requireLevel(kLevel2, 146);
    return data_.pedalValues;
}
const PedalValues& Aup::pedalValues() const {
    requireLevel(kLevel2, 146);
    return data_.pedalValues;
}
EngineStatus& Aup::engineStatus() {
    requireLevel(kLevel3, 148);
    return data_.engineStatus;
}
const EngineStatus& Aup::engineStatus() const {
    requireLevel(kLevel3, 148);
    return data_.engineStatus;
}

// Needs no lock to call: whoever uses the link has to lock the mutex around access, and this
// object must outlive it.
EngineStatusLink Aup::engineStatusLink() { return {&data_.engineStatus, &levels_[kLevel3]}; }

void Aup::copyLevelsFrom(Aup& destination, const Aup& source, int mask) {
    if (&destination == &source) return;
    // Both records stay locked for the whole copy, so the copied groups belong to one state of the
    // source.
    AupLock sourceLock(source, mask);
    AupLock destinationLock(destination, mask);
    destination.data_.copyLevels(source.data_, mask);
}

}  // namespace qndl
