// SPDX-License-Identifier: GPL-3.0-or-later
// The effects page of the real editor in the gallery (shootEffects): the
// page cut out of the open editor with the list or one panel shown; the
// reverb panel over "hall - orchestra". The page is left showing the list.
// Scenes: "list", "tremolo", "limiter", "reverb", "action_noises", "wahwah".
// Threads: message
// Failure: an empty image without an open editor or for an unknown scene.
//     juce::Image shot = shootEffects(ui, "reverb", "clavinet");
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qndl {

class SonavireUIManager;

const juce::StringArray& effectsScenes();
juce::Image shootEffects(SonavireUIManager& ui, const juce::String& scene, const juce::String& theme);

}  // namespace qndl
