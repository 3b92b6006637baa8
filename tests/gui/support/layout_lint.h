// SPDX-License-Identifier: GPL-3.0-or-later
// The layout lint (lintLayout): checks a layout folder's description,
// colour files and pictures against what the editor looks up, so that the
// toolkit's fatal paths (a missing or wrongly tagged element, a missing
// layer, picture or theme) cannot be reached by the shipped layout.
// Each problem is one line naming the element (or theme, or colour).
// Threads: message
// Failure: none of its own; a layout the description could not even be
// built from is reported and the checks that need it are skipped.
//     std::vector<std::string> problems = lintLayout(files);
//     EXPECT_TRUE(problems.empty());
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qndl::test {

// Resource name ("ui/...") to bytes.
using LayoutFiles = std::map<std::string, std::string>;

// Every file under folder/ui, keyed by resource name.
LayoutFiles readLayoutFolder(const std::string& folder);

// The problems of the layout, empty when it passes. Runs in a picture
// cache of its own; needs no display.
std::vector<std::string> lintLayout(const LayoutFiles& files);

}  // namespace qndl::test
