// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/table/automatable_params.h"

#include "bas/notices.h"
#include "params/table/param_table.h"

namespace qndl {
namespace {

// Builds the fixed list of automatable parameters and finds entries by position or by key. The
// build walks the ids in ascending order, takes the names from the parameter table, which must
// already exist, and numbers entries as it appends them, so an entry's index equals its position.
constexpr const char* kAssertSource = "all_user_params";

std::vector<uint16_t> makeIds() {
    // These 15 ids and the 20 from 68 to 87 make up the 35 of kCount. Inserting id 7 would move id
    // 8 from index 6 to 7, and every later one with it.
    std::vector<uint16_t> ids = {1, 2, 3, 4, 5, 6, 8, 35, 36, 51, 55, 56, 61, 63, 64};
    for (uint16_t id = 68; id <= 87; ++id) ids.push_back(id);
    return ids;
}

// The long name when it fits, else the table's short name, cut to the limit.
std::string hostShortName(const ParamTableEntry& entry) {
    const std::string& name =
        entry.longName.size() <= AllUserParams::kMaxShortName ? entry.longName : entry.shortName;
    return name.substr(0, AllUserParams::kMaxShortName);
}

}  // namespace

const std::vector<uint16_t>& AllUserParams::parameterIds() {
    static const std::vector<uint16_t> ids = makeIds();
    return ids;
}

void AllUserParams::build(AllUserParams& list) {
    const ParamTable* table = ParamTable::get();
    QNDL_ASSERT(table != nullptr);
    list.entries_.clear();
    for (uint16_t id : parameterIds()) {
        const ParamTableEntry* entry = table->entry(id);
        QNDL_ASSERT(entry != nullptr);
        UserParamEntry e;
        e.index = static_cast<int32_t>(list.entries_.size());
        e.ref = ParamRef(id);
        e.longName = entry->longName;
        e.shortName = hostShortName(*entry);
        list.entries_.push_back(std::move(e));
    }
    QNDL_SPEC_ASSERT(kAssertSource, 171, list.entries_.size() == kCount);
}

const UserParamEntry& AllUserParams::getEntry(const AllUserParams& list, int index) {
    // A negative index becomes a huge unsigned number and fails this check too.
    QNDL_ASSERT(static_cast<size_t>(index) < list.entries_.size());
    return list.entries_[static_cast<size_t>(index)];
}

const UserParamEntry* AllUserParams::findByRef(const AllUserParams& list, const ParamRef& ref) {
    // The pointer returned refers into the list and is invalid once the list is rebuilt.
    for (const UserParamEntry& e : list.entries_)
        if (e.ref == ref) return &e;
    return nullptr;
}

}  // namespace qndl
