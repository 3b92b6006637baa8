// SPDX-License-Identifier: GPL-3.0-or-later
// How long a preset keeps sounding after its last note: the tail the
// processor reports to hosts (getTailLengthSeconds), so a host that bounces
// or freezes a track renders the release and the room as lumo-render does.
// It is the longest damper release over the damped keys of the instrument
// plus, with the reverb on, its reverberation time, bounded by the
// renderer's own tail limit. The keys above the last damper ring on with
// the strings' own decay, far below the release, and are not counted.
//
// Units: seconds.
// Threads: any (reads the parameter set it is given).
//
//     const double tail = renderTailSeconds(description);  // a prepared set
#pragma once

namespace qndl {

class Param;

// lumo-render's default limit on the tail after the last event, and the
// most the processor reports.
inline constexpr double kLongestTailSeconds = 8.0;

// The tail of a set with instrument data, 0 to kLongestTailSeconds.
double renderTailSeconds(const Param& set);

}  // namespace qndl
