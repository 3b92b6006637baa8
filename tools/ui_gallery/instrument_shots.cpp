// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_gallery/instrument_shots.h"

#include "tools/ui_art/instrument_pictures.h"

namespace qndl {
namespace {

// Lays the built-in instrument pictures out in a single row and saves that page once per theme. A
// cell is 96 pixels square with a caption strip of 16 pixels below it, so ten pictures would give
// a page of 960 by 112. The page is painted from the back: ground, picture, then name.
// writeInstrumentShots makes the folder first and stops at the first file that fails.
constexpr int kCell = 96;
constexpr int kCaption = 16;

}  // namespace

// Each name is used twice: as the subfolder holding the background and as the ending of the file
// name.
juce::StringArray instrumentPageThemes() { return {"default", "electric", "celesta", "vibra", "pianoforte", "clavinet"}; }

juce::Image instrumentPicturesPage(const std::string& uiFolder, const juce::String& theme) {
    const std::vector<std::string> names = art::instrumentPictureNames();
    const int width = kCell * static_cast<int>(names.size());
    // The software image type keeps the pixels in plain memory, and the image starts out
    // transparent.
    juce::Image page(juce::Image::ARGB, width, kCell + kCaption, true, juce::SoftwareImageType());
    juce::Graphics g(page);
    const juce::File background =
        juce::File(juce::String::fromUTF8(uiFolder.c_str())).getChildFile(theme).getChildFile("main_bg.png");
    // A missing or unreadable file gives an invalid image, which leads to the grey fill, as does a
    // background smaller than the page. Otherwise the cut is centred and not scaled: a page 960
    // wide on a ground 1200 wide starts at x = 120.
    const juce::Image ground = juce::ImageFileFormat::loadFrom(background);
    // A cut from the middle of the background, clear of its engraved labels.
    if (ground.isValid() && ground.getWidth() >= width && ground.getHeight() >= kCell + kCaption)
        g.drawImage(ground, 0, 0, width, kCell + kCaption, (ground.getWidth() - width) / 2,
                    (ground.getHeight() - kCell - kCaption) / 2, width, kCell + kCaption);
    else
        g.fillAll(juce::Colour(0xff808080));
    // The same margin is used across and down, which centres the square picture in its cell above
    // the caption.
    const int inset = (kCell - art::kInstrumentPictureSize) / 2;
    for (size_t i = 0; i < names.size(); ++i) {
        const int x = kCell * static_cast<int>(i);
        g.drawImageAt(art::drawInstrumentPicture(names[i]), x + inset, inset);
        g.setColour(juce::Colours::white);
        g.setFont(juce::Font(12.0f));
        g.drawText(juce::String(names[i]), x, kCell, kCell, kCaption, juce::Justification::centred);
    }
    return page;
}

bool writeInstrumentShots(const std::string& uiFolder, const std::string& outFolder, std::string& error) {
    const juce::File folder(juce::String::fromUTF8(outFolder.c_str()));
    if (!folder.createDirectory()) {
        error = "cannot make " + outFolder;
        return false;
    }
    for (const juce::String& theme : instrumentPageThemes()) {
        const juce::File file = folder.getChildFile("instruments_" + theme + ".png");
        (void)file.deleteFile();
        // The old file has to be gone by now, since this stream would append to it.
        juce::FileOutputStream out(file);
        if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream(instrumentPicturesPage(uiFolder, theme), out)) {
            error = "cannot write " + file.getFullPathName().toStdString();
            return false;
        }
    }
    return true;
}

}  // namespace qndl
