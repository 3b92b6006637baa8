// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/shared/piano_design.h"

namespace qndl::instruments {

std::vector<int> PianoDesign::everyFewKeys(const KeyRange& keys, int step) {
    std::vector<int> out;
    // Stopping short of the highest key keeps it from appearing twice; step must be positive for
    // the loop to end.
    for (int key = keys.lowest; key < keys.highest; key += step) out.push_back(key);
    out.push_back(keys.highest);
    return out;
}

}  // namespace qndl::instruments
