// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a record reader or writer over bytes in memory and reports what the
// archive saw.
#pragma once

#include "bas/archive.h"
#include "bas/mem_ustream.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qndl::test {

struct WriteResult {
    std::vector<unsigned char> bytes;
    std::string error;
};

template <class Writer>
WriteResult writeRecord(Writer writer) {
    DynamicMemUStream stream;
    Archive ar(stream, false);
    writer(ar);
    return {stream.bytes(), ar.errorText()};
}

struct ReadResult {
    std::string error;
    std::map<std::string, int32_t> notes;
    int64_t consumed = 0;  // bytes taken from the stream

    bool hasNote(const std::string& n) const { return notes.count(n) != 0; }
};

// presetError: an error the archive holds before the reader runs.
template <class Reader>
ReadResult readRecord(const std::vector<unsigned char>& bytes, Reader reader,
                      const std::string& presetError = std::string()) {
    MemUStream stream(bytes.data(), bytes.size());
    Archive ar(stream, true);
    if (!presetError.empty()) ar.setError(presetError);
    reader(ar);
    return {ar.errorText(), ar.notes(), stream.tell()};
}

inline std::string corrupt(const char* unit, int number) {
    return "Corrupt Archive err#" + std::string(unit) + ":" + std::to_string(number);
}

inline const char* const kUpgrade = "Upgrade your version of Sonavire LUMO!";

}  // namespace qndl::test
