// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_gallery/shot_file.h"

namespace qndl {

// Writes images as PNG files, with ShotFolder sending each named shot through writeShotFile. The
// old file goes first because juce::FileOutputStream appends to an existing one.
bool writeShotFile(const juce::Image& shot, const juce::File& file, std::string& error) {
    (void)file.deleteFile();
    juce::FileOutputStream out(file);
    if (!shot.isValid() || !out.openedOk() || !juce::PNGImageFormat().writeImageToStream(shot, out)) {
        error = "cannot write " + file.getFullPathName().toStdString();
        return false;
    }
    return true;
}

// Keeps a reference to the caller's error string, which must therefore outlive this object.
ShotFolder::ShotFolder(const std::string& outFolder, std::string& error)
    : folder_(juce::String::fromUTF8(outFolder.c_str())), error_(error) {
    ok_ = folder_.createDirectory();
    if (!ok_) error_ = "cannot make the folder " + outFolder;
}

bool ShotFolder::write(const juce::Image& shot, const juce::String& name) {
    return writeShotFile(shot, folder_.getChildFile(name + ".png"), error_);
}

}  // namespace qndl
