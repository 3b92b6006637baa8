// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/midi_actions.h"

#include "bas/notices.h"
#include "midi/midi_filter.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace qndl {

namespace {

inline constexpr const char* kAssertSource = "plugin/snjupl";

// The message thread, or a thread that holds JUCE's message-manager lock
// (the offline timer work of processBlock).
bool actsAsMessageThread() {
    return juce::MessageManager::existsAndIsCurrentThread() || juce::MessageManager::existsAndIsLockedByCurrentThread();
}

// The actions report their result to no one: a failed load or command has
// already told the user what it could.
template <class Run>
void runNoexcept(Run run) noexcept {
    try {
        (void)run();
    } catch (const std::exception& e) {
        warningNotice("A MIDI-mapped action failed: %s", e.what());
    } catch (...) {
        warningNotice("A MIDI-mapped action failed.");
    }
}

}  // namespace

bool LoadPresetAction::run(const MidiMappingActionData& action) {
    QNDL_SPEC_ASSERT(kAssertSource, 79, actsAsMessageThread());
    return loader_.loadPresetByBankAndName(action.s1, action.s2);
}

void LoadPresetAction::execute(const MidiMsg&, const MidiMappingActionData& action, float, unsigned) noexcept {
    runNoexcept([&] { return run(action); });
}

bool ApplicationCommandAction::run() {
    QNDL_SPEC_ASSERT(kAssertSource, 99, actsAsMessageThread());
    return commands_.invokeCommand(commandId_);
}

void ApplicationCommandAction::execute(const MidiMsg&, const MidiMappingActionData&, float, unsigned) noexcept {
    runNoexcept([&] { return run(); });
}

void registerMidiActions(MidiMappingFilter& filter, IPresetByNameLoader& loader, ICommandSink& commands) {
    filter.registerAction(std::make_unique<LoadPresetAction>(loader));
    for (const MidiCommandAction& c : kMidiCommandActions) {
        filter.registerAction(std::make_unique<ApplicationCommandAction>(commands, c.commandId, c.name));
    }
}

}  // namespace qndl
