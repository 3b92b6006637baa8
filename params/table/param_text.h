// SPDX-License-Identifier: GPL-3.0-or-later
// The special value texts of the parameters.
#pragma once

#include <string>

namespace qndl {

constexpr int kTremoloSyncTextCount = 25;

// "Off", "16d", "16", "16t", ... "1/8t" for 0..24; "Off" for anything else.
const char* tremoloSyncText(int index);
// "Stereo", "Mono", "Sound Recording", "Binaural" for Output Mode 1..4;
// "" for other values.
const char* outputModeName(int mode);

}  // namespace qndl
