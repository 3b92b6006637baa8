// SPDX-License-Identifier: GPL-3.0-or-later
// The host-automation record the UI manager holds (`EditorHostAutomation`):
// the editor's gestures collected per host index by HostAutomationManager
// (plugin/host_automation.h), re-sized when the user-parameter list
// changes, reported by the processor's timer.
//
// Threads: message
// Failure: keys that are not host-automatable change nothing.
//
//     auto automation = std::make_unique<EditorHostAutomation>(uiManager, uiManager.aup());
//     automation->beginParameterChangeGesture(ref);     // the editor
//     automation->manager().report(reporter);           // the timer
#pragma once

#include "editor/ui_link.h"
#include "editor/ui_processor.h"
#include "plugin/host_automation.h"

namespace qndl {

class EditorHostAutomation : public UIHostAutomation, public UILink {
public:
    // The editor-side record must outlive this object.
    EditorHostAutomation(UILink& parent, Aup& editorRecord) : UILink(&parent), flags_(editorRecord) {}

    void resize() override { flags_.resize(); }
    void beginParameterChangeGesture(const ParamRef& ref) override { flags_.beginGesture(ref); }
    void notifyHostParameterChanged(const ParamRef& ref) override { flags_.valueChanged(ref); }
    void endParameterChangeGesture(const ParamRef& ref) override { flags_.endGesture(ref); }
    void paramsChanged(const ParamGroupMask& groups) override;

    HostAutomationManager& manager() { return flags_; }

private:
    HostAutomationManager flags_;
};

}  // namespace qndl
