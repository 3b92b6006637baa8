// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/host_params.h"

#include "midi/host_param_interface.h"
#include "params/sync/all_user_params_record.h"
#include "params/table/param_ref.h"

namespace qndl {

namespace {

// Serves the host's index-based parameter calls from entries_, a copy of the user-parameter list
// that refreshEntries fills under the kLists lock. An index call checks the range first, then uses
// the copied entry: its names directly, or its key to write through params_ or to read from the
// real-time record. The two engine-setting calls bypass the entries and write the record under the
// kValues lock.
constexpr const char* kUnknownText = "???";

// A negative index converted to unsigned becomes a huge number, so this one comparison rejects it
// too.
bool inRange(unsigned index) { return index < static_cast<unsigned>(HostParams::kCount); }

}  // namespace

HostParams::HostParams(HostParamInterface& params) : params_(params) { refreshEntries(); }

void HostParams::refreshEntries() {
    Aup& record = *params_.realTimeRecord();
    AupLock lock(record, aup_level::kLists);
    const AllUserParams* list = &record.userParams();
    // A record whose list is not filled yet: the list as the table gives it.
    AllUserParams built;
    // A partly filled list is passed over as a whole, so the loop below cannot run past its end.
    if (list->size() < entries_.size()) {
        AllUserParams::build(built);
        // built is declared outside this block because list still points to it in the loop.
        list = &built;
    }
    for (unsigned i = 0; i < entries_.size(); ++i) entries_[i] = AllUserParams::getEntry(*list, static_cast<int>(i));
}

ParamRef HostParams::refAt(unsigned index) const noexcept {
    return inRange(index) ? entries_[index].ref : ParamRef();
}

bool HostParams::setParameterByIndex(unsigned index, float value, int sampleOffset) noexcept {
    if (!inRange(index)) return false;
    return params_.setParameter(entries_[index].ref, value, -1, sampleOffset);
}

float HostParams::getParameter(unsigned index) const {
    // -1 lies outside the 0..1 scale, so a bad index stays distinct from the 0 of an unresolved
    // value.
    if (!inRange(index)) return -1.0f;
    float unit = 0.0f;
    if (!ParamRef::getUnitValue(entries_[index].ref, params_.realTimeRecord(), &unit)) return 0.0f;
    return unit;
}

std::string HostParams::getParameterText(unsigned index, bool withUnit) const {
    if (!inRange(index)) return kUnknownText;
    const ParamRef& ref = entries_[index].ref;
    double value = 0.0;
    if (ref.isEmpty() || !ParamRef::getValueAsDouble(ref, params_.realTimeRecord(), &value)) return kUnknownText;
    return ref.valueToText(value, withUnit);
}

std::string HostParams::getParameterName(unsigned index) const {
    return inRange(index) ? entries_[index].shortName : std::string();
}

std::string HostParams::getParameterLongName(unsigned index) const {
    return inRange(index) ? entries_[index].longName : std::string();
}

void HostParams::setOutputChannelCount(int count) {
    Aup& record = *params_.realTimeRecord();
    AupLock lock(record, aup_level::kValues);
    EngineSettings& settings = record.engineSettings();
    if (settings.hostOutputChannels != count) settings.hostOutputChannels = count;
}

void HostParams::setSampleRate(float rate) {
    // Negating the range test also rejects NaN, for which both comparisons are false. The limits
    // are excluded: 1000 returns here, 44100 passes.
    if (!(rate > 1000.0f && rate < 1000000.0f)) return;
    Aup& record = *params_.realTimeRecord();
    AupLock lock(record, aup_level::kValues);
    EngineSettings& settings = record.engineSettings();
    if (settings.hostSampleRate != rate) settings.hostSampleRate = rate;
}

}  // namespace qndl
