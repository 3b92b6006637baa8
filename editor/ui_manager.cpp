// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui_manager.h"

#include "bas/timing.h"
#include "editor/ui_processor.h"
#include "editor/undo_ring.h"
#include "gui/guard_word.h"

#include <cmath>

namespace qndl {

SonavireUIManager::SonavireUIManager(UIProcessor& processor) : UILink(nullptr), processor_(processor) {
    undo_ = std::make_unique<UndoManager>(aup_);
    hub_.setup(&aup_, undo_.get(), &processor_.getPresetLibraryView(), &processor_.getMidiMappingsManager());
    attachAsRoot(hub_, this);
}

SonavireUIManager::~SonavireUIManager() {
    checkGuard();
    detachFromHub();
    commands_.reset();
    hostAutomation_.reset();
    undo_.reset();
    checkGuard();
    guard_ = kGuardDead;
}

void SonavireUIManager::checkGuard() const { checkGuardWord(kGuardAlive, guard_); }

void SonavireUIManager::initialise() {
    checkGuard();
    hostAutomation_ = processor_.createHostAutomation(*this);
    if (hostAutomation_ != nullptr) hostAutomation_->resize();
    commands_ = std::make_unique<juce::ApplicationCommandManager>();
    commands_->registerAllCommandsForTarget(this);
    commands_->setFirstCommandTarget(this);
}

void SonavireUIManager::broadcastParamChanges(const ParamGroupMask& groups) { notifyParamsChanged(false, groups); }

void SonavireUIManager::timerTick() {
    const double now = coarseClockSeconds();
    if (lastTickSeconds_ >= 0.0 && now > lastTickSeconds_)
        undo_->tick(static_cast<std::int32_t>(std::lround((now - lastTickSeconds_) * 1000.0)));
    lastTickSeconds_ = now;
}

bool SonavireUIManager::invokeCommand(int commandId) {
    InvocationInfo info(commandId);
    return perform(info);
}

void SonavireUIManager::paramsChanged(const ParamGroupMask&) {
    if (!historyStarted_) {
        undo_->scheduleReset(0);
        historyStarted_ = true;
    }
}

juce::ApplicationCommandTarget* SonavireUIManager::getNextCommandTarget() {
    return commands_ != nullptr ? commands_->findDefaultComponentTarget() : nullptr;
}

void SonavireUIManager::getAllCommands(juce::Array<juce::CommandID>&) {}

void SonavireUIManager::getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo&) {}

bool SonavireUIManager::perform(const InvocationInfo&) { return false; }

}  // namespace qndl
