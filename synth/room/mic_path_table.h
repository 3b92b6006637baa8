// SPDX-License-Identifier: GPL-3.0-or-later
// Microphone path tables (`MicPathTable`): per output source of the current
// Output Mode and per radiating board, the sound paths to that output: the
// earliest path (gain 1, rendered by the engine as a plain delay of the
// board's source bus), a per-key delay table, the later paths (delay, gain,
// echo factor, rendered by `MicRenderer`), a reference delay and distance
// and a room factor. A member of the instrument model, rebuilt by the model
// builder whenever a parameter set is applied.
//
// Two modes. Source groups (one configuration per board, from the ray
// model, then optimised and aligned): Output Mode 3 or 4; mode 1 or 2 when
// the instrument defines its listening positions (3 values each,
// `definesListeningPositions`); and mode 1 or 2 when it defines neither
// positions nor usable stored paths, with the fallback listener of
// `outputPosition` (synth/room/mic_ray_model.h). Otherwise stored paths (one
// configuration from the paths in the instrument data).
//
// Units: delays in seconds, distances in metres, gains linear.
//
// Threads: model-update
// Built into the spare model; the engine configuration reads the current
// model's table after the swap.
//
// Failure: instrument data that cannot be used (stored paths of unequal
// sizes, not finite, or with a gain of 10000 or more; a compensation key
// outside 0..127) is replaced as described at each field, never fatal.
// Broken invariants of the code assert ("pcab").
//
//   model.micPaths.build(set, model);     // after every note is updated
//   model.micPaths.keyDelays(key, d);     // per-key direct delays
//   renderer.configure(set, model.micPaths.configs[g]);
#pragma once

#include <memory>
#include <vector>

namespace qndl {

class Param;
class PianoModel;
class ReverbOptimizer;
struct InstrumentData;

// One output in one configuration.
struct MicPath {
    float earliestDelay = 0.0f;          // s, the earliest path (gain 1)
    float refDelay = 0.0f;               // s
    std::vector<float> keyDelays;        // s, MIDI keys 0..127 (readers accept 31 to 128 entries)
    std::vector<float> pathDelays;       // s, the later paths, ascending
    std::vector<float> pathEchoFactors;  // per later path
    std::vector<float> pathGains;        // per later path, relative to the earliest
    float roomFactor = 0.0f;             // 1 for stored paths
    float refDistance = 0.0f;            // m, to the board's reference point
    unsigned sourceId = 0;               // microphone index, or 0 / 1
    // 1, or 0 when no path of this board reaches the output (the ray model
    // found none): the engine then plays no direct sound of this board there.
    float directGain = 1.0f;
};

// One radiating board.
struct MicPathConfig {
    MicPathConfig();
    MicPathConfig(MicPathConfig&&) noexcept;
    MicPathConfig& operator=(MicPathConfig&&) noexcept;
    ~MicPathConfig();

    std::vector<MicPath> paths;  // one per output source, in the set's order
    int subModelIndex = 0;
    std::unique_ptr<ReverbOptimizer> optimizer;  // kept from build to build
};

class MicPathTable {
public:
    MicPathTable();
    MicPathTable(const MicPathTable&) = delete;
    MicPathTable& operator=(const MicPathTable&) = delete;
    ~MicPathTable();

    // Rebuilds the table for the set's Output Mode; `model`'s notes are
    // already updated (their output send weights are read). The set must be
    // prepared ("marap" 1072).
    void build(const Param& set, const PianoModel& model);

    // 0 without outputs or configurations; the reference distance of output
    // 0 of the first configuration with one output, else the mean of outputs
    // 0 and 1.
    float meanMicDistance() const noexcept;
    // The room factor of each output of the first configuration (N ones
    // without a configuration).
    std::vector<float> reverbFactors() const;
    // Per output of the last configuration, the key's delay (the last entry
    // for keys past the table; key < 0 reads key 0); N zeros without a
    // configuration.
    void keyDelays(int key, std::vector<float>& out) const;
    // Per output, the reference delay averaged over the configurations (0
    // without any).
    void meanRefDelays(std::vector<float>& out) const;
    // Per output of configuration `config`, the earliest delay (the direct
    // delay of that board's source bus) and its gain (1 or 0).
    void earliestDelays(int config, std::vector<float>& out) const;
    void directGains(int config, std::vector<float>& out) const;

    int outputCount = 0;
    std::vector<MicPathConfig> configs;
    std::vector<float> levelGains;  // per output, the level normalisation
    float meanExcitation = 0.0f;    // mean summed send weight per board

private:
    void buildRayPaths(const Param& set, MicPathConfig& config);
    void buildStoredPaths(const Param& set, MicPathConfig& config);
    void optimisePaths(const Param& set, MicPathConfig& config);
    void alignDelays(const Param& set, MicPathConfig& config);
    void computeLevelNormalisation(const Param& set, const PianoModel& model, bool sourceGroups);
};

// The instrument's stored paths can be played: a first board whose path
// delays of the first output are not empty, echo factors and gains of the
// same length, delays of the other outputs of that length too (or none),
// gains below 10000 in magnitude, every value finite, and a key list with
// first- and other-output key delays of equal, non-zero length and
// ascending keys.
bool hasStoredPaths(const InstrumentData& data);

// The table (and the engine's buffers) work in source groups: see above.
bool usesSourceGroups(const Param& set);

}  // namespace qndl
