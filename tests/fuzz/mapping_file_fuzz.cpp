// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI-mapping files (".snm"): a file reads whole or leaves the set as it
// was, and a set that reads writes again. Seeds: the built-in sets as the
// mapping writer stores them.
#include "bas/archive.h"
#include "bas/mem_ustream.h"
#include "midi/mapping_file.h"
#include "midi/mapping_set.h"
#include "tests/fuzz/fuzz_param_table.h"
#include "tests/fuzz/fuzz_seeds.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qndl::fuzz::holdParamTable();
    const std::string folder = qndl::fuzz::seedFolder();
    if (folder.empty()) return 0;
    for (int which : {qndl::MidiMappingSet::kMinimalisticSet, qndl::MidiMappingSet::kFullFeaturedSet}) {
        qndl::MidiMappingSet set;
        set.makeBuiltIn(which);
        qndl::DynamicMemUStream stream;
        qndl::Archive archive(stream, false);
        qndl::writeMidiMappingSet(set, archive);
        qndl::fuzz::writeSeed(folder, "set" + std::to_string(which) + ".snm", stream.bytes());
    }
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qndl::MemUStream stream(data, size, "fuzz.snm");
    qndl::Archive archive(stream, true);
    qndl::MidiMappingSet set;
    if (!qndl::readMidiMappingSet(set, archive)) {
        if (set.size() != 0) std::abort();  // nothing of a failed file is kept
        return 0;
    }
    set.sortAndUpdateDigest();
    qndl::DynamicMemUStream out;
    qndl::Archive writer(out, false);
    qndl::writeMidiMappingSet(set, writer);
    return 0;
}
