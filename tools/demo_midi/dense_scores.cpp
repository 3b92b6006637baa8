// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/demo_midi/dense_scores.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qndl {

namespace {

constexpr double kBeatsPerBar = 4.0;
// Keys release a little before the next note of their part.
constexpr double kArticulation = 0.03;

void addNote(DemoScore& score, double beat, double length, int key, int velocity) {
    score.notes.push_back({beat, std::max(length - kArticulation, 0.02), std::clamp(key, 21, 108),
                           std::clamp(velocity, 1, 127)});
}

// One key sounds once at a time, as on a piano: a note that starts where
// the same key already sounds ends the earlier one just before it, and of
// two starting together only the louder stays.
void tidyRepeatedKeys(DemoScore& score) {
    std::vector<ScoreNote>& notes = score.notes;
    std::stable_sort(notes.begin(), notes.end(), [](const ScoreNote& a, const ScoreNote& b) {
        if (a.beat != b.beat) return a.beat < b.beat;
        return a.velocity > b.velocity;
    });
    std::vector<ScoreNote> kept;
    std::array<int, 128> last{};
    last.fill(-1);
    for (const ScoreNote& n : notes) {
        const int k = last[static_cast<size_t>(n.key)];
        if (k >= 0) {
            ScoreNote& earlier = kept[static_cast<size_t>(k)];
            if (n.beat - earlier.beat < 0.05) continue;
            earlier.length = std::min(earlier.length, n.beat - earlier.beat - 0.02);
        }
        last[static_cast<size_t>(n.key)] = static_cast<int>(kept.size());
        kept.push_back(n);
    }
    notes.swap(kept);
}

// ----- the pedalled song -----

struct SongBar {
    const char* bass;    // left hand: the arpeggio's notes, lowest first
    const char* chord;   // right hand: the repeated chord
    const char* melody;  // the octave melody's four notes, one a beat
    int dynamic;
};

// E flat major, 100 beats a minute: a theme (1-8), its climb to
// fortissimo (9-14) and a quiet close (15-20).
constexpr std::array<SongBar, 20> kSongBars = {{
    {"Eb1 Bb1 Eb2 G2 Bb2", "G4 Bb4 Eb5", "Bb5 G5 Ab5 Bb5", 48},
    {"C2 G2 C3 Eb3 G3", "G4 C5 Eb5", "C6 Bb5 G5 Eb5", 52},
    {"Ab1 Eb2 Ab2 C3 Eb3", "Ab4 C5 Eb5", "F5 Eb5 C5 Ab5", 56},
    {"Bb1 F2 Bb2 D3 F3", "F4 Bb4 D5", "Bb5 D6 C6 Bb5", 60},
    {"G1 D2 G2 Bb2 D3", "G4 Bb4 D5", "D6 Eb6 D6 Bb5", 62},
    {"C2 G2 C3 Eb3 G3", "G4 C5 Eb5", "Eb6 G6 F6 Eb6", 66},
    {"F1 C2 F2 Ab2 C3", "Ab4 C5 F5", "D6 C6 Ab5 F5", 70},
    {"Bb0 F1 Bb1 D2 F2", "F4 Ab4 Bb4 D5", "Bb5 C6 D6 F6", 74},
    {"Eb1 Bb1 Eb2 G2 Bb2", "G4 Bb4 Eb5 G5", "G6 F6 Eb6 Bb5", 82},
    {"Ab0 Eb1 Ab1 C2 Eb2", "Ab4 C5 Eb5 Ab5", "C7 Bb6 Ab6 Eb6", 88},
    {"F1 C2 F2 A2 C3", "A4 C5 F5 A5", "F6 A6 C7 A6", 94},
    {"Bb0 F1 Bb1 D2 F2", "Bb4 D5 F5 Bb5", "D7 C7 Bb6 F6", 100},
    {"C1 G1 C2 E2 G2", "C5 E5 G5 Bb5 C6", "E7 G7 E7 C7", 108},
    {"F0 C1 F1 Ab1 C2", "C5 F5 Ab5 C6 F6", "F7 Ab7 C8 Ab7", 116},
    {"Bb1 F2 Bb2 D3 F3", "F4 Bb4 D5", "D6 C6 Bb5 Ab5", 62},
    {"Eb2 Bb2 Eb3 G3 Bb3", "G4 Bb4 Eb5", "G5 F5 Eb5 Bb4", 54},
    {"Ab1 Eb2 Ab2 C3 Eb3", "Ab4 C5 Eb5", "C5 Eb5 Ab5 C6", 50},
    {"Bb1 F2 Bb2 D3 Ab3", "F4 Ab4 D5", "Bb5 Ab5 F5 D5", 46},
    {"Eb1 Bb1 Eb2 G2 Bb2", "G4 Bb4 Eb5", "Eb5 G5 Bb5 Eb6", 40},
    {"Eb1 Bb1 Eb2 G2 Bb2 Eb3", "G4 Bb4 Eb5 G5", "Eb6 Eb6 Eb6 Eb6", 34},
}};

// The last chord rings this many beats before the pedal lifts.
constexpr double kSongRing = 3.0;

}  // namespace

DemoScore makePedalledSongScore() {
    DemoScore score;
    score.title = kPedalledSongTitle;
    score.beatsPerMinute = 100.0;
    for (size_t b = 0; b < kSongBars.size(); ++b) {
        const SongBar& bar = kSongBars[b];
        const double start = kBeatsPerBar * static_cast<double>(b);
        const std::vector<int> bass = keysOf(bar.bass, ' ');
        const std::vector<int> chord = keysOf(bar.chord, ' ');
        const std::vector<int> melody = keysOf(bar.melody, ' ');
        const bool last = b + 1 == kSongBars.size();
        // Legato pedalling twice a bar; the quiet close half pedalled.
        for (double half : {0.0, 2.0}) {
            if (b > 0 || half > 0.0) score.pedals.push_back({start + half, 64, 0});
            score.pedals.push_back({start + half + 0.1, 64, b >= 14 && b < 18 ? 70 : 127});
        }
        if (last) {
            // Rolled from the bottom, held to the end.
            const std::vector<int> all = [&] {
                std::vector<int> keys = bass;
                keys.insert(keys.end(), chord.begin(), chord.end());
                keys.push_back(melody[0]);
                return keys;
            }();
            for (size_t i = 0; i < all.size(); ++i)
                addNote(score, start + 0.06 * static_cast<double>(i), kBeatsPerBar + kSongRing, all[i],
                        bar.dynamic + 10 - static_cast<int>(i));
            continue;
        }
        // Left hand: sixteenths up the arpeggio over three octaves and down.
        std::vector<int> run;
        for (int octave = 0; octave < 2; ++octave)
            for (int key : bass) run.push_back(key + 12 * octave);
        for (int i = 0; i < 16; ++i) {
            const int at = i < 8 ? i : 16 - i;
            const int key = run[static_cast<size_t>(at * static_cast<int>(run.size() - 1) / 8)];
            addNote(score, start + 0.25 * i, 0.25, key, bar.dynamic - 8 + (i % 4 == 0 ? 8 : 0));
        }
        // Right hand: the chord on every off-beat eighth, the melody in
        // octaves on the beats.
        for (int beat = 0; beat < 4; ++beat) {
            for (int key : chord) addNote(score, start + beat + 0.5, 0.5, key, bar.dynamic - 10);
            const int top = melody[static_cast<size_t>(beat)];
            addNote(score, start + beat, 1.0, top, bar.dynamic + 10);
            addNote(score, start + beat, 1.0, top - 12, bar.dynamic + 4);
        }
    }
    score.lengthBeats = kBeatsPerBar * static_cast<double>(kSongBars.size()) + kSongRing;
    score.pedals.push_back({score.lengthBeats, 64, 0});
    tidyRepeatedKeys(score);
    return score;
}

// ----- the fugue -----

namespace {

// D minor, its leading note raised.
constexpr int kScaleSteps[7] = {0, 2, 3, 5, 7, 8, 11};

// The key of scale degree `degree` counted from `tonic` (a key).
int degreeKey(int tonic, int degree) {
    const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    const int step = degree - 7 * octave;
    return tonic + 12 * octave + kScaleSteps[step];
}

struct Step {
    int degree;
    double beats;
};

// The subject (two bars) and the counter-subject (two bars of running
// sixteenths and eighths), in degrees from the entry's tonic.
constexpr std::array<Step, 12> kSubject = {{{0, 1.0},
                                            {4, 1.0},
                                            {5, 0.5},
                                            {4, 0.25},
                                            {3, 0.25},
                                            {2, 0.5},
                                            {1, 0.5},
                                            {2, 0.5},
                                            {0, 0.5},
                                            {1, 0.5},
                                            {-1, 0.5},
                                            {0, 1.5}}};
constexpr std::array<int, 24> kCounterSubject = {7, 6, 5, 4, 3, 4, 5, 3, 4, 2, 3, 1, 2, 3, 4, 5,
                                                 6, 5, 4, 3, 2, 1, 0, -1};

// A small deterministic generator for the free parts.
class Walk {
public:
    explicit Walk(std::uint32_t seed) : state_(seed) {}
    int next(int range) {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>((state_ >> 16) % static_cast<std::uint32_t>(range));
    }

private:
    std::uint32_t state_;
};

struct FugueVoice {
    int tonic;       // the key of its degree 0
    int entryBar;    // the bar its subject enters
    int entryShift;  // 0: the subject on the tonic, 4: the answer on the dominant
    int lowDegree;   // its range, in degrees from the tonic
    int highDegree;
    int velocity;
};

constexpr int kFugueBars = 26;
constexpr double kFugueRing = 3.0;

// One voice: its subject, the counter-subject, then free lines, a second
// entry of the subject half way, and the last chord's note.
void writeVoice(DemoScore& score, const FugueVoice& v, int finalDegree, std::uint32_t seed) {
    Walk walk(seed);
    double beat = kBeatsPerBar * v.entryBar;
    const auto play = [&](int degree, double length, int accent) {
        addNote(score, beat, length, degreeKey(v.tonic, degree), v.velocity + accent);
        beat += length;
    };
    const auto subject = [&](int shift) {
        for (const Step& s : kSubject) play(s.degree + shift, s.beats, s.beats >= 1.0 ? 6 : 0);
    };
    subject(v.entryShift);
    for (size_t i = 0; i < kCounterSubject.size(); ++i)
        play(kCounterSubject[i] - 3, i < 16 ? 0.25 : 0.5, i % 4 == 0 ? 4 : -4);
    // Free lines: a bar of sixteenths or of eighths in turn, moving by
    // steps and small leaps within the voice's range.
    int degree = 0;
    const double secondEntry = kBeatsPerBar * (v.entryBar + 12);
    bool secondDone = false;
    const double end = kBeatsPerBar * (kFugueBars - 1);
    int bar = 0;
    while (beat + 1e-9 < end) {
        if (!secondDone && beat + 1e-9 >= secondEntry && beat + 2.0 * kBeatsPerBar <= end) {
            subject(4 - v.entryShift);  // the other of subject and answer
            secondDone = true;
            continue;
        }
        const double length = (bar + v.entryBar) % 2 == 0 ? 0.25 : 0.5;
        for (double t = 0.0; t + 1e-9 < kBeatsPerBar && beat + 1e-9 < end; t += length) {
            static constexpr int kMoves[8] = {1, -1, 1, -1, 2, -2, 3, -1};
            degree += kMoves[walk.next(8)];
            if (degree > v.highDegree) degree -= 4;
            if (degree < v.lowDegree) degree += 4;
            play(degree, length, t == 0.0 ? 6 : walk.next(5) - 4);
        }
        ++bar;
    }
    play(finalDegree, kBeatsPerBar + kFugueRing, 4);
}

}  // namespace

DemoScore makeFugueScore() {
    DemoScore score;
    score.title = kFugueTitle;
    score.beatsPerMinute = 96.0;
    const int d = keyOf("D4");
    // Alto, soprano (the answer), tenor, bass.
    const std::array<FugueVoice, 4> voices = {{{d - 12, 0, 0, 0, 10, 58},
                                               {d, 2, 4, 0, 11, 62},
                                               {d - 12, 4, 0, -5, 5, 56},
                                               {d - 24, 6, 4, -4, 7, 64}}};
    // The last chord: D minor over the low D.
    const std::array<int, 4> finalDegrees = {4, 9, 0, 0};
    for (size_t i = 0; i < voices.size(); ++i)
        writeVoice(score, voices[i], finalDegrees[i], 0x5eed0000u + static_cast<std::uint32_t>(i));
    // The pedal only at the two cadences and under the last chord.
    for (int bar : {12, 18}) {
        score.pedals.push_back({kBeatsPerBar * bar + 0.1, 64, 127});
        score.pedals.push_back({kBeatsPerBar * bar + 1.9, 64, 0});
    }
    score.pedals.push_back({kBeatsPerBar * (kFugueBars - 1) + 0.1, 64, 127});
    score.lengthBeats = kBeatsPerBar * kFugueBars + kFugueRing;
    score.pedals.push_back({score.lengthBeats, 64, 0});
    tidyRepeatedKeys(score);
    return score;
}

}  // namespace qndl
