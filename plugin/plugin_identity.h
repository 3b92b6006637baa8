// SPDX-License-Identifier: GPL-3.0-or-later
// What the plug-in tells a host about itself: the processor's name, the
// output layouts it accepts (1 to 5 channels, stereo by default), the
// names of its channels and the counts of parameters and programs.
//
// Threads: any (constants and pure functions).
#pragma once

#include <string>

namespace qndl {

// "Sonavire LUMO v3.6.3".
std::string pluginDisplayName();

inline constexpr int kPluginMinOutputChannels = 1;
inline constexpr int kPluginMaxOutputChannels = 5;
inline constexpr int kPluginDefaultOutputChannels = 2;
inline constexpr int kPluginParameterCount = 35;
inline constexpr int kPluginProgramCount = 32;

// Output channel i (from 0): "Sonavire Stereo" for 0 and 1, otherwise
// "Sonavire Out " and i + 1.
std::string pluginOutputChannelName(int index);
// Input channel i: the decimal number i + 1.
std::string pluginInputChannelName(int index);
// Only channels 0 and 1 form a stereo pair.
inline bool pluginChannelIsStereoPair(int index) { return index == 0 || index == 1; }

}  // namespace qndl
