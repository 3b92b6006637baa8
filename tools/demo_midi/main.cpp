// SPDX-License-Identifier: GPL-3.0-or-later
// demo_midi: writes the demo performance as a type-1 MIDI file.
//   demo_midi <output.mid>
#include "tools/demo_midi/demo_score.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_midi <output.mid>\n");
        return 2;
    }
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[1]));
    juce::MemoryOutputStream bytes;
    if (!qndl::demoMidiFile(qndl::makeDemoScore()).writeTo(bytes, 1) ||
        !out.replaceWithData(bytes.getData(), bytes.getDataSize())) {
        std::fprintf(stderr, "demo_midi: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
