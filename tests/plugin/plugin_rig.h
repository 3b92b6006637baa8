// SPDX-License-Identifier: GPL-3.0-or-later
// What the plug-in tests share: the parameter table, a real-time record
// with its user-parameter list, a recording engine (not in real time) and
// the host parameter interface over them.
#pragma once

#include "midi/host_param_interface.h"
#include "params/sync/all_user_params_record.h"
#include "params/table/param_table.h"
#include "tests/support/recording_engine.h"

#include <algorithm>
#include <array>

namespace qndl::test {

// Fills a record's user-parameter list, as the engine owner does.
inline void buildUserParams(Aup& record) {
    AupLock lock(record, aup_level::kLists);
    AllUserParams::build(record.userParams());
}

struct HostParamRig {
    HostParamRig() {
        buildUserParams(record);
        engine.realTime = false;
    }

    // The host index of a parameter id.
    static unsigned indexOf(uint16_t id) {
        const std::vector<uint16_t>& ids = AllUserParams::parameterIds();
        return static_cast<unsigned>(std::find(ids.begin(), ids.end(), id) - ids.begin());
    }
    float unitValue(uint16_t id) {
        float unit = -1.0f;
        (void)ParamRef::getUnitValue(ParamRef(id), &record, &unit);
        return unit;
    }

    ParamTableHolder table;
    Aup record{AupCopy::kRealTime};
    RecordingEngine engine;
    HostParamInterface host{&engine, &record};
};

}  // namespace qndl::test
