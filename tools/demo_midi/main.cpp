// SPDX-License-Identifier: GPL-3.0-or-later
// demo_midi: writes the demo performance, or one of the pieces of the
// tests' data, as a type-1 MIDI file:
//   demo_midi [--piece NAME] <output.mid>
// NAME: the speed measurements' counterpoint, pedalled or repeated
// (tools/demo_midi/test_pieces.h, tests/data/speed_<name>.mid), or the live
// check's pedalled-song or fugue (tools/demo_midi/dense_scores.h,
// tests/data/dense-pedalled-song.mid and four-voice-fugue.mid).
#include "tools/demo_midi/demo_score.h"
#include "tools/demo_midi/dense_scores.h"
#include "tools/demo_midi/test_pieces.h"

#include <cstdio>
#include <string>

namespace {

bool makePiece(const std::string& name, qndl::DemoScore& score) {
    if (name == "pedalled-song") {
        score = qndl::makePedalledSongScore();
        return true;
    }
    if (name == "fugue") {
        score = qndl::makeFugueScore();
        return true;
    }
    return qndl::makeTestPiece(name, score);
}

}  // namespace

int main(int argc, char** argv) {
    qndl::DemoScore score;
    const bool piece = argc == 4 && std::string(argv[1]) == "--piece";
    // A lone option ("--help") is not taken for the file to write.
    const bool option = argc == 2 && argv[1][0] == '-';
    if ((argc != 2 && !piece) || option || (piece && !makePiece(argv[2], score))) {
        std::fprintf(stderr,
                     "usage: demo_midi [--piece counterpoint|pedalled|repeated|pedalled-song|fugue] <output.mid>\n");
        return 2;
    }
    if (!piece) score = qndl::makeDemoScore();
    const char* path = argv[argc - 1];
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path));
    juce::MemoryOutputStream bytes;
    if (!qndl::demoMidiFile(score).writeTo(bytes, 1) || !out.replaceWithData(bytes.getData(), bytes.getDataSize())) {
        std::fprintf(stderr, "demo_midi: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
