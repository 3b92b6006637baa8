// SPDX-License-Identifier: GPL-3.0-or-later
// Wildcard matching of a whole text: "*" any run of characters, "?" any one
// character. A pattern of plain characters (no wildcard) is a whole-text
// comparison that ignores case whatever the flags. Linear in practice and
// never recursive.
#pragma once

#include <string>

namespace qndl {

enum WildcardFlags { kWildcardIgnoreCase = 1 };  // ignore ASCII case

bool wildcardMatch(const std::string& pattern, const std::string& text, int flags = 0);

}  // namespace qndl
