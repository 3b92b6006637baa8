// SPDX-License-Identifier: GPL-3.0-or-later
// instrument_builder: writes a built-in instrument's instrument-data record.
//   instrument_builder <name> <output file>
//   instrument_builder --list          (the record names, one a line:
//                                       each recipe's, then its variants')
#include "bas/archive.h"
#include "bas/mem_ustream.h"
#include "bas/replacing_file_writer.h"
#include "formats/instrument/instrument_data_record.h"
#include "tools/instrument_builder/instrument_recipes.h"

#include <cstdio>
#include <string>

// Looks up a maker by record name, runs it, serialises the result into memory and only then
// touches the output file. Exit code 2 means wrong arguments or an unknown name, 1 a record that
// does not serialise or a file that cannot be written.
int main(int argc, char** argv) {
    using namespace qndl;
    // Only a lone --list prints the names: with a second argument argc is 3, and "--list" is
    // looked up as an instrument name.
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const std::string& name : instruments::instrumentRecordNames()) std::printf("%s\n", name.c_str());
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: instrument_builder <name> <output file> | --list\n");
        return 2;
    }
    const instruments::InstrumentMaker make = instruments::findInstrumentMaker(argv[1]);
    if (make == nullptr) {
        std::fprintf(stderr, "instrument_builder: no instrument named \"%s\" (--list lists them)\n", argv[1]);
        return 2;
    }
    const InstrumentData data = make();
    DynamicMemUStream stream(argv[1]);
    Archive ar(stream, false);
    writeInstrumentData(data, ar);
    // Checked before the output is opened, so a failed record leaves argv[2] untouched.
    if (ar.hasError()) {
        std::fprintf(stderr, "instrument_builder: the record of %s does not write: %s\n", argv[1],
                     ar.errorText().c_str());
        return 1;
    }
    ReplacingFileWriter out;
    // The || chain stops at the first failure, so commit runs only after open and write have both
    // succeeded.
    if (!out.open(argv[2]) || !out.write(stream.bytes().data(), stream.bytes().size()) || !out.commit()) {
        std::fprintf(stderr, "instrument_builder: cannot write %s: %s\n", argv[2], out.reason().c_str());
        return 1;
    }
    return 0;
}
