// SPDX-License-Identifier: GPL-3.0-or-later
// ProgressBar: one line on a terminal, redrawn in place, showing how much
// of the MIDI file has been rendered and then the tail:
//   [##########--------------------]  33%  4.0 / 12.0 s
//   [##############################] 100%  tail 1.5 s
// It redraws only when the shown text changes, and finish() clears the
// line. The caller decides whether there is a terminal to draw on.
//
// Threads: message (the renderer runs, writes and reports on its main thread)
//
//   ProgressBar bar(std::cerr);
//   bar.update(renderedSeconds, lastEventSeconds);   // after every block
//   bar.finish();
#pragma once

#include <ostream>
#include <string>

namespace qndl {

class ProgressBar {
public:
    explicit ProgressBar(std::ostream& out) : out_(out) {}

    void update(double renderedSeconds, double lastEventSeconds);
    void finish();

    // The line for a moment of the render (without the leading return).
    static std::string lineFor(double renderedSeconds, double lastEventSeconds);

private:
    std::ostream& out_;
    std::string shown_;
};

}  // namespace qndl
