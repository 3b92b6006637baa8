/*
 * Resets, compares and partly exchanges status records. The comparison is split into two groups
 * with no field in common, so a change in running figures such as voices or load can be told apart
 * from a change in key data or setup.
 */
#include "params/engine_status.h"

#include <utility>

namespace qndl {

// Assigning a fresh object returns every field to its initial value, including fields added later.
void EngineStatus::clear() { *this = EngineStatus(); }

bool EngineStatus::sameKeyData(const EngineStatus& o) const {
    return instrumentName == o.instrumentName && instrumentCode == o.instrumentCode &&
           pitchPerKey == o.pitchPerKey && frequencyPerKey == o.frequencyPerKey &&
           inharmonicityPerKey == o.inharmonicityPerKey && scaleSize == o.scaleSize &&
           notesBelowBase == o.notesBelowBase && noteToKey == o.noteToKey &&
           updatePending == o.updatePending && updating == o.updating &&
           updateDone == o.updateDone && realTime == o.realTime &&
           workerThreads == o.workerThreads && hostBlockMin == o.hostBlockMin &&
           hostBlockMean == o.hostBlockMean && hostBlockMax == o.hostBlockMax;
}

bool EngineStatus::sameFigures(const EngineStatus& o) const {
    return keyActivity == o.keyActivity && totalVoices == o.totalVoices &&
           outputLevel == o.outputLevel && limiterGain == o.limiterGain &&
           engineClock == o.engineClock && renderTime == o.renderTime &&
           loadSamples == o.loadSamples && loadMin == o.loadMin && loadMax == o.loadMax &&
           changeCounter == o.changeCounter;
}

// The three load fields move together so that they stay consistent; the remaining fields of both
// records are untouched.
void EngineStatus::exchangeLoadWords(EngineStatus& other) {
    std::swap(loadSamples, other.loadSamples);
    std::swap(loadMin, other.loadMin);
    std::swap(loadMax, other.loadMax);
}

}  // namespace qndl
