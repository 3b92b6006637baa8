// SPDX-License-Identifier: GPL-3.0-or-later
// The members of an instrument record the engine does not read, written as
// the constant 0 so that every record carries defined values there.
//
// Threads: build tool (one thread).
#pragma once

#include "params/records/instrument_data.h"

namespace qndl::instruments {

void setUnreadCurves(InstrumentData& d);

}  // namespace qndl::instruments
