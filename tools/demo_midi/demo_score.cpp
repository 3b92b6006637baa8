// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/demo_midi/demo_score.h"

#include "bas/notices.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string>

namespace qndl {

int keyOf(const std::string& name) {
    static constexpr int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    QNDL_ASSERT(name.size() >= 2 && name[0] >= 'A' && name[0] <= 'G');
    int key = kSteps[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#')
        ++key, ++at;
    else if (name[at] == 'b')
        --key, ++at;
    return key + 12 * (std::stoi(name.substr(at)) + 1);
}

std::vector<int> keysOf(const std::string& text, char separator) {
    std::vector<int> keys;
    std::istringstream in(text);
    std::string name;
    while (std::getline(in, name, separator))
        if (!name.empty()) keys.push_back(keyOf(name));
    return keys;
}

namespace {

constexpr int kTicksPerBeat = 960;
constexpr double kBeatsPerBar = 4.0;
// Keys release a little before the next note of the part, as a pianist's
// fingers do; the pedal carries the sound across.
constexpr double kArticulation = 0.03;

// How the left hand plays a bar's harmony.
enum class Figure { kFlowing, kPounding, kHigh, kRolled };

struct Bar {
    const char* harmony;  // left-hand voicing, lowest first
    const char* melody;   // right hand: "<note>[+<note>...] <beats>, ..."; "r" rests
    int dynamic;          // the bar's base velocity
    Figure figure;
};

// The piece, bar by bar: a lyric theme (bars 1-8), its climax down to A0
// (9-12), an una corda episode up to C8 (13-16) and the theme's return
// closing on D major (17-19).
constexpr std::array<Bar, 19> kBars = {{
    {"D2 A2 D3 F3 A3", "r 1, A4 1, D5 1.5, E5 0.5", 34, Figure::kFlowing},
    {"Bb1 F2 Bb2 D3 F3", "F5 2, D5 1, Bb4 1", 38, Figure::kFlowing},
    {"G1 D2 G2 Bb2 D3", "G4 1.5, A4 0.5, Bb4 1, D5 1", 42, Figure::kFlowing},
    {"A1 E2 G2 C#3 E3", "C#5 2, E5 1, A4 1", 46, Figure::kFlowing},
    {"D2 A2 D3 F3 A3", "D5 1, F5 1, A5 1.5, G5 0.5", 55, Figure::kFlowing},
    {"C2 A2 C3 F3 A3", "F5 1, E5 0.5, D5 0.5, C5 2", 60, Figure::kFlowing},
    {"Bb1 F2 Bb2 D3 F3", "D5 1, F5 1, Bb5 1.5, A5 0.5", 66, Figure::kFlowing},
    {"A1 E2 G2 C#3 E3", "G5 1, E5 1, C#5 1, A4 1", 70, Figure::kFlowing},
    {"G1 D2 G2 Bb2 D3", "D5+G5+Bb5 1.5, A5 0.5, G5 1, F5 1", 84, Figure::kPounding},
    {"F1 D2 A2 D3 F3", "D5+F5+A5 2, D6 1, C6 1", 92, Figure::kPounding},
    {"Bb0 F1 Bb1 D2 F2", "D5+F5+Bb5 1.5, C6 0.5, D6 1, F6 1", 100, Figure::kPounding},
    {"A0 E1 A1 C#2 E2", "A5+C#6+E6+A6 2, E6 1, C#6 1", 112, Figure::kPounding},
    {"F3 C4 F4 A4 C5", "C7 1, A6 1, F6 1, A6 1", 40, Figure::kHigh},
    {"C3 G3 C4 E4 G4", "G7 1, E7 1, C8 1, G7 1", 36, Figure::kHigh},
    {"D3 A3 D4 F4 A4", "F7 1, D7 1, A6 1, D7 1", 38, Figure::kHigh},
    {"Bb2 F3 Bb3 D4 F4", "D7 2, F6 1, Bb6 1", 34, Figure::kHigh},
    {"G1 D2 G2 Bb2 D3", "Bb4 1.5, A4 0.5, G4 1, D5 1", 58, Figure::kFlowing},
    {"A0 A1 E2 G2 C#3", "E5 1, G5 1, C#5 2", 48, Figure::kFlowing},
    {"D1 A1 D2 F#2 A2 D3", "A4+D5+F#5 4", 38, Figure::kRolled},
}};

// The last chord rings this many beats past its bar before the pedal lifts.
constexpr double kFinalRing = 2.0;

class ScoreWriter {
public:
    explicit ScoreWriter(DemoScore& score) : score_(score) {}

    void note(double beat, double length, int key, int velocity) {
        score_.notes.push_back({beat, length - kArticulation, key, std::clamp(velocity, 1, 127)});
    }
    void pedal(double beat, int controller, int value) { score_.pedals.push_back({beat, controller, value}); }

    void melody(double start, const std::string& text, int velocity) {
        std::istringstream in(text);
        std::string item;
        double beat = start;
        bool first = true;
        while (std::getline(in, item, ',')) {
            std::istringstream parts(item);
            std::string notes;
            double length = 0.0;
            parts >> notes >> length;
            QNDL_ASSERT(length > 0.0);
            // The first note of a bar leans; short notes are lighter.
            const int shaped = velocity + (first ? 6 : 0) - (length < 1.0 ? 5 : 0);
            if (notes != "r") {
                int spread = 0;
                for (int key : keysOf(notes, '+')) note(beat, length, key, shaped - 3 * spread++);
            }
            beat += length;
            first = false;
        }
    }

    void harmony(double start, const std::vector<int>& keys, int velocity, Figure figure) {
        switch (figure) {
        case Figure::kFlowing: {
            // Up and down the voicing in eighths.
            static constexpr int kOrder[8] = {0, 1, 2, 3, 4, 3, 2, 1};
            for (int i = 0; i < 8; ++i) {
                const int key = keys[static_cast<size_t>(kOrder[i]) % keys.size()];
                note(start + 0.5 * i, 0.5, key, velocity + (i == 0 ? 8 : i % 2 ? -6 : 0));
            }
            break;
        }
        case Figure::kPounding:
            // Octave bass on the beat, the chord answering on beats 3 and 4.
            note(start, 2.0, keys[0], velocity + 8);
            note(start, 2.0, keys[0] + 12, velocity + 4);
            for (double beat : {2.0, 3.0})
                for (size_t i = 2; i < keys.size(); ++i) note(start + beat, 1.0, keys[i], velocity - 8);
            break;
        case Figure::kHigh:
            // A bell-like bass note and a rippling middle voice.
            note(start, 4.0, keys[0], velocity + 4);
            for (int i = 0; i < 8; ++i)
                note(start + 0.5 * i, 0.5, keys[1 + i % 4] + 12, velocity - 6 + (i % 4 == 0 ? 4 : 0));
            break;
        case Figure::kRolled:
            // Spread from the bottom, held to the end.
            for (size_t i = 0; i < keys.size(); ++i)
                note(start + 0.08 * static_cast<double>(i), kBeatsPerBar + kFinalRing, keys[i],
                     velocity + 6 - 2 * static_cast<int>(i));
            break;
        }
    }

private:
    DemoScore& score_;
};

}  // namespace

DemoScore makeDemoScore() {
    DemoScore score;
    ScoreWriter writer(score);
    for (size_t b = 0; b < kBars.size(); ++b) {
        const Bar& bar = kBars[b];
        const double start = kBeatsPerBar * static_cast<double>(b);
        // Legato pedalling: up on the new harmony, down again just after.
        if (b > 0) writer.pedal(start, 64, 0);
        // The return of the theme is pedalled half way, to keep it clear.
        writer.pedal(start + 0.12, 64, b >= 16 && b < 18 ? 80 : 127);
        writer.harmony(start, keysOf(bar.harmony, ' '), bar.dynamic - 6, bar.figure);
        writer.melody(start, bar.melody, bar.dynamic + 8);
    }
    // Una corda for the quiet high episode.
    writer.pedal(12 * kBeatsPerBar - 0.25, 67, 127);
    writer.pedal(16 * kBeatsPerBar - 0.1, 67, 0);
    score.lengthBeats = kBeatsPerBar * static_cast<double>(kBars.size()) + kFinalRing;
    writer.pedal(score.lengthBeats, 64, 0);
    return score;
}

juce::MidiFile demoMidiFile(const DemoScore& score) {
    const auto ticks = [](double beat) { return std::round(beat * kTicksPerBeat); };
    juce::MidiMessageSequence conductor;
    conductor.addEvent(juce::MidiMessage::textMetaEvent(3, juce::String::fromUTF8(score.title.c_str())), 0);
    conductor.addEvent(juce::MidiMessage::tempoMetaEvent(static_cast<int>(std::lround(60.0e6 / score.beatsPerMinute))),
                       0);
    conductor.addEvent(juce::MidiMessage::timeSignatureMetaEvent(4, 4), 0);
    conductor.addEvent(juce::MidiMessage::endOfTrack(), ticks(score.lengthBeats + 1.0));

    juce::MidiMessageSequence piano;
    piano.addEvent(juce::MidiMessage::textMetaEvent(3, "Piano"), 0);
    piano.addEvent(juce::MidiMessage::programChange(1, 0), 0);
    for (const PedalMove& move : score.pedals)
        piano.addEvent(juce::MidiMessage::controllerEvent(1, move.controller, move.value), ticks(move.beat));
    for (const ScoreNote& n : score.notes) {
        piano.addEvent(juce::MidiMessage::noteOn(1, n.key, static_cast<juce::uint8>(n.velocity)), ticks(n.beat));
        piano.addEvent(juce::MidiMessage::noteOff(1, n.key, static_cast<juce::uint8>(40)), ticks(n.beat + n.length));
    }
    piano.addEvent(juce::MidiMessage::endOfTrack(), ticks(score.lengthBeats + 1.0));
    piano.sort();
    piano.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote(kTicksPerBeat);
    file.addTrack(conductor);
    file.addTrack(piano);
    return file;
}

}  // namespace qndl
