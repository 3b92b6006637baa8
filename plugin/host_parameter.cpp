// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/host_parameter.h"

#include "params/table/automatable_params.h"
#include "params/table/param_interpolators.h"
#include "params/table/param_ref.h"
#include "plugin/host_params.h"
#include "presets/outside_text.h"

#include <cmath>

namespace qndl {

namespace {

// Presents one entry of the user-parameter list to the host as a 0..1 value with name, text and
// step count. Host writes go into an atomic first and then on to the engine's parameters, while
// refresh() brings values back the other way without forwarding them. Texts and defaults pass
// through a pair of conversions between position and stored value, which must stay inverse to each
// other for whole-number parameters.
juce::String fromUtf8(const std::string& text) { return displayTextFromOutside(text); }

}  // namespace

HostParameter::HostParameter(int hostIndex, const UserParamEntry& entry, IHostParamsSource& source)
    : juce::AudioProcessorParameterWithID(juce::ParameterID("p" + juce::String(entry.ref.id()), 1),
                                          fromUtf8(entry.longName)),
      hostIndex_(hostIndex),
      parameterId_(entry.ref.id()),
      source_(source),
      shortName_(fromUtf8(entry.shortName)) {
    const ParamRef& ref = entry.ref;
    const ParamKind kind = ref.getKind();
    if (const ParamDescriptor* d = ref.getDescriptor(); d && d->first) {
        if (kind == kParamKindSwitch) {
            steps_ = 2;
            boolean_ = true;
        } else if (kind == kParamKindInt) {
            // Counts the whole numbers in the range, negative ones left out: 0..10 gives a span of
            // 10 and so 11 steps. A span below 1 or from 100000 up leaves 0, meaning not discrete.
            const double span = std::floor(d->first->maximum()) - std::ceil(std::max(0.0, d->first->minimum()));
            steps_ = span >= 1.0 && span < 100000.0 ? static_cast<int>(span) + 1 : 0;
        }
        // Needs steps_ and boolean_ already set, since the conversion reads both.
        default_ = unitOfValue(*d, d->defaultValue);
    }
    value_.store(default_, std::memory_order_release);
}

void HostParameter::setValue(float newValue) {
    value_.store(newValue, std::memory_order_release);
    if (HostParams* params = source_.hostParams()) {
        (void)params->setParameterByIndex(static_cast<unsigned>(hostIndex_), newValue, 0);
    }
}

bool HostParameter::refresh(const HostParams& params) {
    const float now = params.getParameter(static_cast<unsigned>(hostIndex_));
    // A negative result is taken as no value, and the stored one stays.
    if (now < 0.0f) return false;
    return value_.exchange(now, std::memory_order_acq_rel) != now;
}

juce::String HostParameter::getName(int maximumStringLength) const {
    if (maximumStringLength <= 0 || name.length() <= maximumStringLength) return name;
    return shortName_.substring(0, maximumStringLength);
}

// For a whole-number parameter 3 becomes 3.5, so a small float error still floors back to 3 in
// valueOfUnit(); aimed at 3.0, it could come back as 2. The maximum caps the result at the top
// step.
float HostParameter::unitOfValue(const ParamDescriptor& d, double value) const {
    // Whole numbers are stored truncated: aim at the middle of the step, so
    // the position survives the float round trip.
    if (steps_ > 0 && !boolean_) value = std::min(std::floor(value) + 0.5, d.first->maximum());
    return static_cast<float>(d.first->valueToUnitChecked(value, true));
}

double HostParameter::valueOfUnit(float unit) const {
    const ParamDescriptor* d = ParamRef(parameterId_).getDescriptor();
    if (!d || !d->first) return 0.0;
    const double u = std::clamp(static_cast<double>(unit), 0.0, 1.0);
    // A switch turns on at the midpoint: 0.5 gives 1, 0.49 gives 0.
    if (boolean_) return u >= 0.5 ? 1.0 : 0.0;
    const double value = d->first->unitToValueChecked(u, true);
    return ParamRef(parameterId_).getKind() == kParamKindInt ? std::floor(std::max(0.0, value)) : value;
}

juce::String HostParameter::getText(float normalisedValue, int maximumStringLength) const {
    const juce::String text = fromUtf8(ParamRef(parameterId_).valueToText(valueOfUnit(normalisedValue), true));
    // A length of 0 or less means no limit, as in getName().
    return maximumStringLength > 0 ? text.substring(0, maximumStringLength) : text;
}

float HostParameter::getValueForText(const juce::String& text) const {
    const ParamRef ref(parameterId_);
    const ParamDescriptor* d = ref.getDescriptor();
    double value = 0.0;
    const juce::String trimmed = text.trim();
    // Text that cannot be parsed returns the current position, so a bad entry leaves the parameter
    // where it is.
    if (!d || !d->first || !ref.textToValue(trimmed.toStdString(), &value)) return getValue();
    return unitOfValue(*d, value);
}

int HostParameter::getNumSteps() const {
    return steps_ > 0 ? steps_ : juce::AudioProcessorParameterWithID::getNumSteps();
}

std::vector<std::unique_ptr<HostParameter>> makeHostParameters(IHostParamsSource& source) {
    std::vector<std::unique_ptr<HostParameter>> out;
    AllUserParams list;
    AllUserParams::build(list);
    out.reserve(list.size());
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        // The loop index is both the list position and the host index each object uses for its
        // reads and writes, so the order must not change. The list itself may go afterwards: the
        // objects keep the id and the texts, not the entry.
        out.push_back(std::make_unique<HostParameter>(i, AllUserParams::getEntry(list, i), source));
    }
    return out;
}

}  // namespace qndl
