// SPDX-License-Identifier: GPL-3.0-or-later
// ui_art: draws the editor's pictures into BUILD_DIR/ui beside copies of
// the layout and the colour files, and the instruments' pictures into
// BUILD_DIR/instr_pic.
//     ui_art BUILD_DIR RESOURCES_DIR
#include "tools/ui_art/art_pictures.h"
#include "tools/ui_art/instrument_pictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ui_art BUILD_DIR RESOURCES_DIR\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    std::string error;
    if (!qndl::art::drawUiFolder(argv[2], std::string(argv[1]) + "/ui", error) ||
        !qndl::art::drawInstrumentPictures(std::string(argv[1]) + "/instr_pic", error)) {
        std::fprintf(stderr, "ui_art: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
