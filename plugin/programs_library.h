// SPDX-License-Identifier: GPL-3.0-or-later
// The instance's preset manager as the programs set sees its library
// (`ProgramsLibrary`, an IProgramsLibrary over PresetsManager).
//
// Threads: message
//
// Failure: an empty library gives no presets, no first preset and leaves
// values it is asked to complete as they are.
#pragma once

#include "formats/programs_set.h"

namespace qndl {

class PresetsManager;

class ProgramsLibrary : public IProgramsLibrary {
public:
    // The manager must outlive this object.
    explicit ProgramsLibrary(const PresetsManager& manager) : manager_(manager) {}

    std::vector<const Preset*> presetsInOrder() const override;
    const Preset* firstPreset() const override;
    bool hasInstrument(const InstrumentId& id) const override;
    const InstrumentData* instrumentData(const InstrumentId& id) const override;
    const Preset* findPreset(const std::string& bank, const std::string& name) const override;
    void applyReferencePreset(const std::string& referenceName, UserValues& values) const override;

private:
    const PresetsManager& manager_;
};

}  // namespace qndl
