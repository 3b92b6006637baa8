// SPDX-License-Identifier: GPL-3.0-or-later
// The entry point every JUCE plug-in wrapper (VST3, LV2, Standalone) calls
// for a new instance.
#include "plugin/processor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return qndl::createLumoProcessor().release(); }
