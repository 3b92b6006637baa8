// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/table/param_table.h"

#include "bas/mutex.h"
#include "bas/notices.h"
#include "params/table/param_interpolators.h"

#include <atomic>

namespace qndl {

// Keeps the one shared table behind an atomic pointer and a count of holders. The first acquire()
// builds it through this function and the last release() deletes it. Lookups take no lock, because
// the entries are not changed after construction, but a pointer from get() stays good only while
// somebody holds the table.
void buildParamTableEntries(std::array<ParamTableEntry, ParamTable::kEntryCount>& entries,
                            std::vector<std::unique_ptr<Param01Interpolator>>& interpolators);

namespace {

std::atomic<ParamTable*> sTable{nullptr};
int sHolders = 0;

}  // namespace

const std::string& ParamTableEntry::familyDisplayName(std::string_view family) const {
    for (const auto& [name, text] : familyNames) {
        if (name == family) return text;
    }
    return displayName;
}

ParamTable::ParamTable() { buildParamTableEntries(entries_, interpolators_); }

ParamTable::~ParamTable() = default;

const ParamTable* ParamTable::acquire() {
    ScopedLock lock(globalMutex());
    // The release store pairs with the acquire load in get(): a thread that sees the pointer also
    // sees the finished entries.
    if (sHolders++ == 0) sTable.store(new ParamTable, std::memory_order_release);
    return sTable.load(std::memory_order_relaxed);
}

void ParamTable::release() {
    ScopedLock lock(globalMutex());
    QNDL_ASSERT(sHolders > 0);
    if (--sHolders == 0) {
        delete sTable.exchange(nullptr, std::memory_order_acq_rel);
    }
}

const ParamTable* ParamTable::get() { return sTable.load(std::memory_order_acquire); }

int ParamTable::holderCount() {
    ScopedLock lock(globalMutex());
    return sHolders;
}

const ParamTableEntry* ParamTable::entry(unsigned id) const {
    return id < entries_.size() ? &entries_[id] : nullptr;
}

const ParamTableEntry* ParamTable::findTopLevel(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (int id = 1; id <= kLastTopLevelId; ++id) {
        const ParamTableEntry& e = entries_[id];
        // Sub-field names such as "Level" have no meaning without a parent, so they cannot start a
        // path.
        if (e.shape == ParamShape::SubField || e.shape == ParamShape::None) continue;
        if (e.longName == name || e.shortName == name) return &e;
    }
    return nullptr;
}

}  // namespace qndl
