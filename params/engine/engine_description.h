// SPDX-License-Identifier: GPL-3.0-or-later
// `RParam`: the engine description the plug-in builds and the engine front applies:
// a parameter set that owns its user values and engine settings and points
// to instrument data it does not own.
#pragma once

#include "params/engine/engine_settings.h"
#include "params/engine/param_set.h"
#include "params/records/user_values.h"

namespace qndl {

class RParam : public Param {
public:
    // No instrument data, default user values and engine settings, not
    // prepared.
    RParam() = default;
    RParam(const RParam&) = default;
    // Copies member by member: the caches, the instrument pointer, the user
    // values and the engine settings; the guard words stay.
    RParam& operator=(const RParam&) = default;
    ~RParam() override = default;

    const InstrumentData* instrumentData() const override { return instrument_; }
    void setInstrumentData(const InstrumentData* data) { instrument_ = data; }
    const UserValues& userValues() const override { return userValues_; }
    UserValues& userValues() override { return userValues_; }
    const EngineSettings& engineSettings() const override { return engineSettings_; }
    EngineSettings& engineSettings() override { return engineSettings_; }

private:
    const InstrumentData* instrument_ = nullptr;
    UserValues userValues_;
    EngineSettings engineSettings_;
};

}  // namespace qndl
