// SPDX-License-Identifier: GPL-3.0-or-later
// `AllUserParams`: the ordered list of the 35 host-automatable parameters. An entry's index
// is its host automation index, saved in the host's projects: the order is
// ascending parameter id and must never change.
#pragma once

#include "params/table/param_ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qndl {

struct UserParamEntry {
    int32_t index = 0;
    ParamRef ref;
    std::string longName;
    std::string shortName;  // at most kMaxShortName characters, what the host shows

    bool operator==(const UserParamEntry& other) const = default;
};

class AllUserParams {
public:
    static constexpr int kCount = 35;
    static constexpr size_t kMaxShortName = 16;

    // Clears the list and fills it with the 35 parameters, names from the
    // parameter table (which must exist).
    static void build(AllUserParams& list);
    static int getNumParams() { return kCount; }
    // The parameter ids in automation-index order.
    static const std::vector<uint16_t>& parameterIds();

    // Entry i; i at or past the size is a broken invariant.
    static const UserParamEntry& getEntry(const AllUserParams& list, int index);
    // Linear search for the entry of a key; null when it has none.
    static const UserParamEntry* findByRef(const AllUserParams& list, const ParamRef& ref);

    size_t size() const { return entries_.size(); }
    bool operator==(const AllUserParams& other) const = default;

private:
    std::vector<UserParamEntry> entries_;
};

}  // namespace qndl
