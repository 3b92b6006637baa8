// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/plugin_identity.h"

#include "bas/product.h"

namespace qndl {

// Builds the host-visible names from product constants, fixed text and zero-based channel indices
// raised by one: output 2 ends in 3, input 0 is named 1.
std::string pluginDisplayName() { return std::string(product::kName) + " v" + product::kVersion; }

std::string pluginOutputChannelName(int index) {
    if (pluginChannelIsStereoPair(index)) return "Sonavire Stereo";
    return "Sonavire Out " + std::to_string(index + 1);
}

std::string pluginInputChannelName(int index) { return std::to_string(index + 1); }

}  // namespace qndl
