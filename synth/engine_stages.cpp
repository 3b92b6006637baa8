// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/engine_stages.h"

#include "bas/notices.h"
#include "model/piano_model.h"
#include "params/engine/engine_settings.h"
#include "params/engine/param_set.h"
#include "params/engine/rate_ratios.h"
#include "params/records/instrument_data.h"
#include "params/records/user_values.h"
#include "synth/room/mic_path_table.h"
#include "synth/room/mic_ray_model.h"
#include "synth/samples/sample_set.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace qndl {

namespace {
// The pedal-noise recordings: sample kinds 2 (pedal down) and 3 (pedal up).
constexpr int kPedalDownKind = 2;
constexpr int kPedalUpKind = 3;
// The level of the pedal noise at a velocity of 32/127, times this.
constexpr float kPedalNoiseScale = 9.560229445506693f;
// The noise plays only strictly above this setting; at -90 dB or lower the level is set to zero
// outright instead of to a very small gain.
constexpr float kPedalNoiseOffDb = -90.0f;

// exchange returns the earlier value, so only the first caller for a given flag prints, even when
// several threads arrive together.
void warnOnce(std::atomic<bool>& warned, const char* text) {
    if (!warned.exchange(true)) warningNotice("%s", text);
}
std::atomic<bool> gManyBoardsWarned{false};
std::atomic<bool> gNoPedalNoiseWarned{false};
}  // namespace

// Without instrument data the group mode can still be on, but the count stays 1. With data in
// group mode there is one group per sub-model, kept within 1 to 4: six sub-models give 4, an empty
// list gives 1.
void EngineStages::sourceGroups(const Param& set, bool& groupMode, int& groupCount) {
    const InstrumentData* data = set.instrumentData();
    const int mode = set.userValues().outputMode;
    // The microphone path table's test: it builds one configuration per
    // board exactly when this is true (the fallback listener included).
    groupMode = data != nullptr ? usesSourceGroups(set) : (mode == 3 || mode == 4);
    groupCount = 1;
    if (!groupMode || data == nullptr) return;
    groupCount = static_cast<int>(data->subModels.size());
    if (groupCount > kEngineGroupRecords) {
        warnOnce(gManyBoardsWarned,
                 "The instrument has more than four radiating boards; the first four are rendered.");
        groupCount = kEngineGroupRecords;
    }
    groupCount = std::max(groupCount, 1);
}

void EngineStages::configure(const Param& set, const SampleSet& samples, const PianoModel& model, int blockSize,
                             int hostChannels) {
    const UserValues& user = set.userValues();
    const InstrumentData* data = set.instrumentData();
    const float r = set.engineSampleRate();
    const unsigned b = static_cast<unsigned>(blockSize);
    // This comes first because the board loop below sets up buffers for `groups` boards, and
    // configureDelays later reads both values.
    sourceGroups(set, groupMode, groups);

    // Pedal smoothing windows.
    const float smoothing = data != nullptr ? data->instrumentExtras.pedalSmoothingTime * r : 0.0f;
    // Rounds the window up to a multiple of 8 samples: 2401 becomes 2408, 2400 stays, and 0 stays
    // 0. The test for a positive value comes before the cast, since converting a negative float to
    // unsigned is undefined.
    const unsigned window = ((smoothing > 0.0f ? static_cast<unsigned>(smoothing) : 0u) + 7u) / 8u * 8u;
    sustainSmoother.configure(window, b);
    damperSmoother.configure(window, b);
    resonance.resize(1, blockSize);

    // Head filter, limiter.
    headFilter.configure(HeadFilterConfig::fromParams(set));
    limiter.configure(LimiterSettings::fromParams(set, hostChannels));

    // Pedal noise.
    const float noiseDb = user.pedalNoise;
    const bool noiseOn = noiseDb > kPedalNoiseOffDb && user.actionNoisesSwitch != 0;
    const float velocityGain = model.shared.velocityGain(32.0f / 127.0f);
    const float noiseTime = data != nullptr ? data->instrumentExtras.pedalNoiseTime : 0.0f;
    const int kinds[2] = {kPedalDownKind, kPedalUpKind};
    PedalWoosh* woosh[2] = {&pedalDown, &pedalUp};
    // Both noises are set up on every call, with level 0 when the noise is off or the instrument
    // has no level for that index, so no level from an earlier configuration remains.
    for (int i = 0; i < 2; ++i) {
        const SampleBuffer* recording = samples.findBuffer(kinds[i], 0);
        if (recording == nullptr && data != nullptr)
            warnOnce(gNoPedalNoiseWarned, "The instrument's pedal noise recordings are missing; pedal noise is off.");
        float level = 0.0f;
        if (noiseOn && data != nullptr && static_cast<size_t>(i) < data->instrumentExtras.pedalNoiseLevels.size())
            level = data->instrumentExtras.pedalNoiseLevels[static_cast<size_t>(i)] * std::pow(10.0f, noiseDb * 0.05f);
        woosh[i]->setup(r, noiseTime, recording, level * velocityGain * kPedalNoiseScale);
    }

    // Resonance bank.
    harpBank.configure(set, model);
    const float amount = data != nullptr ? data->sevenValueBlock[2] : 0.0f;
    resonanceSendLevel = data != nullptr ? data->sevenValueBlock[3] : 0.0f;
    // The resonance counts as off only when the user setting and the instrument's own amount are
    // both exactly zero; without instrument data the user setting alone decides.
    resonanceOff = user.sympatheticResonance == 0.0f && amount == 0.0f;

    // Host-rate resampler.
    const int ratio = rateRatioIndex(set.engineSettings());
    hostPart = rateRatioHostPart(ratio);
    enginePart = rateRatioEnginePart(ratio);
    resampler.configure(hostPart, enginePart, hostChannels, blockSize);
    // The size is multiplied before it is divided, so the integer division truncates only once: 64
    // samples with parts 3 and 2 give 96.
    if (hostPart != 1)
        hostRate.resize(hostChannels, blockSize * hostPart / enginePart);
    else
        hostRate.resize(0, 0);

    // Tremolo and wah.
    std::vector<float> refDelays;
    model.micPaths.meanRefDelays(refDelays);
    tremolo.configure(TremoloSettings::fromParams(set, refDelays));
    wah.configure(set);

    // Source groups, level normalisation, microphone, body and room
    // renderers from the model's path table.
    const MicPathTable& paths = model.micPaths;
    const size_t outputs = set.outputSources().size();
    levelGains = paths.levelGains;
    // Outputs that the table gives no level for play at gain 1, and at least one entry exists even
    // with no outputs.
    levelGains.resize(std::max<size_t>(outputs, 1), 1.0f);
    const size_t configs = std::min<size_t>(paths.configs.size(), kEngineGroupRecords);
    groupRendering = set.engineSettings().groupRendering != 0;
    std::vector<float> direct;
    for (int g = 0; g < kEngineGroupRecords; ++g) {
        SourceGroup& board = boards[static_cast<size_t>(g)];
        // Cleared before any of the skips below, so a board that was rendering under an earlier
        // configuration does not stay on.
        board.micOn = false;
        if (g >= groups) continue;
        board.direct.resize(1, blockSize);
        board.reflected.resize(1, blockSize);
        // The zeros hold for a board whose configuration is absent or has a different number of
        // paths than there are outputs: its direct sound is silent.
        board.gains.assign(outputs, 0.0f);
        if (static_cast<size_t>(g) >= configs || paths.configs[static_cast<size_t>(g)].paths.size() != outputs) continue;
        paths.directGains(g, direct);
        // A level gain of 0.5 and a direct gain of 0.8 give 0.4 for that output.
        for (size_t i = 0; i < outputs; ++i) board.gains[i] = levelGains[i] * direct[i];
        if (data == nullptr || outputs == 0) continue;
        board.mic.configure(set, paths.configs[static_cast<size_t>(g)]);
        // The renderer runs only if it ended up with exactly one line per output.
        board.micOn = groupRendering && board.mic.lineCount() == outputs;
    }
    // Both flags drop before the early return, so without data or outputs the body and room
    // renderers stay off whatever ran before.
    bodyOn = false;
    reverbOn = false;
    if (data == nullptr || outputs == 0) return;
    body.configure(set);
    bodyOn = body.lineCount() > 0;
    const std::vector<float> factors = paths.reverbFactors();
    // The reverb needs a factor for each output; with fewer it stays off.
    if (factors.size() >= outputs) {
        reverb.configure(set, factors);
        reverbOn = true;
    }
}

// Call this after configure: it relies on the group mode, the group count and the size of each
// board's gains set there.
void EngineStages::configureDelays(const PianoModel& model, int outputCount, int blockSize, float r, bool glide) {
    const MicPathTable& paths = model.micPaths;
    // A negative count becomes 0 here; cast directly to size_t it would turn into a huge size.
    const size_t outputs = static_cast<size_t>(std::max(outputCount, 0));
    // Outputs the table does not know (a model without one) take no delay.
    std::vector<float> delays;
    paths.meanRefDelays(delays);
    delays.resize(outputs, 0.0f);
    // The body and the pedal noise arrive on the first one or two outputs:
    // output j takes the one of index j mod 2 (or the only one).
    const int spread = static_cast<int>(std::min<size_t>(outputs, 2));
    std::vector<int> buffers(outputs);
    // Five outputs read buffers 0, 1, 0, 1, 0; a single output reads buffer 0.
    for (size_t j = 0; j < outputs; ++j) buffers[j] = static_cast<int>(j) % std::max(spread, 1);
    sourceDistribution.setTapsOnBuffers(blockSize, buffers, delays, r, glide);
    // A board without paths to every output plays no direct sound.
    const int configs = static_cast<int>(std::min<size_t>(paths.configs.size(), kEngineGroupRecords));
    for (int g = 0; g < groups; ++g) {
        SourceGroup& board = boards[static_cast<size_t>(g)];
        // The tests on the path count and gain count match those in configure, so a board gets
        // taps only where it also has one gain per output. In other cases the empty list is still
        // passed to setTaps.
        if (groupMode && g < configs && paths.configs[static_cast<size_t>(g)].paths.size() == outputs &&
            board.gains.size() == outputs)
            paths.earliestDelays(g, delays);
        else
            delays.clear();
        board.delay.setTaps(blockSize, delays, r, glide);
    }
}

void EngineStages::reset() noexcept {
    harpBank.reset();
    pedalDown.reset();
    pedalUp.reset();
    pedalDamper.reset();
    resampler.clear();
    limiter.reset();
    headFilter.reset();
    wah.reset();
    resonance.clear();
    sourceDistribution.reset();
    // Goes through all four records, not just the `groups` in use, and leaves the gains, flags and
    // counts of this struct as configured.
    for (SourceGroup& board : boards) {
        board.mic.reset();
        board.delay.reset();
    }
    body.reset();
    reverb.reset();
}

}  // namespace qndl
