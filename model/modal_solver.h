// SPDX-License-Identifier: GPL-3.0-or-later
// Modal computation of one note: the stiff-string partials, their split
// into the coupled modes of a unison through the common bridge, the energy
// normalisation of the mode amplitudes and the alignment of their starting
// phases. Pure functions over plain inputs; the note record drives them.
//
// Units: frequencies in Hz, decay rates in 1/s (a mode decays as
// exp(-decay t)), amplitudes linear, phases in radians, losses and gains in
// dB, root offsets in rad/s. Mode tables hold one row per string of the
// unison and one column per computed partial (column n - 1 = partial n).
//
// Threads: model-update
//
// Failure: data that comes from an instrument file and cannot be computed
// (an unusable bridge, an empty spectrum, a root search that does not
// converge, a result that is not finite) makes solveNoteModes return false
// with a short reason and a table of N rows and 0 partials; the caller warns.
// Broken internal invariants (polynomial degrees, root counts, sizes the
// caller guarantees) are fatal assertions.
//
//     ModalInputs in = ...;            // note, bridge, spectrum, limits
//     ModeTable modes;
//     if (!solveNoteModes(in, modes, &why)) warningNotice("...%s", why);
#pragma once

#include "model/piano_model.h"
#include "params/records/interpolated_data.h"

#include <complex>
#include <cstdint>
#include <cstddef>
#include <vector>

namespace qndl {

using Complex = std::complex<double>;

// The four result matrices of one note, N x P each.
struct ModeTable {
    ModeMatrix frequencies;
    ModeMatrix decays;
    ModeMatrix amplitudes;
    ModeMatrix phases;

    size_t strings() const { return static_cast<size_t>(frequencies.rows); }
    size_t partials() const { return static_cast<size_t>(frequencies.columns); }
    // All four matrices N x P, zero.
    void resize(size_t strings, size_t partials);
};

// ----- bridge -----

// The bridge a note's strings are coupled through.
struct BridgeDescription {
    float impedance = 0.0f;        // must exceed 1e-20
    float cutoffFrequency = 0.0f;  // Hz, where the roll-off starts
    float qFactor = 0.0f;          // dB per octave above the cutoff
    const InterpolatedData* phaseCurve = nullptr;  // degrees over Hz; null or unusable: 0 (instrumentCurveAt)
    const std::vector<float>* resonanceFrequencies = nullptr;  // Hz, or multiples of f0 when the smallest < 50
    const std::vector<float>* resonanceGains = nullptr;        // dB, one per frequency
};

// The complex impedance Z(f) the bridge offers partial frequency f of a
// note of frequency f0 and base frequency f1, with the string loss L (dB).
// Magnitude impedance x 10^(0.1 (roll-off + L)) with a Gaussian bump of
// 10^(0.1 G exp(-h^2)), h = (f - F) / f1, per resonance above 2.5 f1,
// clamped to [1, 1e12]; phase the phase curve at f. False when the
// resonance lists are empty or of different lengths, the impedance is not
// above 1e-20 or the magnitude before the bumps not above 1e-40.
[[nodiscard]] bool bridgeImpedance(const BridgeDescription& bridge, double f0, double f1, double f,
                                   double lossDb, Complex& z);

// ----- coupled unison -----

// Coefficients, highest power first, of C(y) = -Z D(y) + i S(y), where
// D is the product of F_j(y) = beta_j y - pi ratio delta_j over the strings
// and S the sum over i of the products of F_j over j != i. Degree N.
std::vector<Complex> unisonPolynomial(Complex z, const std::vector<double>& beta,
                                      const std::vector<double>& delta, double ratio);

struct CoupledMode {
    double frequency;  // Hz
    double decay;      // 1/s
};

// The N modes of partial n (stiff-string frequency fn, ratio Y_n) of a
// unison whose strings sound at the fundamentals s_i (Hz), through the
// bridge impedance z: the roots of the characteristic polynomial, sorted by
// decay, fastest first; modes after the first decay at least
// decay0 / slowModeDecayRatio. False when the root search fails.
[[nodiscard]] bool coupledPartialModes(const std::vector<double>& stringFrequencies, double fn, double ratio,
                                       Complex z, double slowModeDecayRatio, std::vector<CoupledMode>& modes);

// ----- amplitudes and phases -----

// Index of the first element of largest absolute value in [first, last)
// (0 for an empty range).
size_t indexOfMaxMagnitude(const double* first, const double* last);

// Amplitudes from the partial amplitudes (at least P of them), normalised
// by the energy of each partial's coupled modes, with the rows after the
// first excited 10^(-0.05 directSoundDb) as strongly; phases 0 with
// randomPhase, else chosen from the highest partial down so that each
// partial's peak meets the running sum of the higher ones with the
// opposite sign. False, with *why set, when a partial's energy cannot be
// formed (decay sums of magnitude below 1e-20) or a frequency is not
// positive (or the lowest below 0.5 Hz).
[[nodiscard]] bool computeAmplitudesAndPhases(const std::vector<float>& partialAmplitudes, float engineRate,
                                              float directSoundDb, bool randomPhase, ModeTable& modes,
                                              const char** why);

// ----- the whole note -----

struct ModalInputs {
    float frequency = 0.0f;        // f0, Hz
    float inharmonicity = 0.0f;    // B
    float pitch = 0.0f;            // where the loss curves are read
    std::uint64_t randomSeed = 0;  // the coupling randomness' own stream
    std::vector<float> unisonDetune;  // one per string (N = its size, at least 1)
    float unisonInharmonicitySpread = 0.0f;  // percent of B per further string
    float decayIncreasePercent = 0.0f;
    float engineRate = 48000.0f;
    bool modelTypeOne = false;
    float pickupSymmetry = 0.0f;
    float maxModeFrequency = 20000.0f;
    float slowModeDecayRatio = 1.0f;
    float couplingRandomDepth = 0.0f;
    bool randomPhase = false;
    float directSoundDb = 0.0f;
    float detuneExponent = 0.0f;
    float bumpFrequency = 0.0f;
    float bumpBandwidth = 1.0f;
    float bumpGainDb = 0.0f;
    std::vector<float> partialRatios;  // empty: harmonic numbering
    const std::vector<float>* spectrum = nullptr;           // linear amplitude per partial
    const InterpolatedSurfaceData* lossCurves = nullptr;    // dB over Hz per key; null: no loss
    BridgeDescription bridge;
};

// The partial frequencies and decays of the note (no amplitudes): partials
// f_n = Y_n fc sqrt(1 + B n^2) up to 0.99 min(R / 2, maxModeFrequency),
// each split into N coupled modes (or, for one string, shifted and damped
// by 1 / Z), the decay increase added and every frequency divided by
// sqrt(1 + B). Draws one value per partial for the coupling randomness, from a stream
// of its own seeded with in.randomSeed (the same inputs give the same modes).
[[nodiscard]] bool computeModeFrequencies(const ModalInputs& in, ModeTable& modes, const char** why);

// Every step of the note: frequencies and decays, amplitudes and phases,
// the phase shifts of model type one and of the pickup symmetry, the
// resonance bump and the normalisation to a largest magnitude of 1. On
// failure the table has N rows and no partial and *why says what failed.
[[nodiscard]] bool solveNoteModes(const ModalInputs& in, ModeTable& modes, const char** why);

}  // namespace qndl
