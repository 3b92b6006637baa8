// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/gui_utils.h"

#include "bas/open_url.h"
#include "bas/product.h"
#include "gui/message_presenter.h"

#include <cmath>

namespace qndl {

// Serves windows with three independent helpers: a titled warning, a folder shown on the desktop
// and a wheel step computed from an increment.
void showWarningMessage(const juce::String& text) {
    const juce::String title = juce::String(product::kName) + " v." + product::kVersion + " warning";
    presentMessage(MessageIcon::kWarning, title, text);
}

void openPathInFileBrowser(const FilePath& folder, bool createIfMissing) {
    FilePath path = folder;
    path.makeAbsolute();
    if (path.isInvalid()) return;
    // The result is dropped because exists() decides next.
    if (createIfMissing) (void)path.createFolders();
    if (!path.exists()) return;
    openUrl(path.toString(true));
}

float mouseWheelStep(float increment, float minimumStep, bool fine) {
    const float sign = increment >= 0.0f ? 1.0f : -1.0f;
    float a = std::fabs(increment);
    if (fine) a = static_cast<float>(static_cast<double>(a) * 0.1);
    a = static_cast<float>(static_cast<double>(a) * 0.2);
    // The minimum applies after scaling: an increment of -2, fine, gives 0.04, and with a minimum
    // of 0.1 the step is -0.1.
    return sign * (a >= minimumStep ? a : minimumStep);
}

}  // namespace qndl
