// SPDX-License-Identifier: GPL-3.0-or-later
// The table of what the editor looks up in its layout (layoutLookups): the
// layout lint checks the shipped layout against every row, and the editor
// tests record every look-up an opening editor makes and find each row
// here, so the table cannot fall behind the code.
// Threads: any (a constant table)
//     for (const Lookup& row : layoutLookups()) check(row);
//     EXPECT_TRUE(isLookupListed("main", "volume_slider", XUIElement::kSlider, false));
#pragma once

#include "gui/xui_element.h"

#include <string>
#include <vector>

namespace qndl::test {

// One look-up from the root: the parent path (names found one level at a
// time, "/" between), the name, its kind, whether the search is recursive,
// the exact number of states (0: any), the layer tags and the named images
// it requires.
struct Lookup {
    std::string parent;
    const char* name;
    XUIElement::Kind kind;
    bool recursive;
    int states;
    std::vector<const char*> layers;
    std::vector<const char*> images;
};

const std::vector<Lookup>& layoutLookups();

// Whether a row of that parent path, name (without regard to case), kind
// and search depth is in the table.
bool isLookupListed(const std::string& parent, const std::string& name, XUIElement::Kind kind, bool recursive);

}  // namespace qndl::test
