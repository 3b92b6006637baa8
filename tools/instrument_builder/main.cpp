// SPDX-License-Identifier: GPL-3.0-or-later
// instrument_builder: writes the concert grand's instrument-data record.
//   instrument_builder <output file>
#include "bas/archive.h"
#include "bas/mem_ustream.h"
#include "bas/replacing_file_writer.h"
#include "formats/instrument/instrument_data_record.h"
#include "tools/instrument_builder/grand_instrument.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace qndl;
    if (argc != 2) {
        std::fprintf(stderr, "usage: instrument_builder <output file>\n");
        return 2;
    }
    const InstrumentData grand = grand::makeGrandInstrument();
    DynamicMemUStream stream("grand");
    Archive ar(stream, false);
    writeInstrumentData(grand, ar);
    if (ar.hasError()) {
        std::fprintf(stderr, "instrument_builder: the record does not write: %s\n", ar.errorText().c_str());
        return 1;
    }
    ReplacingFileWriter out;
    if (!out.open(argv[1]) || !out.write(stream.bytes().data(), stream.bytes().size()) || !out.commit()) {
        std::fprintf(stderr, "instrument_builder: cannot write %s: %s\n", argv[1], out.reason().c_str());
        return 1;
    }
    return 0;
}
