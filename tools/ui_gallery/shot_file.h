// SPDX-License-Identifier: GPL-3.0-or-later
// Writes one gallery shot as a PNG file, replacing what was there; and a
// writer of named shots into one folder (ShotFolder).
// Threads: message (the gallery's shots are taken on it).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace qndl {

// Writes `shot` to `file` as PNG; false with `error` naming the file when
// the shot is empty or the file cannot be written.
bool writeShotFile(const juce::Image& shot, const juce::File& file, std::string& error);

// Shots written as "<name>.png" into a folder made first.
//     ShotFolder out(folder, error); if (!out.ok()) return false;
//     if (!out.write(shot, "toolbar_ab_default")) return false;
class ShotFolder {
public:
    ShotFolder(const std::string& outFolder, std::string& error);
    // Whether the folder is there; error names it otherwise.
    bool ok() const { return ok_; }
    bool write(const juce::Image& shot, const juce::String& name);

private:
    juce::File folder_;
    std::string& error_;
    bool ok_ = false;
};

}  // namespace qndl
