// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/instrument_theme.h"

namespace qndl {

// The class number decides first, and the name is compared, exactly and with case, only when no
// class matched: class 3 named "celesta" still gives "electric".
juce::String instrumentThemeName(int instrumentClass, const std::string& identityName) {
    switch (instrumentClass) {
        case 3: return "electric";
        case 4: return "vibra";
        case 6: return "pianoforte";
        case 8: return "clavinet";
        case 10:
        case 11: return "celesta";
        default: break;
    }
    if (identityName == "celesta" || identityName == "glockenspiel") return "celesta";
    return "default";
}

}  // namespace qndl
