// SPDX-License-Identifier: GPL-3.0-or-later
// The sound recording window of the real editor in the gallery
// (shootSoundRecording): the window opened in the main slot and cut out of
// the editor. Scenes: "mics" (microphones 1, 2 and 4 around the grand),
// "one_route" and "nine_routes" (the same with one route selected in the
// mixer, or nine: parameter or relative sliders),
// "head" (the binaural head with its handles shown), "none" (stereo: no
// placement), and "family_<key>" for every picture family, microphones
// placed, in that family's theme. The window is closed again afterwards.
// Threads: message
// Failure: an empty image without an open editor or for an unknown scene.
//     juce::Image shot = shootSoundRecording(ui, "head", "clavinet");
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qndl {

class SonavireUIManager;

const juce::StringArray& soundRecordingScenes();
// The theme a family's scene is shown in.
juce::String soundRecordingSceneTheme(const juce::String& scene, const juce::String& otherwise);
juce::Image shootSoundRecording(SonavireUIManager& ui, const juce::String& scene, const juce::String& theme);

}  // namespace qndl
