// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter pop-up in the gallery (shootParamPopup, writeParamPopupShots):
// over the open editor's main window, pop-ups as the widgets ask for them:
// a slider's (Strike Point) in each theme, the same with Humanize on and
// the density strip's peak hovered, a three-row "X", "Y", "Z" request and
// the diapason's row with controller 21 assigned.
// Threads: message
// Failure: writeParamPopupShots gives false with the reason when a picture
// cannot be written.
//     juce::Image shot = shootParamPopup(ui, ParamPopupPage::kSlider, "default");
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace qndl {

class SonavireUIManager;

enum class ParamPopupPage { kSlider, kHumanize, kThreeRows, kAssigned };

// The open editor with that pop-up shown, in the theme; the randomisation
// and the mapping the page sets are undone afterwards.
juce::Image shootParamPopup(SonavireUIManager& ui, ParamPopupPage page, const juce::String& theme);
// "param_popup_<theme>.png" for the six themes, and "param_popup_humanize",
// "param_popup_rows" and "param_popup_midi" in the default theme.
bool writeParamPopupShots(SonavireUIManager& ui, const std::string& outFolder, std::string& error);

}  // namespace qndl
