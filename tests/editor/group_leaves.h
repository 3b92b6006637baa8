// SPDX-License-Identifier: GPL-3.0-or-later
// The set leaves of a group mask, as a list the expectations compare.
#pragma once

#include "params/sync/param_group.h"

#include <vector>

namespace qndl::test {

inline std::vector<int> leaves(const ParamGroupMask& mask) {
    std::vector<int> set;
    for (int g = 0; g < group::kLeafCount; ++g)
        if (mask.leaf(g)) set.push_back(g);
    return set;
}

}  // namespace qndl::test
