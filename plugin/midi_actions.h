// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in's MIDI-mapping actions: "LoadPreset" (`LoadPresetAction`,
// a library preset by bank and name, the freeze filter honoured) and the
// nine command actions (`ApplicationCommandAction`) that invoke an
// application command of the UI manager. All are queued by the MIDI filter
// and run by the processor's timer on the message thread; the MIDI message,
// its value and offset are not used: every match fires the action once.
//
// Command ids are the UI manager's (editor/commands.h): "PrevPreset"
// 13108, "NextPreset" 13107, "PrevInstrument" 13110, "NextInstrument"
// 13109, "Compare" 13122, "ABCopy" 13123, "Undo" 13120, "Redo" 13121,
// "Randomize" 13124, registered in that order.
//
// Threads: message
// Running either action off the message thread (or off a thread holding
// JUCE's message-manager lock) is a broken invariant.
//
// Failure: a bank and name no library preset has, a preset whose instrument
// is missing, a command the UI manager refuses: nothing happens (the
// result is false; the loader posts its own notice).
//
//     registerMidiActions(filter, presetLoader, commandSink);   // end of the lazy start
//     filter.runQueuedActions();                                // timer tick
#pragma once

#include "editor/commands.h"
#include "midi/midi_mapping_action.h"

#include <array>
#include <cstdint>

namespace qndl {

class MidiMappingFilter;

// Loads a library preset as the live preset, the freeze filter honoured;
// false when there is no such preset or its instrument is missing.
class IPresetByNameLoader {
public:
    [[nodiscard]] virtual bool loadPresetByBankAndName(const std::string& bank, const std::string& name) = 0;

protected:
    ~IPresetByNameLoader() = default;
};

// Invokes one of the UI manager's application commands synchronously.
class ICommandSink {
public:
    [[nodiscard]] virtual bool invokeCommand(int32_t commandId) = 0;

protected:
    ~ICommandSink() = default;
};

struct MidiCommandAction {
    const char* name;
    int32_t commandId;
};

inline constexpr std::array<MidiCommandAction, 9> kMidiCommandActions{{
    {"PrevPreset", kCmdPreviousPreset},
    {"NextPreset", kCmdNextPreset},
    {"PrevInstrument", kCmdPreviousInstrument},
    {"NextInstrument", kCmdNextInstrument},
    {"Compare", kCmdABSwitch},
    {"ABCopy", kCmdABCopy},
    {"Undo", kCmdUndo},
    {"Redo", kCmdRedo},
    {"Randomize", kCmdRandomize},
}};

class LoadPresetAction : public IMidiMappingAction {
public:
    static constexpr const char* kName = "LoadPreset";

    explicit LoadPresetAction(IPresetByNameLoader& loader) : IMidiMappingAction(false), loader_(loader) {}

    const char* getName() const override { return kName; }
    void execute(const MidiMsg& message, const MidiMappingActionData& action, float value,
                 unsigned sampleOffset) noexcept override;
    // The action's first string is the bank, the second the preset name.
    bool run(const MidiMappingActionData& action);

private:
    IPresetByNameLoader& loader_;
};

class ApplicationCommandAction : public IMidiMappingAction {
public:
    ApplicationCommandAction(ICommandSink& commands, int32_t commandId, const char* name)
        : IMidiMappingAction(false), commands_(commands), commandId_(commandId), name_(name) {}

    const char* getName() const override { return name_; }
    void execute(const MidiMsg& message, const MidiMappingActionData& action, float value,
                 unsigned sampleOffset) noexcept override;
    bool run();
    int32_t commandId() const { return commandId_; }

private:
    ICommandSink& commands_;
    const int32_t commandId_;
    const char* const name_;
};

// Registers "LoadPreset" and the nine command actions with the filter,
// which owns them from then on. Both sinks must outlive the filter's use
// of the actions (the timer that runs them stops first).
void registerMidiActions(MidiMappingFilter& filter, IPresetByNameLoader& loader, ICommandSink& commands);

}  // namespace qndl
