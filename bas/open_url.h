// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a URL with the desktop's default handler.
#pragma once

#include <string>

namespace qndl {

// Hands the URL (UTF-8) to the desktop's opener, xdg-open, as one program
// argument: no shell ever reads it. Returns at once without waiting for the
// opener; there is no result and a failure is not reported. An empty URL,
// one that starts with "-" (it would read as an option) or one holding a
// NUL is refused. The environment variable LUMO_URL_OPENER, when set,
// names the opener program instead.
void openUrl(const std::string& url);

}  // namespace qndl
