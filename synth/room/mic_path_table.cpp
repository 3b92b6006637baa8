// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/room/mic_path_table.h"

#include "bas/math_utils.h"
#include "bas/notices.h"
#include "model/piano_model.h"
#include "params/engine/engine_settings.h"
#include "params/engine/param_set.h"
#include "params/records/instrument_data.h"
#include "params/records/user_values.h"
#include "synth/room/mic_data_checks.h"
#include "synth/room/mic_ray_model.h"
#include "synth/room/reverb_optimiser.h"

#include <algorithm>
#include <cmath>

namespace qndl {

namespace {

// Works out the delays and gains of the sound paths from each board to each output and serves them
// as per-output lists. build drives it: it chooses traced or stored paths, and for traced ones
// runs the ray model, the optimiser and the delay alignment on each board. The level gains come
// last because they read the finished path gains. Results stay in configs, one entry per board, or
// a single entry for stored paths. Before build has run, the reading methods find no configs: some
// return neutral values, those taking a config index assert.
inline constexpr const char* kAssertSource = "pcab";
constexpr float kMaxStoredGain = 10000.0f;

// An empty vector passes, so callers that need entries test the size themselves. The bound is
// exclusive, and NaN or infinity fails.
bool finiteBelow(const std::vector<float>& v, float bound) {
    return std::all_of(v.begin(), v.end(), [bound](float x) { return std::isfinite(x) && std::fabs(x) < bound; });
}

// Every delay of one output.
template <typename Op>
void forEachDelay(MicPath& p, Op op) {
    // Shifting all of these by one amount keeps the spacing between an output's paths; a delay
    // left out here would drift against the others.
    for (float& d : p.pathDelays) op(d);
    for (float& d : p.keyDelays) op(d);
    op(p.refDelay);
    op(p.earliestDelay);
}

// The smallest key, reference or earliest delay of one output.
float smallestOwnDelay(const MicPath& p) {
    float m = std::min(p.refDelay, p.earliestDelay);
    for (float d : p.keyDelays) m = std::min(m, d);
    return m;
}

// The same with the later paths.
float smallestDelay(const MicPath& p) {
    float m = smallestOwnDelay(p);
    for (float d : p.pathDelays) m = std::min(m, d);
    return m;
}

float norm(const std::vector<float>& v) {
    double s = 0.0;
    for (float x : v) s += static_cast<double>(x) * x;
    return static_cast<float>(std::sqrt(s));
}

}  // namespace

MicPathConfig::MicPathConfig() = default;
MicPathConfig::MicPathConfig(MicPathConfig&&) noexcept = default;
MicPathConfig& MicPathConfig::operator=(MicPathConfig&&) noexcept = default;
// A config owns its ReverbOptimizer, and destroying it needs the complete type, which this file
// includes.
MicPathConfig::~MicPathConfig() = default;

MicPathTable::MicPathTable() = default;
MicPathTable::~MicPathTable() { configs.resize(0); }

bool hasStoredPaths(const InstrumentData& data) {
    if (data.subModels.empty()) return false;
    const InstrumentSubModel& b = data.subModels[0];
    const size_t n = b.vector3.size();
    // The first output's delays set the path count, and the echo factors and gains must match it.
    // The second output's list may be empty, which leaves that output without later paths.
    if (n == 0 || b.vector5.size() != n || b.vector6.size() != n || (!b.vector4.empty() && b.vector4.size() != n))
        return false;
    const float kAny = 3.0e38f;
    if (!finiteBelow(b.vector3, kAny) || !finiteBelow(b.vector4, kAny) || !finiteBelow(b.vector5, kAny) ||
        !finiteBelow(b.vector6, kMaxStoredGain))
        return false;
    const InstrumentExtras& e = data.instrumentExtras;
    const size_t k = e.micPathNotes.size();
    if (k == 0 || e.micPathFirst.size() != k || e.micPathSecond.size() != k) return false;
    if (!finiteBelow(e.micPathNotes, kAny) || !finiteBelow(e.micPathFirst, kAny) || !finiteBelow(e.micPathSecond, kAny))
        return false;
    // Interpolating over the notes needs them in ascending order; equal neighbours pass.
    return std::is_sorted(e.micPathNotes.begin(), e.micPathNotes.end());
}

bool usesSourceGroups(const Param& set) {
    const int mode = set.userValues().outputMode;
    // Modes 3 and 4 settle the answer before the instrument data is looked at. In other modes
    // stored paths serve only if they are complete and the mode defines no listening positions.
    if (mode == 3 || mode == 4) return true;
    const InstrumentData* data = set.instrumentData();
    QNDL_ASSERT(data != nullptr);
    return definesListeningPositions(*data, mode) || !hasStoredPaths(*data);
}

void MicPathTable::build(const Param& set, const PianoModel& model) {
    const size_t n = set.outputSources().size();  // "marap" 1072 when not prepared
    const InstrumentData& data = *set.instrumentData();
    outputCount = static_cast<int>(n);
    const bool sourceGroups = usesSourceGroups(set);
    // Stored paths come from the first board alone, so they get one config however many boards the
    // instrument has.
    const size_t count = sourceGroups ? data.subModels.size() : 1;
    configs.resize(count);
    for (size_t i = 0; i < count; ++i) {
        MicPathConfig& config = configs[i];
        // A slot that already has an optimiser keeps it over later builds.
        if (!config.optimizer) config.optimizer = std::make_unique<ReverbOptimizer>();
        config.paths.resize(n);
        config.subModelIndex = static_cast<int>(i);
        if (sourceGroups) {
            // The order matters: the optimiser may change path delays, and alignDelays must search
            // the final ones for the smallest.
            buildRayPaths(set, config);
            optimisePaths(set, config);
            alignDelays(set, config);
        } else {
            QNDL_SPEC_ASSERT(kAssertSource, 35, hasStoredPaths(data));
            buildStoredPaths(set, config);
        }
    }
    computeLevelNormalisation(set, model, sourceGroups);
}

void MicPathTable::buildRayPaths(const Param& set, MicPathConfig& config) {
    const RayModelParams params = RayModelParams::fromParam(set, static_cast<unsigned>(config.subModelIndex));
    MicRayModel rays;
    rays.compute(params);
    QNDL_SPEC_ASSERT(kAssertSource, 75, rays.outputs.size() == config.paths.size());
    for (size_t i = 0; i < rays.outputs.size(); ++i) {
        MicRays& r = rays.outputs[i];
        QNDL_SPEC_ASSERT(kAssertSource, 78, r.keyDelays.size() >= 108);
        QNDL_SPEC_ASSERT(kAssertSource, 79, r.pathGains.size() == r.pathDelays.size());
        QNDL_SPEC_ASSERT(kAssertSource, 80, r.pathEchoFactors.size() == r.pathDelays.size());
        MicPath& p = config.paths[i];
        p.sourceId = r.sourceId;
        // rays is local, so its vectors are swapped out rather than copied. The size checks come
        // first because the swap leaves r with p's old contents.
        p.pathDelays.swap(r.pathDelays);
        p.pathGains.swap(r.pathGains);
        p.pathEchoFactors.swap(r.pathEchoFactors);
        p.earliestDelay = r.earliestDelay;
        p.refDelay = r.refDelay;
        p.keyDelays.swap(r.keyDelays);
        p.roomFactor = r.roomFactor;
        p.refDistance = r.refDistance;
        p.directGain = r.hasPaths ? 1.0f : 0.0f;
    }
}

void MicPathTable::buildStoredPaths(const Param& set, MicPathConfig& config) {
    const InstrumentData& data = *set.instrumentData();
    const InstrumentSubModel& board = data.subModels[0];
    const InstrumentExtras& e = data.instrumentExtras;
    for (size_t i = 0; i < config.paths.size(); ++i) {
        MicPath& p = config.paths[i];
        const bool first = i == 0;
        // Outputs past the second repeat the second one's lists.
        p.pathDelays = first ? board.vector3 : board.vector4;
        const bool hasPaths = !p.pathDelays.empty();
        p.pathEchoFactors = hasPaths ? board.vector5 : std::vector<float>();
        p.pathGains = hasPaths ? board.vector6 : std::vector<float>();
        // Entries 0, 2, 4 and so on change sign: 0.5, 0.4, 0.3 becomes -0.5, 0.4, -0.3. This works
        // on a copy, so a rebuild starts from the instrument's own signs again.
        for (size_t k = 0; k < p.pathGains.size(); k += 2) p.pathGains[k] = -p.pathGains[k];
        const std::vector<float>& keyTable = first ? e.micPathFirst : e.micPathSecond;
        QNDL_SPEC_ASSERT(kAssertSource, 113, e.micPathNotes.size() == e.micPathFirst.size());
        QNDL_SPEC_ASSERT(kAssertSource, 114, e.micPathNotes.size() == e.micPathSecond.size());
        p.keyDelays.resize(128);
        for (int m = 0; m < 128; ++m)
            p.keyDelays[static_cast<size_t>(m)] =
                piecewiseLinear<float>(e.micPathNotes, keyTable, static_cast<float>(m), true);
        p.refDelay = first ? 0.0003f : 0.0f;
        p.earliestDelay = i == 1 ? 0.0002f : 0.0f;
        p.roomFactor = 1.0f;
        p.refDistance = 0.0f;
        p.sourceId = 0;
        p.directGain = 1.0f;
    }
}

void MicPathTable::optimisePaths(const Param& set, MicPathConfig& config) {
    const InstrumentData& data = *set.instrumentData();
    const InstrumentSubModel& board = data.subModels[static_cast<size_t>(config.subModelIndex)];
    const float lid = set.userValues().lidPosition;

    bool anyListener = false;
    float origin = 0.0f;
    for (const MicPath& p : config.paths) {
        // Outputs with a source id above 1 have no say in the origin, yet it is subtracted from
        // their delays too. If no output counts, the origin stays 0.
        if (p.sourceId > 1) continue;
        const float m = smallestOwnDelay(p);
        origin = anyListener ? std::min(origin, m) : m;
        anyListener = true;
    }

    ReverbOptimizerInput in;
    in.sampleRate = data.sampleRate;
    // The range test is negated so that NaN, which fails both comparisons, also falls back to the
    // engine rate.
    if (!(in.sampleRate >= 1000.0f && in.sampleRate <= 1.0e6f)) {
        reportMicDataFault(MicDataFault::kSampleRate, data, "the model sample rate is not a rate");
        in.sampleRate = set.engineSampleRate();
    }
    in.outputs.resize(config.paths.size());
    int group = 0;
    for (size_t i = 0; i < config.paths.size(); ++i) {
        const MicPath& p = config.paths[i];
        ReverbOptimizerOutput& o = in.outputs[i];
        o.pathDelays = p.pathDelays;
        // The optimiser sees delays counted from the origin, which is added back after the run:
        // with an origin of 0.004, a delay of 0.010 goes in as 0.006.
        for (float& d : o.pathDelays) d -= origin;
        o.echoFactors = p.pathEchoFactors;
        o.gains = p.pathGains;
        o.earliestDelay = p.earliestDelay - origin;
        o.group = group;
        // An output of source 0 on a board with integer3 equal to 1 shares its group number with
        // the next output. Sources 0 and 1 then both get group 0; with another integer3 they get 0
        // and 1.
        if (!(p.sourceId == 0 && board.integer3 == 1)) ++group;
    }
    subModelTriplet(board.curve6, lid, {}, data, in.allpassDelays);
    subModelTriplet(board.curve7, lid, {}, data, in.allpassGains);
    in.candidateOffsets = board.vector8;
    in.ceiling = board.scalar7;
    in.frequencies = data.referenceFrequencies;
    in.configIndex = config.subModelIndex;

    config.optimizer->run(in);
    // The results are taken from in.outputs, where the inputs were placed. earliestDelay is not
    // read back, so the path keeps its own value.
    for (size_t i = 0; i < config.paths.size(); ++i) {
        MicPath& p = config.paths[i];
        ReverbOptimizerOutput& o = in.outputs[i];
        p.pathDelays.swap(o.pathDelays);
        for (float& d : p.pathDelays) d += origin;
        p.pathGains.swap(o.gains);
        p.pathEchoFactors.swap(o.echoFactors);
    }
}

void MicPathTable::alignDelays(const Param& set, MicPathConfig& config) {
    const UserValues& user = set.userValues();
    // Makes the outputs agree at one key: if its delays are 0.004 and 0.006, each output is
    // shifted by its own value and both become 0. Other delays can turn negative here, which the
    // common shift below corrects.
    if (user.outputMode == 3 && user.micDelayCompensation != 0) {
        const InstrumentSubModel& board = set.instrumentData()->subModels[static_cast<size_t>(config.subModelIndex)];
        // A key outside the table (from a file) reads its nearest end.
        const float key = heldInRange(std::trunc(board.scalar6), 0.0f, 127.0f, 0.0f);
        const size_t index = static_cast<size_t>(key);
        for (MicPath& p : config.paths) {
            QNDL_SPEC_ASSERT(kAssertSource, 216, index < p.keyDelays.size());
            // A copy, because the loop below overwrites the table entry it was read from.
            const float lead = p.keyDelays[index];
            forEachDelay(p, [lead](float& d) { d -= lead; });
        }
    }
    if (config.paths.empty()) return;
    // One lead for all outputs of the board makes its smallest delay 0 and keeps the differences
    // between outputs: smallest delays of 0.004 and 0.006 become 0 and 0.002.
    float lead = smallestDelay(config.paths[0]);
    for (const MicPath& p : config.paths) lead = std::min(lead, smallestDelay(p));
    for (MicPath& p : config.paths) forEachDelay(p, [lead](float& d) { d -= lead; });
}

void MicPathTable::computeLevelNormalisation(const Param& set, const PianoModel& model, bool sourceGroups) {
    double sum = 0.0;
    int notes = 0;
    for (const NoteModel& note : model.notes) {
        // Only notes in the playable range count towards the mean. With none, e is 0 and the level
        // gains come out as 1.
        if (note.key < set.lowestNote() || note.key > set.highestNote()) continue;
        for (float w : note.outputSendWeights) sum += w;
        ++notes;
    }
    const float e = notes > 0 ? static_cast<float>(sum / notes) : 0.0f;
    const size_t boards = sourceGroups ? configs.size() : std::min<size_t>(configs.size(), 1);
    // At least 1, so an instrument without boards does not divide by zero.
    const float g = static_cast<float>(std::max<size_t>(sourceGroups ? configs.size() : 1, 1));
    levelGains.assign(static_cast<size_t>(outputCount), 1.0f);
    for (size_t j = 0; j < levelGains.size(); ++j) {
        float s = 0.0f;
        for (size_t c = 0; c < boards; ++c) s += norm(configs[c].paths[j].pathGains);
        const float ratio = s / g;
        // More path energy gives a lower gain: e = 0.5 and ratio = 1.5 give 1 / sqrt(1 + 0.5625) =
        // 0.8. An output without paths has ratio 0 and keeps a gain of 1.
        levelGains[j] = 1.0f / std::sqrt(1.0f + e * e * ratio * ratio);
    }
    meanExcitation = e / g;
}

float MicPathTable::meanMicDistance() const noexcept {
    if (outputCount == 0 || configs.empty() || configs[0].paths.empty()) return 0.0f;
    const std::vector<MicPath>& p = configs[0].paths;
    // Only the first board and its first two outputs count; stored paths have a reference distance
    // of 0, so they give 0.
    if (p.size() == 1) return p[0].refDistance;
    return 0.5f * (p[0].refDistance + p[1].refDistance);
}

std::vector<float> MicPathTable::reverbFactors() const {
    std::vector<float> out(static_cast<size_t>(outputCount), 1.0f);
    if (configs.empty()) return out;
    // Taken from the first board; outputs it has no path for keep the factor 1.
    for (size_t i = 0; i < out.size() && i < configs[0].paths.size(); ++i) out[i] = configs[0].paths[i].roomFactor;
    return out;
}

void MicPathTable::keyDelays(int key, std::vector<float>& out) const {
    out.assign(static_cast<size_t>(outputCount), 0.0f);
    if (configs.empty()) return;
    // These delays come from the last board, not the first as in reverbFactors.
    const std::vector<MicPath>& paths = configs.back().paths;
    for (size_t i = 0; i < out.size() && i < paths.size(); ++i) {
        const std::vector<float>& table = paths[i].keyDelays;
        QNDL_SPEC_ASSERT(kAssertSource, 300, table.size() >= 31 && table.size() <= 128);
        const size_t k = static_cast<size_t>(std::max(key, 0));
        // Keys outside the table read its nearest end: in a table of 108 entries, key 120 gives
        // entry 107 and key -1 gives entry 0.
        out[i] = k < table.size() ? table[k] : table.back();
    }
}

void MicPathTable::meanRefDelays(std::vector<float>& out) const {
    out.assign(static_cast<size_t>(outputCount), 0.0f);
    if (configs.empty()) return;
    const float w = 1.0f / static_cast<float>(configs.size());
    // Each board adds its share, so reference delays of 0.002 and 0.004 on two boards give 0.003.
    for (const MicPathConfig& c : configs)
        for (size_t i = 0; i < out.size() && i < c.paths.size(); ++i) out[i] += w * c.paths[i].refDelay;
}

void MicPathTable::earliestDelays(int config, std::vector<float>& out) const {
    QNDL_ASSERT(config >= 0 && static_cast<size_t>(config) < configs.size());
    const std::vector<MicPath>& paths = configs[static_cast<size_t>(config)].paths;
    // The list takes the length of this config's paths, and an index outside configs is a caller's
    // error rather than a neutral result.
    out.resize(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) out[i] = paths[i].earliestDelay;
}

void MicPathTable::directGains(int config, std::vector<float>& out) const {
    QNDL_ASSERT(config >= 0 && static_cast<size_t>(config) < configs.size());
    const std::vector<MicPath>& paths = configs[static_cast<size_t>(config)].paths;
    out.resize(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) out[i] = paths[i].directGain;
}

}  // namespace qndl
