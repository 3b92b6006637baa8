// SPDX-License-Identifier: GPL-3.0-or-later
// Per-note physical data: the pieces of a note record's update that are
// plain arithmetic (the velocity law, the equaliser slope over the note's
// harmonics, the choice of the two attack recordings around the pitch, the
// shaping of the partial spectrum, the pickup pair) and the checked reading
// of instrument curves that come straight from a file.
//
// Units: frequencies in Hz, levels in dB where named, gains linear,
// pitches as fractional MIDI notes, slopes in dB per Hz.
//
// Threads: model-update; audio (no lock, no allocation)
// (velocityGain alone is called on the audio thread)
//
// Failure: an instrument curve that cannot be evaluated counts as its
// neutral value, with one warning for each such curve met
// (instrumentCurveAt). Attack recordings out of key order are a broken
// invariant ("frrbmp" 1370); the rest is total.
//
//     const float w = velocityGain(0.5f, 40.0f, 10.0f, 0, curve);
//     AttackBracket b = bracketAttackRecordings(recordings, note.pitch);
//     note.equalizerSlope = equalizerSlope(f0, set.userValues().equalizer);
#pragma once

#include "model/piano_model.h"
#include "params/records/interpolated_data.h"

#include <array>
#include <vector>

namespace qndl {

// The gain of velocity v (0..1), never above 1. Exponential law (law not
// 0): exp(D 0.115 / (1 - 1/R) (v - 1)); curve law: 0.5 (4/3 v)^(0.05 D /
// log10 R) x 10^(0.05 C(v)), C in dB (0 when the curve cannot be evaluated).
float velocityGain(float v, float dynamicsDb, float dynamicsRatio, int exponentialLaw,
                   const InterpolatedData& velocityCurve) noexcept;

// The least-squares slope (dB per Hz) of the equaliser (dB over Hz) over
// the harmonics f0, 2 f0, ... up to max(7000, 2 f0 + 1); a rising slope
// is halved. 0 for f0 = 0 (or not finite) or an equaliser that cannot be
// evaluated.
float equalizerSlope(float f0, const InterpolatedData& equalizer);

// The recordings a note plays and their weights. The first sample is never
// the shorter one; without a second sample its weight is 0.
struct AttackBracket {
    std::array<const SampleBuffer*, 2> samples{};
    std::array<float, 2> weights{};
};

// The recordings below and at or above the pitch, weighted linearly by the
// whole semitones between them; at or beyond the ends the end recording
// alone with weight 1. No recordings: no samples, weights 0.
AttackBracket bracketAttackRecordings(const AttackRecordings& recordings, float pitch);

// What shapes a note's partial spectrum.
struct SpectrumShape {
    float frequency = 0.0f;          // f0
    float inharmonicity = 0.0f;      // B, places the partials for the equaliser and lid
    float inharmonicityTable = 0.0f; // B', places them for the character window
    const InterpolatedData* logEqualizer = nullptr;  // dB over ln Hz
    const InterpolatedData* lidCurve = nullptr;      // dB over ln Hz
    float lidPosition = 1.0f;        // 0 closed .. 1 open
    const std::vector<float>* noteProfile = nullptr; // dB per partial
    float character = 1.0f;
    float characterCentre = 0.0f;    // Hz
    float characterBandwidth = 1.0f; // Hz
    float envelopeLevel = 1.0f;
    float envelopeSlope = 0.0f;      // nepers per partial
};

// Applies the equaliser and lid, the note profile and the character to the
// linear amplitudes (partial k at index k - 1). A character of 1 leaves the
// envelope distance unchanged.
void shapeSpectrum(std::vector<float>& amplitudes, const SpectrumShape& shape);

// The two pickups of an electric instrument at string positions a and b
// with levels e and f: each partial scaled by |(p e + q f) / (p + q)| with
// p = sin(pi a k), q = sin(pi b k), and a tilt of 10^(5e-6 k (|e| - |f|)
// f0 d); c sets the floor of the denominator.
void applyPickupPair(std::vector<float>& amplitudes, float f0, float a, float b, float c, float d, float e, float f);

// An instrument curve read directly at x: its value holding the ends;
// `neutral` for a curve without values; `neutral` with one warning (naming
// `role`) for a curve of another dimension or without a finite value. The
// same bad curve is reported once.
float instrumentCurveAt(const InterpolatedData& curve, float x, float neutral, const char* role);

// Entry `index` of an instrument list, or `neutral` with one warning (for
// each such list met) when the list is too short.
float instrumentListEntry(const std::vector<float>& list, size_t index, float neutral, const char* role);

// Entry key - 1 of an instrument per-key table of vectors, or null with one
// warning (for each such table met) when the table does not reach the key.
const std::vector<float>* instrumentKeyEntry(const std::vector<std::vector<float>>& table, int key,
                                             const char* role);

}  // namespace qndl
