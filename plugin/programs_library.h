// SPDX-License-Identifier: GPL-3.0-or-later
// The programs set's view of the preset library (`ProgramsLibrary`): the
// instance's preset manager seen through formats/programs_set's
// IProgramsLibrary. Pointers it hands out are good until the manager's
// next refresh (the processor's timer).
//
// Threads: message (the host's thread of its program and state calls).
#pragma once

#include "formats/programs_set.h"

namespace qndl {

class PresetsManager;

class ProgramsLibrary : public IProgramsLibrary {
public:
    // The manager must outlive this object.
    explicit ProgramsLibrary(const PresetsManager& presets) : presets_(presets) {}

    std::vector<const Preset*> presetsInOrder() const override;
    const Preset* firstPreset() const override;
    bool hasInstrument(const InstrumentId& id) const override;
    const InstrumentData* instrumentData(const InstrumentId& id) const override;
    const Preset* findPreset(const std::string& bank, const std::string& name) const override;
    void applyReferencePreset(const std::string& referenceName, UserValues& values) const override;

private:
    const PresetsManager& presets_;
};

}  // namespace qndl
