// SPDX-License-Identifier: GPL-3.0-or-later
// demo_midi: writes one of the project's own pieces as a type-1 MIDI file.
//   demo_midi [--piece demo|pedalled-song|fugue] <output.mid>
// The demo performance is the default; the pedalled song and the fugue are
// the dense pieces of the tests' data (tests/data).
#include "tools/demo_midi/demo_score.h"
#include "tools/demo_midi/dense_scores.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const char* piece = "demo";
    int at = 1;
    if (argc == 4 && std::strcmp(argv[1], "--piece") == 0) {
        piece = argv[2];
        at = 3;
    }
    if (argc != at + 1) {
        std::fprintf(stderr, "usage: demo_midi [--piece demo|pedalled-song|fugue] <output.mid>\n");
        return 2;
    }
    juce::MidiFile file;
    if (std::strcmp(piece, "demo") == 0)
        file = qndl::demoMidiFile(qndl::makeDemoScore());
    else if (std::strcmp(piece, "pedalled-song") == 0)
        file = qndl::demoMidiFile(qndl::makePedalledSongScore(), qndl::kPedalledSongTitle);
    else if (std::strcmp(piece, "fugue") == 0)
        file = qndl::demoMidiFile(qndl::makeFugueScore(), qndl::kFugueTitle);
    else {
        std::fprintf(stderr, "demo_midi: no piece named %s (demo, pedalled-song, fugue)\n", piece);
        return 2;
    }
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[at]));
    juce::MemoryOutputStream bytes;
    if (!file.writeTo(bytes, 1) || !out.replaceWithData(bytes.getData(), bytes.getDataSize())) {
        std::fprintf(stderr, "demo_midi: cannot write %s\n", argv[at]);
        return 1;
    }
    return 0;
}
