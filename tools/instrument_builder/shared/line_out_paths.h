// SPDX-License-Identifier: GPL-3.0-or-later
// "Line out" for an instrument with a pickup (an electric piano, a
// clavinet): Output Mode 1 and 2 hear the pickup itself, not a listener in
// the room. The record then carries no listening positions, and board 0
// stored paths that are a plain wire: the direct sound at once on the
// first output and 0.2 ms later on the second (the engine's fixed offset),
// one further path 60 dB under it, no key delays. Without usable stored
// paths the engine would put a fallback listener at a board instead.
// "Room mic" (Output Modes 3 and 4) still hears board 0 as the amplifier's
// speaker through the ray model.
//
// Threads: build tool (one thread).
#pragma once

#include "params/records/instrument_data.h"

namespace qndl::instruments {

void setLineOutPaths(InstrumentData& d);

}  // namespace qndl::instruments
