// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/progress_bar.h"

#include <algorithm>
#include <cstdio>

namespace qndl {
namespace {

// Draws progress by building the whole line as text, comparing it with the line last shown and
// rewriting it after a carriage return. The shown text is kept without padding, so it serves for
// the comparison, the padding and the final clearing.
constexpr int kBarWidth = 30;

}  // namespace

std::string ProgressBar::lineFor(double renderedSeconds, double lastEventSeconds) {
    const bool inTail = renderedSeconds >= lastEventSeconds;
    // The tail test comes first, so the division happens only with a positive event time. At 6.0
    // of 8.0 s the fraction is 0.75, which gives 22 filled cells (22.5 cut down) and 75%.
    const double fraction = inTail || lastEventSeconds <= 0.0 ? 1.0 : renderedSeconds / lastEventSeconds;
    const int filled = std::clamp(static_cast<int>(fraction * kBarWidth), 0, kBarWidth);
    std::string line = "[" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(kBarWidth - filled), '-') + "]";
    char text[64];
    if (inTail) {
        std::snprintf(text, sizeof text, " 100%%  tail %.1f s", renderedSeconds - lastEventSeconds);
    } else {
        std::snprintf(text, sizeof text, " %3d%%  %.1f / %.1f s", static_cast<int>(fraction * 100.0),
                      renderedSeconds, lastEventSeconds);
    }
    return line + text;
}

void ProgressBar::update(double renderedSeconds, double lastEventSeconds) {
    std::string line = lineFor(renderedSeconds, lastEventSeconds);
    if (line == shown_) {
        return;
    }
    // Pad over the rest of a longer line shown before.
    const size_t width = line.size();
    if (shown_.size() > width) {
        line.append(shown_.size() - width, ' ');
    }
    out_ << '\r' << line << std::flush;
    shown_ = line.substr(0, width);
}

void ProgressBar::finish() {
    if (!shown_.empty()) {
        out_ << '\r' << std::string(shown_.size(), ' ') << '\r' << std::flush;
        shown_.clear();
    }
}

}  // namespace qndl
