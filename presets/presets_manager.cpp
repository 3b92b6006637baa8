// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/presets_manager.h"

#include "bas/notices.h"
#include "bas/string_utils.h"
#include "bas/user_folder_manager.h"
#include "params/sync/param_group.h"
#include "presets/instrument_identity.h"

#include <algorithm>

namespace qndl {
namespace {

// Gives one instance its own copy of the shared preset library and the lookups on it. The
// constructor acquires the shared data, initializes it and forces a first refresh; refresh hands
// the lists to syncTo and signals listeners when that reports a change. Preset lookups walk the
// local copy, while instrument data and embedded resources are asked of the shared data.
// applyReferencePreset builds on findNearestPreset, which compares names in the form
// normalizePresetName makes.
inline constexpr const char* kAssertSource = "pmgr";
inline constexpr const char* kListAssertSource = "./pmgr";
inline constexpr uint32_t kGuard = 0x87366328;
inline constexpr uint32_t kDeadGuard = 0x78366328;

// The best score: an equal comparison form.
inline constexpr int kExactScore = 20;

}  // namespace

PresetsManager::PresetsManager() : guard_(kGuard) {
    shared = PresetsManagerSharedData::acquire();
    shared->initialize();
    refresh(true);
}

PresetsManager::~PresetsManager() {
    presets.clear();
    shared->release();
    shared = nullptr;
    // An overwritten guard word stops the program here. The word is then changed, so an object
    // already destroyed no longer carries the live value.
    if (guard_ != kGuard) fatalError("corrupted %08x:%08x!!\n", kGuard, guard_);
    guard_ = kDeadGuard;
}

void PresetsManager::refresh(bool force) {
    if (shared->syncTo(presets, banks, instruments, resourceNames, dataFiles, force, revision)) listsChanged.emit();
}

Preset* PresetsManager::getPreset(uint32_t index) const {
    // The index is unsigned: the -1 that findPreset reports for a miss would arrive here as
    // 4294967295 and fail this check.
    QNDL_SPEC_ASSERT(kAssertSource, 280, index < presets.size());
    return presets[index].get();
}

Preset* PresetsManager::firstPreset() const {
    QNDL_SPEC_ASSERT(kListAssertSource, 157, !presets.empty());
    return presets.front().get();
}

Preset* PresetsManager::findPreset(const std::string& bank, const std::string& name, int32_t* index) const {
    for (size_t i = 0; i < presets.size(); ++i) {
        if (presets[i]->info.bank != bank || presets[i]->info.name != name) continue;
        if (index != nullptr) *index = static_cast<int32_t>(i);
        return presets[i].get();
    }
    if (index != nullptr) *index = -1;
    return nullptr;
}

const StoredInstrumentData* PresetsManager::findInstrumentData(const InstrumentId& id) const {
    return shared->findInstrumentData(id);
}

bool PresetsManager::getInstrumentData(const InstrumentId& id, const StoredInstrumentData*& data,
                                       std::vector<SampleReference>& references) const {
    return shared->getInstrumentData(id, data, references);
}

void PresetsManager::getEmbeddedResource(const std::string& name, std::vector<char>& bytes) const {
    shared->getEmbeddedResource(name, bytes);
}

// Ranks library presets of the same instrument name: 1 for the first one, 2 for the first that
// also has the same variant, 20 less the edit distance for a close name. A name match can
// therefore beat a variant match without sharing the variant, and a tie keeps the earlier preset.
Preset* PresetsManager::findNearestPreset(const std::string& wantedName, const UserValues& values,
                                          bool* exact) const {
    QNDL_SPEC_ASSERT(kAssertSource, 379, editDistance("aaa", "") == 3);
    QNDL_SPEC_ASSERT(kAssertSource, 380, editDistance("aaa", "aa") == 1);
    QNDL_SPEC_ASSERT(kAssertSource, 381, editDistance("aaa", "bbb") == 3);
    const std::string wanted = normalizePresetName(wantedName);
    Preset* best = nullptr;
    int score = 0;
    bool found = false;
    for (const auto& preset : presets) {
        Preset* p = preset.get();
        if (p->info.kind != PresetInfo::kBuiltInLibrary && p->info.kind != PresetInfo::kAddOnLibrary) continue;
        if (p->values.instrument.name != values.instrument.name) continue;
        if (score == 0) best = p, score = 1;
        if (score <= 1 && p->values.instrument.variant == values.instrument.variant) best = p, score = 2;
        const std::string n = normalizePresetName(p->info.referenceName);
        const int d = editDistance(n, wanted);
        // Forms of 12 and 10 characters give a reach of 4: a distance of 3 scores 17, a distance
        // of 4 is refused.
        const int reach = static_cast<int>(std::max(n.size(), wanted.size()) / 3);
        if (!n.empty() && !wanted.empty() && d < reach && kExactScore - d > score) best = p, score = kExactScore - d;
        if (score == kExactScore) {
            found = true;
            break;
        }
    }
    if (exact != nullptr) *exact = found;
    QNDL_SPEC_ASSERT(kAssertSource, 421, best == nullptr || !best->values.defaultsPending);
    return best;
}

void PresetsManager::applyReferencePreset(const std::string& referenceName, UserValues& values, bool* exact) const {
    const Preset* p = findNearestPreset(referenceName, values, exact);
    if (p == nullptr) {
        p = firstPreset();
        // The instrument moves along with the settings copied below, so the two belong together.
        // firstPreset needs a library that is not empty.
        values.instrument = p->values.instrument;
    }
    ParamGroupMask mask;
    mask.clear();
    mask.setGroup(group::kPresetOwn);
    // Toggling all groups after marking the own group leaves everything but that group selected,
    // so the caller's own-group values survive the copy.
    mask.toggleGroup(group::kAll);
    mask.copyUserValues(p->values, values);
}

const InstrumentEntry* findInstrumentEntry(const std::vector<InstrumentEntry>& entries, const InstrumentId& id) {
    for (const InstrumentEntry& entry : entries)
        if (entry.id == id) return &entry;
    return nullptr;
}

std::string normalizePresetName(const std::string& name) {
    std::string form;
    form.reserve(name.size());
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        // "Warm Pad 2" becomes "warmpad2". Bytes from 128 up are dropped too, so a name without
        // printable ASCII gives an empty form, which findNearestPreset does not match by name.
        if (u >= 33 && u <= 126) form.push_back(static_cast<char>(u));
    }
    return form;
}

FilePath getUserPresetsFolder() {
    return UserFolderManager::instance().getPresetsFolder(UserFolderManager::kUserRoot);
}

FilePath getUserAddonsFolder() { return UserFolderManager::instance().getAddonsFolder(UserFolderManager::kUserRoot); }

}  // namespace qndl
