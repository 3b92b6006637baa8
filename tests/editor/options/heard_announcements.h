// SPDX-License-Identifier: GPL-3.0-or-later
// A hub listener for the options pages' tests (HeardAnnouncements): counts
// the notifications holding group 105 that reach it.
// Threads: message
//     test::HeardAnnouncements heard(world.manager.get());
//     click(page->deleteButton()); EXPECT_EQ(heard.count, 1);
#pragma once

#include "editor/ui_link.h"
#include "params/sync/param_group.h"

namespace qndl::test {

class HeardAnnouncements : public UILink {
public:
    explicit HeardAnnouncements(UILink* parent) : UILink(parent) {}
    void paramsChanged(const ParamGroupMask& groups) override { count += groups.testGroup(group::kAllButStatusFigures); }
    int count = 0;
};

}  // namespace qndl::test
