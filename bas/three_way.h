// SPDX-License-Identifier: GPL-3.0-or-later
// -1, 0 or 1 for the orders of the mapping records.
#pragma once

namespace qndl {

template <typename T>
inline int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace qndl
