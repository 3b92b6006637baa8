// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_gallery/shot_file.h"

namespace qndl {

bool writeShotFile(const juce::Image& shot, const juce::File& file, std::string& error) {
    (void)file.deleteFile();
    juce::FileOutputStream out(file);
    if (!shot.isValid() || !out.openedOk() || !juce::PNGImageFormat().writeImageToStream(shot, out)) {
        error = "cannot write " + file.getFullPathName().toStdString();
        return false;
    }
    return true;
}

}  // namespace qndl
