// SPDX-License-Identifier: GPL-3.0-or-later
// What the plug-in's MIDI-mapping actions act on (`UIManagerActionTargets`):
// "LoadPreset" loads through the UI manager's preset loading with its
// freeze filter, the command actions invoke the UI manager's commands.
//
// Threads: message (the timer runs the queued actions).
// Failure: a preset that is not there or a refused command gives false.
#pragma once

#include "plugin/midi_actions.h"

#include <string>

namespace qndl {

class SonavireUIManager;

class UIManagerActionTargets : public IPresetByNameLoader, public ICommandSink {
public:
    // The UI manager must outlive the actions' use of this object.
    explicit UIManagerActionTargets(SonavireUIManager& ui) : ui_(ui) {}

    [[nodiscard]] bool loadPresetByBankAndName(const std::string& bank, const std::string& name) override;
    [[nodiscard]] bool invokeCommand(int32_t commandId) override;

private:
    SonavireUIManager& ui_;
};

}  // namespace qndl
