// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter table a harness's readers need, made once for the whole
// campaign (in LLVMFuzzerInitialize) and kept until the process ends.
//
// Threads: main (the harness's)
#pragma once

#include "params/table/param_table.h"

namespace qndl::fuzz {

inline void holdParamTable() { static ParamTableHolder holder; }

}  // namespace qndl::fuzz
