// SPDX-License-Identifier: GPL-3.0-or-later
// Still pages of the toolkit's widgets for the gallery (ToolkitPage):
// picture sliders with a value balloon, balloons on every side and pushed
// in at the edges, the small HTML view with every tag, links and a parse
// error, the pseudo-modal holder at its full veil and a detachable panel
// with its detach hint. Each page owns what
// it shows; pictures are drawn here, so no layout folder is needed.
// Pixels.
// Threads: message
// Failure: none; a page name not in toolkitPageNames() gives null.
//     auto page = makeToolkitPage("balloons");
//     juce::Image shot = page->createComponentSnapshot(page->getLocalBounds());
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace qndl {

juce::StringArray toolkitPageNames();
// Needs the look and feel and the animation timer of the program (or of a
// test world) while it lives.
std::unique_ptr<juce::Component> makeToolkitPage(const juce::String& name);

// Writes "toolkit_<page>.png" for every page into outFolder; false with the
// reason in error when a picture cannot be written.
bool writeToolkitShots(const std::string& outFolder, std::string& error);

}  // namespace qndl
