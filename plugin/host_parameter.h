// SPDX-License-Identifier: GPL-3.0-or-later
// The host's view of one automatable parameter (`HostParameter`), a
// juce::AudioProcessorParameter forwarding to HostParams, and the 35 of
// them in ascending parameter id (host index = position, ids "p<id>").
//
// Values on the 0..1 scale. The value the host reads is an atomic of the
// object: a host write stores it and forwards once (one value write, at
// most one engine event); refresh() brings it up to date from the
// real-time record after a program change or a state restore.
//
// Threads: any (atomics only); message
// getValue and setValue run on whatever thread the host uses; refresh, the
// texts and names on the message thread (the parameter table must exist).
//
// Failure: while the engine is not started (the source gives no
// HostParams) a write only stores the value.
//
//     for (auto& p : makeHostParameters(source)) processor.addParameter(p.release());
//     ...
//     parameter.refresh();   // after the live preset changed
#pragma once

#include "params/table/automatable_params.h"
#include "params/table/param_descriptor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace qndl {

class HostParams;

// Where the parameters find the host-index interface: the processor, which
// starts its engine owner on demand. Null while none is available.
class IHostParamsSource {
public:
    virtual HostParams* hostParams() noexcept = 0;

protected:
    ~IHostParamsSource() = default;
};

class HostParameter : public juce::AudioProcessorParameterWithID {
public:
    // Entry hostIndex of the user-parameter list; the parameter table must
    // exist and the source outlive the object.
    HostParameter(int hostIndex, const UserParamEntry& entry, IHostParamsSource& source);

    float getValue() const override { return value_.load(std::memory_order_acquire); }
    void setValue(float newValue) override;
    float getDefaultValue() const override { return default_; }
    juce::String getName(int maximumStringLength) const override;
    juce::String getLabel() const override { return {}; }
    juce::String getText(float normalisedValue, int maximumStringLength) const override;
    float getValueForText(const juce::String& text) const override;
    int getNumSteps() const override;
    bool isDiscrete() const override { return steps_ > 0; }
    bool isBoolean() const override { return steps_ == 2 && boolean_; }
    bool isAutomatable() const override { return true; }

    // Reads the value from the real-time record (message thread); true when
    // it changed.
    bool refresh(const HostParams& params);

    int hostIndex() const { return hostIndex_; }
    uint16_t parameterId() const { return parameterId_; }

private:
    // The parameter's own value of a 0..1 position, as a write would store
    // it, and the position that stores a value.
    double valueOfUnit(float unit) const;
    float unitOfValue(const ParamDescriptor& descriptor, double value) const;

    const int hostIndex_;
    const uint16_t parameterId_;
    IHostParamsSource& source_;
    juce::String shortName_;
    float default_ = 0.0f;
    int steps_ = 0;
    bool boolean_ = false;
    std::atomic<float> value_{0.0f};
};

// The 35 parameters in host-index order (the parameter table must exist).
std::vector<std::unique_ptr<HostParameter>> makeHostParameters(IHostParamsSource& source);

}  // namespace qndl
