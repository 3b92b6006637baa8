// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/engine/engine_status.h"

#include "params/sync/same_value.h"

#include <utility>

namespace qndl {

// Assigns a default-constructed record, so the member initialisers are the single source of the
// cleared values and a new field is covered without a change here.
void EngineStatus::clear() { *this = EngineStatus(); }

// Floating figures compare with sameValue: a NaN the engine reports must not
// mark its group as changed at every tick.
bool EngineStatus::sameKeyData(const EngineStatus& o) const {
    // Together with sameFigures this covers every field of the record. A new field must join one
    // of the two, or a change in it alone goes unnoticed.
    return instrumentName == o.instrumentName && instrumentCode == o.instrumentCode &&
           sameValue(pitchPerKey, o.pitchPerKey) && sameValue(frequencyPerKey, o.frequencyPerKey) &&
           sameValue(inharmonicityPerKey, o.inharmonicityPerKey) && scaleSize == o.scaleSize &&
           notesBelowBase == o.notesBelowBase && noteToKey == o.noteToKey &&
           updatePending == o.updatePending && updating == o.updating &&
           updateDone == o.updateDone && realTime == o.realTime &&
           workerThreads == o.workerThreads && hostBlockMin == o.hostBlockMin &&
           hostBlockMean == o.hostBlockMean && hostBlockMax == o.hostBlockMax;
}

bool EngineStatus::sameFigures(const EngineStatus& o) const {
    // Key activity compares by size, then by voices, held and marker of each key.
    return keyActivity == o.keyActivity && totalVoices == o.totalVoices &&
           sameValue(outputLevel, o.outputLevel) && sameValue(limiterGain, o.limiterGain) &&
           sameValue(engineClock, o.engineClock) && sameValue(renderTime, o.renderTime) &&
           loadSamples == o.loadSamples && sameValue(loadMin, o.loadMin) && sameValue(loadMax, o.loadMax) &&
           changeCounter == o.changeCounter;
}

// Count, minimum and maximum describe the same samples, so they move together; the rest of both
// records stays put.
void EngineStatus::exchangeLoadWords(EngineStatus& other) {
    std::swap(loadSamples, other.loadSamples);
    std::swap(loadMin, other.loadMin);
    std::swap(loadMax, other.loadMax);
}

}  // namespace qndl
