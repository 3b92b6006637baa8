// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the editor's themes (drawThemeFolder, drawUiFolder):
// every picture drawn in code at the size of the element that shows it,
// at (0, 0), the same bytes on every run. "default" holds every picture;
// the other themes draw only what differs and find the rest through
// their fallbacks. Pixels.
// Failure: false with the reason in error when a file cannot be read or
// written.
//     std::string error;
//     if (!drawUiFolder("resources", "build/ui", error)) fail(error);
#pragma once

#include <string>
#include <vector>

namespace qndl::art {

// The pictures a theme folder holds, in drawing order.
std::vector<std::string> pictureNames(const std::string& theme);

// Copies resourcesDir/ui (layout and colour files) to outUiDir and draws
// every theme's pictures into outUiDir/<theme>/.
[[nodiscard]] bool drawUiFolder(const std::string& resourcesDir, const std::string& outUiDir, std::string& error);

}  // namespace qndl::art
