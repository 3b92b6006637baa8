// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI-learn panel and the parameter freeze panel of the real editor in
// the gallery. shootMidiLearn: the whole editor under the panel learning
// the Reverb Weight, waiting or with controller 20 assigned (the mapping
// set is put back afterwards). shootFreeze: the freeze panel on its own
// with "All tremolo settings" ticked, its sub-rows greyed (the selection is
// put back afterwards).
// Threads: message
// Failure: an empty image without an open editor.
//     juce::Image shot = shootMidiLearn(ui, true, "default");
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qndl {

class SonavireUIManager;

juce::Image shootMidiLearn(SonavireUIManager& ui, bool assigned, const juce::String& theme);
juce::Image shootFreeze(SonavireUIManager& ui, const juce::String& theme);

}  // namespace qndl
