// SPDX-License-Identifier: GPL-3.0-or-later
// What every built-in instrument's data shares about the engine's levels:
// the rate the data and recordings are made for and the level the modes
// are normalised to.
//
// Threads: build tool (one thread).
//
// Units: Hz; dB and the same as factors.
#pragma once

namespace qndl::instruments {

// The engine rate the data and recordings are made for (Hz).
inline constexpr float kDesignRate = 48000.0f;

// The level the strings' (or bars') modes are normalised to, and the same
// factor for the recordings that pass through the note's volume. The
// engine forgets a partial whose amplitude falls under 1e-6, does not
// start one under 2^-19 and ends a voice whose output stays under 1e-6,
// whatever the note's level: 52 dB down, a partial is forgotten 68 dB
// under its note's level and one that starts 62 dB under it is left out,
// below the output's noise and masked by the note's strong partials. The
// decay above -60 dB stays as it was; at 60 dB down the grand's top
// octave's decay over its first 3 s shortens (C7 from 2.8 to 1.6 s) and
// the first 50 ms of a mezzo-forte C3 lose a seventh of their centroid.
// The volume curve, which the engine holds at +20 dB or less, gives 28 dB
// of it back and the output offset the rest.
inline constexpr float kModeLevelDb = -52.0f;
inline constexpr float kModeLevel = 0.002512f;
inline constexpr float kVolumeCurveLiftDb = 28.0f;
// Sounds that skip the note's volume but pass the output offset (the
// pedal mechanism, the key's return) are scaled by this to keep their
// level: 10^((kModeLevelDb + kVolumeCurveLiftDb) / 20).
inline constexpr float kUnvoicedScale = 0.0631f;

}  // namespace qndl::instruments
