// SPDX-License-Identifier: GPL-3.0-or-later
// Mapping-file bytes built by hand, for tests and benchmarks that feed the
// reader what the writer would never make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qndl::test {

using FileBytes = std::vector<unsigned char>;

inline void putInt(FileBytes& bytes, int32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i)));
}

inline void putString(FileBytes& bytes, const std::string& s) {
    putInt(bytes, static_cast<int32_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
}

}  // namespace qndl::test
