// SPDX-License-Identifier: GPL-3.0-or-later
// `UILink`: a parameter listener that also knows the instance's UI manager
// (`SonavireUIManager`), through which editor objects reach the shared
// editor services. Every link is built from a parent link and shares its
// hub and manager; the UI manager is the root: it attaches itself to the
// hub first and is its own manager. A link built without a parent has no
// hub and reaches no manager.
//
// Threads: message
//
//     class Panel : public UILink { ... };   // paramsChanged(mask) refreshes it
//     Panel panel(&parentLink);              // registered on the parent's hub
//     panel.notifyParamGroupChanged(true, group::kAllButStatusFigures);
#pragma once

#include "editor/param_hub.h"

namespace qndl {

class SonavireUIManager;

class UILink : public UIParamChangeListener {
public:
    explicit UILink(UILink* parent);
    ~UILink() override = default;

    SonavireUIManager* manager() const { return manager_; }

protected:
    // The root of a link tree (the UI manager): attaches itself to the hub
    // first, so it is always the first listener called.
    UILink(UIParamHub& hub, SonavireUIManager* self);
    // The same for a root whose hub is its own member, built after this
    // base: the link starts without a parent and becomes the root here.
    void attachAsRoot(UIParamHub& hub, SonavireUIManager* self);

private:
    SonavireUIManager* manager_ = nullptr;
};

}  // namespace qndl
