// SPDX-License-Identifier: GPL-3.0-or-later
// The records a parameter key reads and writes: the user values (level 0
// of the parameter record) and the live pedal values (level 2). The caller
// holds whatever locks guard them.
#pragma once

namespace qndl {

struct PedalValues;
struct UserValues;

struct ParamRecords {
    UserValues* user = nullptr;
    PedalValues* pedals = nullptr;  // ids 1 to 5; keys of them do not resolve without it
};

}  // namespace qndl
