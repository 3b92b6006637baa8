// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers of every window: the warning box, showing a folder in the
// file browser and the step of a mouse-wheel movement.
// Threads: message
#pragma once

#include "bas/file_path.h"

#include <juce_core/juce_core.h>

namespace qndl {

// A warning box titled "Sonavire LUMO v.<version> warning", shown through
// the message presenter; returns at once.
void showWarningMessage(const juce::String& text);

// Shows the folder in the desktop's file browser through the base
// library's URL opener (one program argument, no shell). A relative path
// is taken from the working folder. With createIfMissing the folder and
// its parents are made first. An invalid path or a folder that does not
// exist opens nothing, and nothing is reported.
void openPathInFileBrowser(const FilePath& folder, bool createIfMissing);

// The value step of one wheel movement: a fifth of the increment (a
// fiftieth when fine), never smaller than minimumStep, with the
// increment's sign (an increment of 0 steps up).
float mouseWheelStep(float increment, float minimumStep, bool fine);

}  // namespace qndl
