// SPDX-License-Identifier: GPL-3.0-or-later
// The guard words that long-lived toolkit objects keep while alive and
// overwrite when destroyed, and their check.
// Failure: a word other than the expected one ends the process with
// "corrupted <expected>:<found>!!".
#pragma once

#include "bas/notices.h"

#include <cstdint>

namespace qndl {

inline void checkGuardWord(uint32_t expected, uint32_t found) {
    if (found != expected) fatalError("corrupted %08x:%08x!!\n", expected, found);
}

}  // namespace qndl
