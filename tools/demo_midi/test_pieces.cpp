// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/demo_midi/test_pieces.h"

#include "bas/notices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

namespace qndl {

namespace {

constexpr double kBeatsPerBar = 4.0;
constexpr double kPi = 3.14159265358979323846;
// A legato key lifts this long (beats) before its part's next note.
constexpr double kLegato = 0.03;
// A restruck key lifts at least this long (beats) before it goes down again.
constexpr double kRestrikeGap = 0.02;
constexpr int kLowestKey = 21;
constexpr int kHighestKey = 108;

// A small generator of its own, so the pieces never change with the C
// library's: the same numbers on every machine.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : state_(seed) {}
    int below(int n) {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(n));
    }

private:
    std::uint32_t state_;
};

void addNote(DemoScore& score, double beat, double length, int key, int velocity) {
    score.notes.push_back({beat, length, std::clamp(key, kLowestKey, kHighestKey), std::clamp(velocity, 1, 127)});
}

// A key struck again while it is still held lifts just before.
void liftBeforeRestrikes(DemoScore& score) {
    std::map<int, size_t> lastOfKey;
    std::stable_sort(score.notes.begin(), score.notes.end(),
                     [](const ScoreNote& a, const ScoreNote& b) { return a.beat < b.beat; });
    for (size_t i = 0; i < score.notes.size(); ++i) {
        const ScoreNote& note = score.notes[i];
        const auto last = lastOfKey.find(note.key);
        if (last != lastOfKey.end()) {
            ScoreNote& before = score.notes[last->second];
            before.length = std::min(before.length, std::max(note.beat - before.beat - kRestrikeGap, kRestrikeGap));
        }
        lastOfKey[note.key] = i;
    }
}

DemoScore namedScore(const char* title, double beatsPerMinute) {
    DemoScore score;
    score.title = title;
    score.beatsPerMinute = beatsPerMinute;
    return score;
}

// The end of a piece: its length, the sustain pedal lifted there when it
// was pressed, and every restruck key lifted first.
DemoScore finishedScore(DemoScore& score, double lengthBeats) {
    score.lengthBeats = lengthBeats;
    if (!score.pedals.empty()) score.pedals.push_back({lengthBeats, 64, 0});
    liftBeforeRestrikes(score);
    return std::move(score);
}

bool hasPitchClass(const std::vector<int>& chord, int key) {
    return std::any_of(chord.begin(), chord.end(), [key](int k) { return (k - key) % 12 == 0; });
}

// The chord's keys from `from` on, `count` of them, upwards (or downwards),
// turning back at the keyboard's ends.
std::vector<int> arpeggio(const std::vector<int>& chord, int from, int count, int direction) {
    std::vector<int> keys;
    int key = from;
    while (!hasPitchClass(chord, key)) key += direction;
    for (int i = 0; i < count; ++i) {
        keys.push_back(key);
        do {
            if (key + direction > kHighestKey || key + direction < kLowestKey) direction = -direction;
            key += direction;
        } while (!hasPitchClass(chord, key));
    }
    return keys;
}

// ---- (a) four voices ---------------------------------------------------

struct VoicePart {
    int lowest, highest;  // the voice's own keys: no two voices share one
    int start;
    int loudness;  // added to the phrase's velocity
    std::vector<std::vector<double>> rhythms;  // bars' patterns, 4 beats each
};

// D minor, harmonic: D E F G A Bb C#.
bool inScale(int key) {
    static constexpr bool kScale[12] = {false, true, true, false, true, true, false, true, false, true, true, false};
    return kScale[((key % 12) + 12) % 12];
}

int scaleStep(int key, int direction) {
    do key += direction;
    while (!inScale(key));
    return key;
}

// The nearest of the chord's keys within the voice's range, leaning to
// the side the voice moves.
int nearestChordKey(const std::vector<int>& chord, int key, int direction, const VoicePart& part) {
    for (int distance = 0; distance < 12; ++distance)
        for (int side : {direction, -direction}) {
            const int k = key + side * distance;
            if (k >= part.lowest && k <= part.highest && hasPitchClass(chord, k)) return k;
        }
    return key;
}

}  // namespace

DemoScore makeCounterpointScore() {
    DemoScore score = namedScore("Sonavire LUMO speed: counterpoint", 112.0);
    // Two harmonies a bar, an eight-bar phrase.
    static const char* const kHarmonies[16] = {
        "D4 F4 A4",  "D4 G4 Bb4", "C#4 E4 A4", "D4 F4 A4",  "Bb4 D4 F4", "G4 Bb4 D4", "A4 C#4 E4", "A4 C#4 G4",
        "F4 A4 C4",  "Bb4 D4 F4", "G4 Bb4 E4", "A4 C#4 E4", "D4 F4 Bb4", "G4 Bb4 D4", "A4 C#4 E4", "D4 F4 A4",
    };
    constexpr int kBars = 28;
    std::vector<VoicePart> parts = {
        {72, 86, 77, 4, {{0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, {1, 0.5, 0.5, 1, 0.25, 0.25, 0.5},
                          {0.5, 0.25, 0.25, 0.5, 0.5, 1, 0.5, 0.5}, {1.5, 0.5, 0.5, 0.5, 1}}},
        {60, 71, 65, 0, {{0.5, 0.5, 1, 0.5, 0.5, 1}, {1, 0.5, 0.5, 0.5, 0.5, 1}, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}}},
        {48, 59, 53, 0, {{1, 0.5, 0.5, 1, 1}, {0.5, 0.5, 0.5, 0.5, 1, 0.5, 0.5}, {2, 0.5, 0.5, 1}}},
        {33, 47, 38, 2, {{1, 1, 1, 1}, {1, 0.5, 0.5, 1, 1}, {2, 1, 0.5, 0.5}}},
    };
    Dice dice(35);
    for (size_t v = 0; v < parts.size(); ++v) {
        const VoicePart& part = parts[v];
        int key = part.start;
        int direction = v % 2 ? -1 : 1;
        for (int bar = 0; bar < kBars; ++bar) {
            const bool last = bar == kBars - 1;
            const std::vector<double> rhythm =
                last ? std::vector<double>{4.0} : part.rhythms[static_cast<size_t>(dice.below(
                                                      static_cast<int>(part.rhythms.size())))];
            double beat = kBeatsPerBar * bar;
            for (double length : rhythm) {
                const int half = static_cast<int>(beat / 2.0) % 16;
                const std::vector<int> chord = keysOf(kHarmonies[last ? 15 : half], ' ');
                const bool onHarmony = std::fmod(beat, 2.0) == 0.0;
                if (dice.below(10) < 3) direction = -direction;
                int next = onHarmony ? nearestChordKey(chord, key, direction, part) : scaleStep(key, direction);
                if (next < part.lowest || next > part.highest) {
                    direction = -direction;
                    next = scaleStep(key, direction);
                }
                key = next;
                // Each phrase swells to its middle; the bar's first beat leans.
                const double phrase = std::fmod(beat, 8.0 * kBeatsPerBar) / (8.0 * kBeatsPerBar);
                const int velocity = 70 + static_cast<int>(std::lround(16.0 * std::sin(kPi * phrase))) +
                                     part.loudness + (std::fmod(beat, kBeatsPerBar) == 0.0 ? 6 : 0) -
                                     (length < 0.5 ? 4 : 0);
                addNote(score, beat, length - kLegato, key, std::clamp(velocity, 64, 96));
                beat += length;
            }
        }
    }
    return finishedScore(score, kBeatsPerBar * kBars);
}

DemoScore makePedalledScore() {
    DemoScore score = namedScore("Sonavire LUMO speed: pedalled", 84.0);
    struct PedalledBar {
        const char* chord;  // the bar's harmony (its pitch classes count, not the octave)
        const char* bass;   // where the left hand's arpeggio starts
        const char* top;    // where the right hand's starts
        const char* melody;  // two notes, on beats 1 and 3, doubled an octave below
        int dynamic;
    };
    static const PedalledBar kBars[] = {
        {"Db4 F4 Ab4", "Db1", "F4", "Ab5 F5", 40},      {"Bb4 Db4 F4", "Bb0", "Db4", "F5 Db5", 46},
        {"Gb4 Bb4 Db4", "Gb1", "Bb3", "Eb5 Db5", 52},   {"Ab4 C4 Eb4 Gb4", "Ab0", "C4", "C5 Eb5", 58},
        {"Db4 F4 Ab4", "Db1", "Ab4", "F5 Ab5", 64},     {"F4 A4 C4 Eb4", "F1", "A4", "C6 A5", 72},
        {"Bb4 Db4 F4", "Bb0", "F4", "Bb5 Db6", 80},     {"Eb4 G4 Bb4 Db4", "Eb1", "G4", "Eb6 Db6", 88},
        {"Ab4 C4 Eb4", "Ab0", "C5", "C6 Eb6", 96},      {"F4 A4 C4", "A0", "C5", "F6 C6", 104},
        {"Bb4 Db4 F4 Ab4", "Bb0", "F5", "Ab6 F6", 110},  {"Eb4 G4 Bb4", "Eb1", "G4", "G6 Eb6", 104},
        {"Ab4 C4 Eb4 Gb4", "Ab0", "Eb4", "Gb6 Eb6", 92}, {"Db4 F4 Ab4", "Db1", "F4", "F6 Db6", 80},
        {"Gb4 Bb4 Db4", "Gb0", "Db4", "Db6 Bb5", 70},   {"Eb4 Gb4 Bb4", "Eb1", "Bb3", "Bb5 Gb5", 62},
        {"Ab4 C4 Eb4", "Ab0", "C4", "Ab5 Eb5", 54},     {"Ab4 C4 Eb4 Gb4", "Ab1", "Eb4", "Gb5 C5", 48},
        {"Db4 F4 Ab4", "Db1", "F4", "F5 Ab5", 42},      {"Db4 F4 Ab4", "Db1", "Ab4", "Db6 Db6", 36},
    };
    constexpr int kSextuplets = 24;  // a hand's notes in a bar
    int bar = 0;
    for (const PedalledBar& b : kBars) {
        const double start = kBeatsPerBar * bar;
        const std::vector<int> chord = keysOf(b.chord, ' ');
        // The pedal changes with the harmony: up on the bar, down again
        // just after the new bass.
        if (bar > 0) score.pedals.push_back({start, 64, 0});
        score.pedals.push_back({start + 0.15, 64, 127});
        for (int hand = 0; hand < 2; ++hand) {
            const int from = keyOf(hand == 0 ? b.bass : b.top);
            std::vector<int> keys = arpeggio(chord, from, kSextuplets / 2, 1);
            const std::vector<int> down = arpeggio(chord, keys.back(), kSextuplets / 2 + 1, -1);
            keys.insert(keys.end(), down.begin() + 1, down.end());
            for (int i = 0; i < kSextuplets; ++i) {
                // Each sweep swells to its turn.
                const int rise = 8 - std::abs(i - kSextuplets / 2) * 8 / (kSextuplets / 2);
                const int velocity = b.dynamic - 8 + rise + (i % 6 == 0 ? 5 : 0) - (hand == 0 ? 0 : 4);
                addNote(score, start + i / 6.0, 1.0 / 6.0 - kLegato, keys[static_cast<size_t>(i)], velocity);
            }
        }
        // The bass rings its octave on the bar.
        const int bass = keyOf(b.bass);
        addNote(score, start, kBeatsPerBar - kLegato, bass, b.dynamic + 6);
        addNote(score, start, kBeatsPerBar - kLegato, bass + 12, b.dynamic + 2);
        const std::vector<int> melody = keysOf(b.melody, ' ');
        for (size_t m = 0; m < melody.size(); ++m) {
            const double beat = start + 2.0 * static_cast<double>(m);
            addNote(score, beat, 2.0 - kLegato, melody[m], b.dynamic + 12);
            addNote(score, beat, 2.0 - kLegato, melody[m] - 12, b.dynamic + 4);
        }
        ++bar;
    }
    return finishedScore(score, kBeatsPerBar * bar + 2.0);
}

DemoScore makeRepeatedScore() {
    DemoScore score = namedScore("Sonavire LUMO speed: repeated", 132.0);
    static const char* const kChords[6][2] = {
        // left hand, right hand
        {"D2 A2 D3", "F4 A4 D5 F5"},   {"Bb1 F2 Bb2", "D4 F4 Bb4 D5"}, {"G1 D2 G2", "Bb4 D5 G5 Bb5"},
        {"A1 E2 A2", "C#5 E5 G5 A5"},  {"F1 C2 F2", "A4 C5 F5 A5"},    {"A1 E2 A2", "E5 G5 C#6 E6"},
    };
    constexpr int kBars = 24;
    Dice dice(54);
    for (int bar = 0; bar < kBars; ++bar) {
        const double start = kBeatsPerBar * bar;
        const std::vector<int> left = keysOf(kChords[bar % 6][0], ' ');
        const std::vector<int> right = keysOf(kChords[bar % 6][1], ' ');
        const int section = (bar / 3) % 4;
        const auto accent = [&dice](double beat) { return (std::fmod(beat, 1.0) == 0.0 ? 8 : 0) + dice.below(5); };
        // Sections of three bars: chords in eighths, dry; the top note
        // repeated in sixteenths over the left hand's chords, pedalled;
        // chords in triplets with the pedal held through; two notes
        // alternating in sixteenths over repeated bass octaves, pedalled.
        if (section != 0 && bar % 3 == 0) score.pedals.push_back({start + 0.05, 64, 127});
        if (section != 0 && bar % 3 == 2) score.pedals.push_back({start + kBeatsPerBar - 0.05, 64, 0});
        if (section == 0 || section == 2) {
            const int perBeat = section == 0 ? 2 : 3;
            for (int i = 0; i < 4 * perBeat; ++i) {
                const double beat = start + static_cast<double>(i) / perBeat;
                const double length = 0.6 / perBeat;
                for (int key : left) addNote(score, beat, length, key, 108 + accent(beat - start));
                for (int key : right) addNote(score, beat, length, key, 110 + accent(beat - start));
            }
        } else {
            for (int i = 0; i < 16; ++i) {
                const double beat = start + 0.25 * i;
                const int top = section == 1 ? right.back() : right[static_cast<size_t>(right.size() - 1 - i % 2)];
                addNote(score, beat, 0.18, top, 112 + accent(beat - start));
            }
            for (int b = 0; b < 4; ++b) {
                const double beat = start + b;
                if (section == 1) {
                    for (int key : left) addNote(score, beat, 0.5, key, 104 + accent(0.0));
                } else {
                    for (double half : {0.0, 0.5}) {
                        addNote(score, beat + half, 0.4, left[0], 110 + accent(half));
                        addNote(score, beat + half, 0.4, left[0] + 12, 106 + accent(half));
                    }
                }
            }
        }
    }
    // A last chord, struck and held with the pedal.
    const double end = kBeatsPerBar * kBars;
    score.pedals.push_back({end + 0.05, 64, 127});
    for (int key : keysOf("D1 D2 A2 D3 F4 A4 D5 F5 A5 D6", ' ')) addNote(score, end, 3.0, key, 124);
    return finishedScore(score, end + 4.0);
}

const std::vector<std::string>& testPieceNames() {
    static const std::vector<std::string> names = {"counterpoint", "pedalled", "repeated"};
    return names;
}

bool makeTestPiece(const std::string& name, DemoScore& score) {
    if (name == "counterpoint")
        score = makeCounterpointScore();
    else if (name == "pedalled")
        score = makePedalledScore();
    else if (name == "repeated")
        score = makeRepeatedScore();
    else
        return false;
    return true;
}

}  // namespace qndl
