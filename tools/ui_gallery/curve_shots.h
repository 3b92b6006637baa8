// SPDX-License-Identifier: GPL-3.0-or-later
// The equaliser and velocity page of the real editor in the gallery
// (shootCurves): the page cut out of the open editor. "equalizer": the
// curve after "Clavinet EQ Soft" with its 500 Hz point hovered and held,
// its balloon shown; "velocity_on", "velocity_off", "velocity_sustain":
// the three maps, each with two fresh hit lines (at 25 % and 62 %) and a
// fading one (at 80 %, eight ticks old). The page is left on the note-on
// map with no line; the equaliser keeps the preset.
// Threads: message
// Failure: an empty image without an open editor or for an unknown scene.
//     juce::Image shot = shootCurves(ui, "velocity_off", "electric");
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qndl {

class SonavireUIManager;

const juce::StringArray& curveScenes();
juce::Image shootCurves(SonavireUIManager& ui, const juce::String& scene, const juce::String& theme);

// The hit-line values of the velocity scenes: fresh, fresh, fading.
inline constexpr float kCurveShotHits[3] = {0.25f, 0.62f, 0.8f};

}  // namespace qndl
