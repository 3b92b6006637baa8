// SPDX-License-Identifier: GPL-3.0-or-later
// The leaves set in a parameter group mask, for expectations.
#pragma once

#include "params/sync/param_group.h"

#include <set>

namespace qndl::test {

inline std::set<int> leavesOf(const ParamGroupMask& m) {
    std::set<int> s;
    for (int g = 0; g < group::kLeafCount; ++g)
        if (m.leaf(g)) s.insert(g);
    return s;
}

}  // namespace qndl::test
