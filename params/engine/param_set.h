// SPDX-License-Identifier: GPL-3.0-or-later
// `Param`: a parameter set, an instrument's data seen through a preset's user values
// and the engine settings, with the caches the engine reads and the
// per-note values the model builder asks for.
//
// Every per-note getter takes a MIDI note (a float; fractional pitches are
// allowed) and needs instrument data. Instrument and user curves that
// cannot be evaluated (no values, or values of another dimension) count as
// their neutral value: 1 for a factor, 0 for an offset. The instrument
// members each getter reads are listed in params/DESIGN-groups.md.
#pragma once

#include "params/sync/guard_word.h"
#include "params/records/interpolated_data.h"

#include <array>
#include <vector>

namespace qndl {

struct EngineSettings;
struct InstrumentData;
struct UserValues;

class Param {
public:
    static constexpr int kResponseMapSize = 129;
    // Selectors of the response maps, in the engine's order.
    enum ResponseMap : int { kVelocityMap = 0, kNoteOffVelocityMap = 1, kSustainVelocityMap = 2 };

    virtual ~Param();

    // The three parts the set is made of.
    virtual const InstrumentData* instrumentData() const = 0;
    virtual const UserValues& userValues() const = 0;
    virtual UserValues& userValues() = 0;
    virtual const EngineSettings& engineSettings() const = 0;
    virtual EngineSettings& engineSettings() = 0;

    // ----- caches -----
    // First and last MIDI note with string data, inclusive; -1 and 127 when
    // the instrument does not restrict them.
    int lowestNote() const { return lowestNote_; }
    int highestNote() const { return highestNote_; }
    float pedalThreshold() const { return pedalThreshold_; }
    // The 129-point response map of a selector: entry i is the curve at
    // i / 127, clamped to 0..1.
    const std::array<float, kResponseMapSize>& responseMap(int selector) const;
    // The user Equalizer with natural-logarithm frequency keys (values dB).
    const InterpolatedData& logEqualizer() const { return logEqualizer_; }
    // Output sources, one per output; reading them before buildOutputList
    // is a broken invariant.
    const std::vector<unsigned>& outputSources() const;
    bool isPrepared() const { return prepared_; }

    // Output sources for the Output Mode: 0 and 1 (stereo, head), 0 (mono),
    // the indices of the enabled microphones (microphones). Marks the set
    // prepared.
    void buildOutputList();
    // Recomputes the note range, the three response maps and the log
    // Equalizer. The set must be prepared.
    void updateCaches();
    // Checks the instrument data, the user values and the guard words; a
    // bad guard word is fatal, inconsistent user values are a warning.
    static void check(const Param& set, const char* sourceName);
    // Host rate at least 11000, requested engine rate at most 192000, and
    // 11000 when the engine rate would fall below 11000.
    static void clampEngineSettings(Param& set);
    // Host rate x engine part / host part of the ratio in force.
    float engineSampleRate() const;
    // Position (x, y, z, metres) of an output's source for the Output Mode.
    std::vector<float> outputSourcePosition(unsigned output) const;

    // ----- per-note values -----
    float inharmonicityCentsAt(float note) const;  // at most 1200
    float inharmonicityAt(float note) const;       // B = cents x ln 4 / 1200
    float inharmonicityTableAt(float note) const;  // index note - 1; 0 outside
    unsigned stringCountAt(float note) const;      // 1 to 31; 0 outside the table
    std::vector<float> unisonDetuneAt(float note) const;  // cents, one per string
    float impedanceAt(float note) const;
    float cutoffFrequencyAt(float note) const;  // Hz
    float qFactorAt(float note) const;
    // Five velocity points and the hardness at each, clamped to [0, 2].
    void hammerHardnessAt(float note, std::vector<float>& velocities,
                          std::vector<float>& hardness) const;
    float hammerNoiseAt(float note) const;
    float baseNoteResonanceAt(float note) const;
    float characterAt(float note) const;  // [0.1, 10]
    float characterCentreFrequencyAt(float note) const;  // Hz
    float characterBandwidthAt(float note) const;        // Hz
    float damperPositionAt(float note) const;
    float dampingDurationAt(float note) const;      // s, [0.005, 50]
    float directSoundDurationAt(float note) const;  // [0, 100]
    float damperNoiseGainAt(float note) const;      // linear
    float keyReleaseNoiseGainAt(float note) const;  // linear
    float noteVolumeGainAt(float note) const;       // linear
    float noteModelCurveAt(float note) const;       // percent of decay increase
    float pickupSymmetryAt(float note) const;       // [0, 1]
    float pickupDistanceAt(float note) const;       // [0.2, 2]
    float quadraticEffectAt(float note) const;      // [0, 10]
    std::vector<float> quadraticEffectCurveSetAt(float note) const;
    std::vector<float> quadraticEffectTripletAt(float note) const;
    void curveSetAAt(float note, std::vector<float>& frequencies, std::vector<float>& firstLevels,
                     std::vector<float>& secondLevels) const;
    void curveSetBAt(float note, std::vector<float>& frequencies, std::vector<float>& firstLevels,
                     std::vector<float>& secondLevels) const;
    // The first curve of sub-model i at the note; i past the sub-models is a
    // broken invariant.
    float subModelCurveAt(unsigned subModel, float note) const;

protected:
    Param();
    Param(const Param&) = default;
    Param& operator=(const Param&) = default;

private:
    const InstrumentData& data() const;

    GuardWord<0x98765432u, 0x89674523u> firstGuard_;
    int lowestNote_ = -1;
    int highestNote_ = 127;
    float pedalThreshold_ = 0.5f;
    std::array<std::array<float, kResponseMapSize>, 3> responseMaps_{};
    InterpolatedData logEqualizer_;
    std::vector<unsigned> outputSources_;
    bool prepared_ = false;
    GuardWord<0x1f2e3c4du, 0xf1e2c3d4u> lastGuard_;
};

}  // namespace qndl
