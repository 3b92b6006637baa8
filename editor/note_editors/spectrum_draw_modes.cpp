// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/note_editors/spectrum_draw_modes.h"

#include <cstddef>

namespace qndl {

// Turns a draw mode number into its caption and into the list of partials that one stroke touches.
// Both functions are stateless.
const char* drawModeCaption(int mode) {
    static const char* const kCaptions[spectrum_mode::kCount] = {
        "simple draw", "hair cut", "fill only", "Harmonic 1", "Harmonic 2", "Harmonic 3",
        "Comb 2",      "Comb 3",   "Comb 4",    "Comb 5",     "Major",      "Octave"};
    return mode >= 1 && mode <= spectrum_mode::kCount ? kCaptions[mode - 1] : "";
}

std::vector<int> drawModePartials(int mode, int n, int barCount) {
    // Flags instead of a list make overlapping series count once and give ascending order; slot 0
    // stays unused.
    std::vector<bool> edited(static_cast<std::size_t>(barCount) + 1, false);
    const auto mark = [&](long long p) {
        if (p >= 1 && p <= barCount) edited[static_cast<std::size_t>(p)] = true;
    };
    // With n at 0 the step or the doubling below could stay 0 and the loop would not end.
    if (n >= 1 && n <= barCount) {
        mark(n);
        if (mode >= 4 && mode <= 6) {
            for (long long p = n, step = n + (mode - 4); p <= barCount; p += step) mark(p);
        } else if (mode >= 7 && mode <= 10) {
            for (long long p = n; p <= barCount; p += mode - 5) mark(p);
        } else if (mode == 11) {
            // For n = 2 and 12 bars this marks 6, 8, 10 and 12, beside 2 itself.
            for (const long long base : {3LL * n, 4LL * n, 5LL * n})
                for (long long p = base; p <= barCount; p += base) mark(p);
        } else if (mode == 12) {
            for (long long p = n; p <= barCount; p *= 2) mark(p);
        }
    }
    std::vector<int> partials;
    for (int p = 1; p <= barCount; ++p)
        if (edited[static_cast<std::size_t>(p)]) partials.push_back(p);
    return partials;
}

}  // namespace qndl
