// SPDX-License-Identifier: GPL-3.0-or-later
// Microphone path tables (`MicPathTable`): per output source and per
// radiating board, the sound paths to that output. A member of the
// instrument model; the microphone path builder fills it.
//
// Units: delays in seconds, distances in metres.
#pragma once

namespace qndl {

class MicPathTable {
public:
    // Mean reference distance of the first outputs, metres; 0 while no
    // configuration is built.
    float meanMicDistance() const noexcept { return 0.0f; }
};

}  // namespace qndl
