// SPDX-License-Identifier: GPL-3.0-or-later
// The editor theme of an instrument: chosen by its instrument class, with a
// few instruments of other classes that look best in a theme of their own.
//   class 3 "electric", 4 "vibra", 6 "pianoforte", 8 "clavinet",
//   10 and 11 "celesta" (as are the instruments named "celesta" and
//   "glockenspiel"), every other one "default".
// Threads: any (no state)
#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace qndl {

juce::String instrumentThemeName(int instrumentClass, const std::string& identityName);

}  // namespace qndl
