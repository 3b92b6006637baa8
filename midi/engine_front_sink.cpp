// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/engine_front_sink.h"

#include "model/engine_front.h"

namespace qndl {

// Hands the event to the engine front and returns its answer unchanged.
bool EngineFrontSink::postEvent(const EngineEvent& event) noexcept { return front_.postEvent(event); }

}  // namespace qndl
