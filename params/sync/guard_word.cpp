// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/sync/guard_word.h"

#include "bas/notices.h"

namespace qndl {

// Formats both words as eight hex digits, expected first, and ends the process through fatalError.
void reportCorruptedGuard(uint32_t expected, uint32_t found) {
    fatalError("corrupted %08x:%08x!!\n", static_cast<unsigned>(expected), static_cast<unsigned>(found));
}

}  // namespace qndl
