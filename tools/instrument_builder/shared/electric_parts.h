// SPDX-License-Identifier: GPL-3.0-or-later
// What the electric pianos' records share (model type 1): a struck
// cantilever (a tine with its tone bar, or a reed) heard through its
// pickup. The vibrator moves almost sinusoidally, so the rows are the
// pickup's harmonics, the vibrator's own higher modes are extra partials
// that die within a fifth of a second, the damper's thump is the release
// sound, and the pickup's position-dependent gain (Pickup Distance) and
// quadratic shaper (Quadratic Effect) make the growl and bark of a hard
// blow. A tine note carries two rows (tine and tone bar) so that Pickup
// Symmetry can set how much of the fundamental the pickup hears. What
// differs between a tine and a reed comes from the design.
//
// Threads: build tool (one thread).
//
// Units: MIDI keys, Hz, seconds, dB.
#pragma once

#include "params/records/instrument_data.h"
#include "tools/instrument_builder/shared/piano_scale.h"

#include <vector>

namespace qndl::instruments {

struct ElectricDesign {
    KeyRange keys;
    // Rows a note (2: tine and tone bar; 1: a reed).
    int rows = 1;
    // T60 of partial 1 (s) by key, interpolated in log.
    std::vector<KeyAnchor> t60;
    // Where the vibrator's harmonics start to die faster (times f0) and how
    // fast (the engine's 10 log units of the bridge impedance per octave).
    double cutoffOverF0 = 1.2;
    double rollOff = 5.0;
    // The pickup's harmonics at a medium blow: dB under partial 1 per
    // harmonic, by key; at most `harmonics` of them, none above 16 kHz.
    std::vector<KeyAnchor> harmonicSlopeDb;
    int harmonics = 12;
    // The vibrator's second mode (times f0) and its level over the matched
    // harmonic row at a soft and a hard blow (dB).
    float bellRatio = 7.3f;
    float bellSoftDb = -8.0f;
    float bellHardDb = 6.0f;
    // The second row's level under the first (dB) and its mistuning (Hz at
    // A4, scaled with f0).
    float secondRowDb = 0.0f;
    float secondRowDetune = 0.0f;
    // The instrument's part of the pickup values (times the user's).
    float pickupSymmetry = 0.0f;
    float pickupDistance = 0.5f;
    float pickupNonlinearity = 0.0f;
    float quadraticEffect = 1.0f;
    // Hammer hardness at velocities 0, 0.25, 0.5, 0.75, 1; contact time of a
    // medium blow at the lowest key, at C4 and the factor to the top (s).
    std::vector<float> hammerHardness = {0.5f, 0.75f, 1.0f, 1.3f, 1.8f};
    double contactBass = 3.0e-3;
    double contactMiddle = 1.6e-3;
    double contactTopFactor = 0.4;
    // Time for 90 dB of damping (s) at the lowest and the highest key.
    double dampingBass = 0.35;
    double dampingTop = 0.12;
    // The damper's thump: the extra rows replayed at this frequency factor,
    // over this time (s, times the damping time), at this level.
    float thumpFrequency = 0.25f;
    float thumpTime = 0.4f;
    float thumpLevel = 0.05f;
    // Attack recordings' level (times the mode level) at the lowest key and
    // its rise to the highest; the keys of the attack recordings.
    double strikeNoiseBass = 0.1;
    double strikeNoiseRise = 0.1;
    std::vector<int> attackKeys;
    // The longest a note may sound, bass and top (s).
    float longestBass = 20.0f;
    float longestTop = 6.0f;
};

// The level the electric instruments' modes are normalised to: their notes
// have few partials, so they sit 32 dB higher than a piano's (a partial is
// forgotten 100 dB under its note, not 68), where the pickup's gain and
// the shaper see the vibrator's real swing (mode_levels.h).
inline constexpr float kElectricModeLevelDb = -20.0f;

// The estimated decay rate (1/s) of a row at the key and frequency, as the
// engine's modal solver forms it from the design.
double electricDecayRate(const ElectricDesign& e, int key, double frequency);

// The volume curve at keys 21, 36, 48, 60, 72, 84, 96 and 108 (dB, at most
// +20) and the output offset (dB).
void setElectricLevels(InstrumentData& d, const std::vector<float>& levelsDb, float outputDb);

// A speaker's front as the instrument's one board (for "Room mic"): a
// vertical baffle (orientation 1, as an upright's board) of `width` along
// the keyboard and `height`, `fromWall` in front of the wall, the
// speaker's centre `centre` above the floor (m); no lid; and the line out
// (shared/line_out_paths.h).
struct SpeakerBaffle {
    float width = 0.9f;
    float height = 0.55f;
    float fromWall = 0.3f;
    float centre = 0.3f;
};
void setSpeakerAndLineOut(InstrumentData& d, const SpeakerBaffle& speaker);

// A whole electric piano: the unread members, its identity, the shared
// parts from the design, then its own amplifier, paths and levels.
InstrumentData makeElectricPiano(const ElectricDesign& e, void (*identity)(InstrumentData&),
                                 void (*output)(InstrumentData&));

}  // namespace qndl::instruments
