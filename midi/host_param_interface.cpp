// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/host_param_interface.h"

#include "bas/notices.h"
#include "params/sync/all_user_params_record.h"
#include "params/table/param_records.h"
#include "params/table/param_ref.h"

#include <algorithm>
#include <cmath>

namespace qndl {

namespace {

// The levels a value write needs: the user values and the live pedals.
constexpr int kValueLevel = 0;
constexpr int kPedalLevel = 2;

}  // namespace

HostParamInterface::HostParamInterface(IEngineEventSink* engine, Aup* realTimeRecord)
    : engine_(engine), record_(realTimeRecord) {
    QNDL_ASSERT(engine_ != nullptr);
    QNDL_ASSERT(record_ != nullptr);
}

// Takes level 0 before level 2 in both modes; keeping one order prevents two callers from each
// holding the level the other waits for.
bool HostParamInterface::lockValues() noexcept {
    Mutex& values = record_->levelMutex(kValueLevel);
    Mutex& pedals = record_->levelMutex(kPedalLevel);
    if (!engine_->isRealTime()) {
        values.lock();
        pedals.lock();
        return true;
    }
    if (!values.tryLock()) return false;
    if (pedals.tryLock()) return true;
    // Gives back the first level when the second is busy, so a false result leaves nothing locked
    // and the caller must not unlock.
    values.unlock();
    return false;
}

void HostParamInterface::unlockValues() noexcept {
    record_->levelMutex(kPedalLevel).unlock();
    record_->levelMutex(kValueLevel).unlock();
}

bool HostParamInterface::setParameter(const ParamRef& ref, float position, int channel, int sampleOffset) noexcept {
    // NaN is refused before the clamp because std::clamp would pass it through; a position of 1.3
    // simply becomes 1.0.
    if (ref.isEmpty() || std::isnan(position)) return false;
    const float unit = std::clamp(position, 0.0f, 1.0f);
    if (!lockValues()) {
        busyDrops_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    const ParamRecords records{&record_->userValues(), &record_->pedalValues()};
    const bool written = ParamRef::setUnitValue(ref, records, unit);
    // Released before the event is built and posted, so the engine is never called with the
    // record's levels held.
    unlockValues();
    if (!written) return false;

    EngineEvent event;
    // From here on a false result does not undo the write: the record already holds the new value.
    if (!ref.toEngineEvent(&event, unit, sampleOffset)) return false;
    event.channel = channel;
    return engine_->postEvent(event);
}

}  // namespace qndl
