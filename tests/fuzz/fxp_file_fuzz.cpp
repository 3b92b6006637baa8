// SPDX-License-Identifier: GPL-3.0-or-later
// FXP program files and the preset archive inside them: a file reads
// whole or leaves the preset exactly as it was. Seeds: programs the FXP
// writer exports.
#include "bas/mem_ustream.h"
#include "formats/preset/fxp_file.h"
#include "params/records/preset.h"
#include "tests/fuzz/fuzz_param_table.h"
#include "tests/fuzz/fuzz_seeds.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qndl::fuzz::holdParamTable();
    const std::string folder = qndl::fuzz::seedFolder();
    if (folder.empty()) return 0;
    qndl::Preset preset;
    preset.info.name = "Fuzz seed";
    std::string error;
    qndl::saveFxp(preset, folder + "/default.fxp", error);
    preset.info.name = "Fl\xC3\xBCgel";
    preset.info.bank = "Bank";
    qndl::saveFxp(preset, folder + "/named.fxp", error);
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qndl::MemUStream stream(data, size, "fuzz.fxp");
    qndl::Preset preset;
    preset.info.name = "before";
    preset.info.filePath = qndl::FilePath("/fuzz/program.fxp", true);  // the file it came from
    std::string error;
    qndl::loadFxp(preset, stream, error);
    if (!error.empty() && preset.info.name != "before") std::abort();  // a failed file changes nothing
    return 0;
}
