// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in's state and program chunks as the host hands them back
// (what the processor's setStateInformation and setCurrentProgramStateInformation
// pass on): a chunk restores whole or changes no slot, and a restored set
// saves again. Seeds: the state and one program chunk the set itself writes.
#include "formats/programs_set.h"
#include "params/sync/all_user_params_record.h"
#include "tests/fuzz/fuzz_param_table.h"
#include "tests/fuzz/fuzz_seeds.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> namesOf(qndl::ProgramsSet& programs) {
    std::vector<std::string> names;
    for (int i = 0; i < qndl::ProgramsSet::kCount; ++i) names.push_back(programs.slot(i).info.name);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qndl::fuzz::holdParamTable();
    const std::string folder = qndl::fuzz::seedFolder();
    if (folder.empty()) return 0;
    qndl::Aup live;
    qndl::ProgramsSet programs(live);
    std::vector<unsigned char> bytes;
    if (programs.getState(-1, bytes) >= 0) qndl::fuzz::writeSeed(folder, "state.bin", bytes);
    if (programs.getState(3, bytes) >= 0) qndl::fuzz::writeSeed(folder, "program.bin", bytes);
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    // One set for the campaign, as one instance meets one state after another.
    static qndl::Aup live;
    static qndl::ProgramsSet programs(live);
    const std::vector<std::string> before = namesOf(programs);
    for (int index : {-1, 5}) {
        if (programs.setState(index, bytes) < 0) {
            if (namesOf(programs) != before) std::abort();  // a damaged chunk changes no slot
            continue;
        }
        std::vector<unsigned char> again;
        if (programs.getState(index, again) < 0) std::abort();
        return 0;
    }
    return 0;
}
