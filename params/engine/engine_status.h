// SPDX-License-Identifier: GPL-3.0-or-later
// The engine-to-editor status record: level 3 of the all-user-parameters
// record. The engine writes the real-time copy under that level's lock;
// parameter sync carries it to the editor-side copy.
//
// Threads: audio (the engine writes the real-time copy under the level-3
// lock); message (parameter sync and the editor read their copies).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qndl {

struct KeyActivity {
    std::int32_t voices = 0;
    bool held = false;
    bool marker = false;
    bool operator==(const KeyActivity&) const = default;
};

struct EngineStatus {
    // Key data: filled when the engine applies a model.
    std::string instrumentName;
    std::int32_t instrumentCode = -1;
    std::vector<float> pitchPerKey;
    std::vector<float> frequencyPerKey;
    std::vector<float> inharmonicityPerKey;
    // Fast-changing figures.
    std::vector<KeyActivity> keyActivity;
    std::int32_t totalVoices = 0;
    // Key data.
    std::int32_t scaleSize = 0;
    std::int32_t notesBelowBase = 0;
    std::vector<std::int32_t> noteToKey;  // 128 entries once filled, -1 = no key
    // Fast-changing figures.
    float outputLevel = 0.0f;
    float limiterGain = 1.0f;
    // Slow figures, reported with the key data.
    bool updatePending = false;
    bool updating = false;
    bool updateDone = false;
    bool realTime = false;
    std::int32_t workerThreads = 0;
    std::int32_t hostBlockMin = 0;
    std::int32_t hostBlockMean = 0;
    std::int32_t hostBlockMax = 0;
    // Fast-changing figures; the three load words are exchanged by parameter
    // sync, so the engine side gets back the figures the editor has cleared.
    double engineClock = 0.0;
    double renderTime = 0.0;
    std::int32_t loadSamples = 0;
    float loadMin = 0.0f;
    float loadMax = 0.0f;
    std::int32_t changeCounter = 0;

    // Name empty, code -1, vectors empty, output level 0, limiter gain 1,
    // every count, flag and statistic 0.
    void clear();

    // The key data (group 84): everything but the fast figures.
    bool sameKeyData(const EngineStatus& other) const;
    // The fast-changing figures (group 83).
    bool sameFigures(const EngineStatus& other) const;
    // Swaps the three load words with another record.
    void exchangeLoadWords(EngineStatus& other);
};

}  // namespace qndl
