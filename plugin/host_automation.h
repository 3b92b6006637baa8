// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's gestures on automatable parameters, held until the
// processor's timer reports them to the host (`HostAutomationManager`, the
// UI manager's host-automation record: a link child of the UI manager that
// re-sizes when the user-parameter list changes).
//
// One flag word per host index: 1 a gesture begins, 2 the value changed,
// 4 the gesture ends. A begin that finds an end not yet reported clears the
// end instead, so the host sees one continuous gesture. report() hands
// every word to the sink in index order (begin, value, end) and clears it.
// HostGestureReporter maps that onto JUCE's gesture calls.
//
// Threads: message
// The editor sets the flags and the timer reports them, both on the
// message thread; keys are looked up under level 1 of the editor-side
// record.
//
// Failure: keys that are not automatable and indices outside the list
// change nothing.
//
//     HostAutomationManager automation(uiManager);   // the editor-side record is its hub's
//     automation.beginParameterChangeGesture(ref); ...; automation.endParameterChangeGesture(ref);
//     if (automation.pending()) automation.report(reporter);     // timer tick
#pragma once

#include "editor/ui_link.h"
#include "editor/ui_processor.h"
#include "params/table/param_ref.h"

#include <cstdint>
#include <vector>

namespace qndl {

class Aup;
class HostParameter;

// What a report tells the host, one call per set flag.
class IHostGestureSink {
public:
    virtual void gestureBegins(int index) = 0;
    virtual void valueChanged(int index) = 0;
    virtual void gestureEnds(int index) = 0;

protected:
    ~IHostGestureSink() = default;
};

class HostAutomationManager : public UILink, public UIHostAutomation {
public:
    // A child of the parent link; the hub's editor-side record must
    // outlive this object.
    explicit HostAutomationManager(UILink& parent);

    // One word per automatable parameter: new words 0, extra words dropped.
    void resize() override;
    // Re-sizes when the user-parameter list (group 82) changed.
    void paramsChanged(const ParamGroupMask& groups) override;

    void beginParameterChangeGesture(const ParamRef& ref) override { beginGesture(indexOf(ref)); }
    void notifyHostParameterChanged(const ParamRef& ref) override { valueChanged(indexOf(ref)); }
    void endParameterChangeGesture(const ParamRef& ref) override { endGesture(indexOf(ref)); }
    // The same by host index.
    void beginGesture(int index);
    void valueChanged(int index);
    void endGesture(int index);

    bool pending() const { return pending_; }
    int32_t flags(int index) const;
    // Tells the sink every flag in index order and clears them.
    void report(IHostGestureSink& sink);

private:
    // The host index of an automatable key, -1 for any other.
    int indexOf(const ParamRef& ref) const;
    int32_t* word(int index);

    Aup& editor_;
    std::vector<int32_t> flags_;
    bool pending_ = false;
};

// Reports to the host through the 35 parameters (host-index order): the
// value sent is the editor-side record's, with setValueNotifyingHost.
class HostGestureReporter : public IHostGestureSink {
public:
    HostGestureReporter(std::vector<HostParameter*> parameters, Aup& editorRecord);

    void gestureBegins(int index) override;
    void valueChanged(int index) override;
    void gestureEnds(int index) override;

private:
    HostParameter* at(int index) const;

    std::vector<HostParameter*> parameters_;
    Aup& editor_;
};

}  // namespace qndl
