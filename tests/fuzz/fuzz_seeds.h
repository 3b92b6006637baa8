// SPDX-License-Identifier: GPL-3.0-or-later
// Seeds for the fuzz harnesses, written by the project's own writers: a
// harness started with LUMO_FUZZ_WRITE_SEEDS=<folder> writes its seeds
// there and exits, so that a campaign starts from real files.
//
// Threads: main (the harness's)
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace qndl::fuzz {

// The folder asked for, or "" when the harness is to fuzz.
inline std::string seedFolder() {
    const char* folder = std::getenv("LUMO_FUZZ_WRITE_SEEDS");
    return folder != nullptr ? std::string(folder) : std::string();
}

inline void writeSeed(const std::string& folder, const std::string& name, const void* data, size_t size) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void writeSeed(const std::string& folder, const std::string& name, const std::string& bytes) {
    writeSeed(folder, name, bytes.data(), bytes.size());
}

inline void writeSeed(const std::string& folder, const std::string& name, const std::vector<unsigned char>& bytes) {
    writeSeed(folder, name, bytes.data(), bytes.size());
}

}  // namespace qndl::fuzz
