// SPDX-License-Identifier: GPL-3.0-or-later
// The gallery's page of the built-in instruments' pictures on each theme:
// every picture side by side on a cut of the theme's main background
// (<ui folder>/<theme>/main_bg.png, or a neutral ground without it), with
// its name under it. Pixels.
// Threads: message
// Failure: a picture that cannot be written gives false with the reason.
//     juce::Image page = instrumentPicturesPage("build/ui", "vibra");
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace qndl {

// The themes the page is shot on.
juce::StringArray instrumentPageThemes();
juce::Image instrumentPicturesPage(const std::string& uiFolder, const juce::String& theme);
// Writes "instruments_<theme>.png" for every theme into outFolder.
bool writeInstrumentShots(const std::string& uiFolder, const std::string& outFolder, std::string& error);

}  // namespace qndl
