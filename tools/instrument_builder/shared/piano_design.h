// SPDX-License-Identifier: GPL-3.0-or-later
// What one piano's data is built from: its string scale, its bridge and
// the few voicing, damper and decay values that tell one piano from
// another. The shared piano parts (piano_parts.h) turn it into the strings,
// hammer, spectra, bridge, damper and resonance members of its record.
//
// Threads: build tool (one thread).
//
// Units: MIDI keys, Hz, seconds, dB; impedances as ratios to the string's
// wave impedance.
#pragma once

#include "tools/instrument_builder/shared/piano_scale.h"

#include <array>
#include <vector>

namespace qndl::instruments {

// The bridge and string losses as numbers the data is built from: the
// section boundaries, the bridge impedance per section and the decay rate
// they give a partial, the way the engine's modal solver forms it
// (2 f0 Re(1 / Z) per string, Z falling above the cutoff, the string's own
// losses on top). The spectra use the estimate to turn initial amplitudes
// into the energies the solver normalises to.
struct PianoBridge {
    // String-section boundaries (strictly increasing MIDI keys).
    std::vector<int> sectionNotes;
    // Per section: bridge impedance ratio, roll-off corner (Hz) and slope
    // (the engine's 10 log units per octave), the note's send into the
    // string resonance and the unison mistuning (Hz at A4, scaled with f0).
    std::vector<float> impedance;
    std::vector<float> cutoff;
    std::vector<float> rollOff;
    std::vector<float> noteResonance;
    std::vector<float> unisonDetune;

    // A section table at a key, interpolated as the engine does.
    double sectionValue(const std::vector<float>& table, int key) const;
    // The usual boundaries of a scale: both sides of the changes of string
    // count (a note's values are interpolated between boundaries, and the
    // prompt decay of N strings is N times that of one), the first plain
    // string, then one per octave from C4.
    static std::vector<int> usualSections(const PianoScale& scale);
};

struct PianoDesign {
    PianoScale scale;
    PianoBridge bridge;
    // The longest a note may sound, bass and top (s).
    float longestBass = 30.0f;
    float longestTop = 8.0f;
    // Hammer hardness at velocities 0, 0.25, 0.5, 0.75, 1.
    std::vector<float> hammerHardness = {0.45f, 0.7f, 1.0f, 1.3f, 1.9f};
    // Contact time of a medium blow (s) at the lowest key, at C4 and the
    // factor it falls by from C4 to the top.
    double contactBass = 4.0e-3;
    double contactMiddle = 2.0e-3;
    double contactTopFactor = 0.35;
    // The soft pedal: the attack recordings' gain, dB per partial, the
    // coefficient of the string the hammer barely reaches.
    float softAttackGain = 0.7f;
    std::vector<float> softPartialLevels = {0.0f, -1.0f, -2.0f, -3.0f, -4.0f, -5.0f, -6.0f, -7.0f, -8.0f};
    std::array<float, 2> softThirdString = {0.2f, 0.0f};
    // Soundboard modes (Hz) and their dips of the bridge impedance (dB).
    std::vector<float> boardModes = {105.0f, 180.0f, 265.0f, 370.0f, 510.0f, 690.0f, 930.0f};
    std::vector<float> boardModeDips = {-1.2f, -1.5f, -1.2f, -1.4f, -1.0f, -0.8f, -0.6f};
    // The level of the slow modes under the prompt one (dB), by key.
    std::vector<float> directSoundKeys = {21.0f, 48.0f, 60.0f, 72.0f, 108.0f};
    std::vector<float> directSoundDb = {14.0f, 15.0f, 7.0f, 12.0f, 20.0f};
    // Level added at the top of the velocity range (dB): 0 up to
    // velocity fortissimoFrom (0..1), falling linearly to fortissimoDb at 1.
    float fortissimoFrom = 0.8f;
    float fortissimoDb = 0.0f;
    // Each strike's random detune of every string partial (the engine's
    // amount: up to +-0.2 % of it each way).
    float strikeDetune = 0.05f;
    // The open strings' decay in the resonance bank against their own
    // strings' (under 1: they ring on longer than the partials that feed
    // them, as the many strings of a lifted pedal do).
    float openStringDecayFactor = 1.0f;
    // The last damped key.
    float lastDamperNote = 88.0f;
    // Time for 90 dB of damping (s): at the lowest key, falling by the
    // bass slope per key to key 48, from the middle value there by the
    // treble slope per key, never under the shortest.
    double dampingBass = 1.6;
    double dampingBassSlope = 1.0 / 27.0;
    double dampingMiddle = 0.6;
    double dampingTrebleSlope = 0.35 / 40.0;
    double dampingShortest = 0.25;
    // Attack recordings' level (times the mode level) at the lowest key and
    // its rise to the highest.
    double hammerNoiseBass = 0.18;
    double hammerNoiseRise = 0.5;
    // The keys of the attack recordings (kind 0), ascending.
    std::vector<int> attackKeys;

    // Recording keys every `step` semitones over the range, the top key last.
    static std::vector<int> everyFewKeys(const KeyRange& keys, int step);
};

}  // namespace qndl::instruments
