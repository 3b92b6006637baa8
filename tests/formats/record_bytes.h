// SPDX-License-Identifier: GPL-3.0-or-later
// Hand-built record bytes for the archive tests: little-endian numbers
// appended one field at a time, so each fixture reads like its layout table.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace qndl::test {

class RecordBytes {
public:
    RecordBytes& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
        }
        return *this;
    }
    RecordBytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    RecordBytes& f32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    // A value vector: uint32 count, then the elements.
    RecordBytes& floats(std::initializer_list<float> values) {
        u32(static_cast<std::uint32_t>(values.size()));
        for (float v : values) f32(v);
        return *this;
    }
    RecordBytes& ints(std::initializer_list<std::int32_t> values) {
        u32(static_cast<std::uint32_t>(values.size()));
        for (std::int32_t v : values) i32(v);
        return *this;
    }
    // A curve record of the given version (ids only from version 2 on).
    RecordBytes& curve(std::uint32_t version, std::initializer_list<float> keys,
                       std::initializer_list<float> values, std::initializer_list<std::int32_t> ids = {}) {
        u32(version).floats(keys).floats(values);
        if (version >= 2) ints(ids);
        return *this;
    }
    // The constant curve c at the newest version: 20 bytes.
    RecordBytes& constant(float c) { return curve(3, {}, {c}); }
    // Drops the last n bytes (a record cut short).
    RecordBytes& cut(size_t n) {
        bytes.resize(bytes.size() > n ? bytes.size() - n : 0);
        return *this;
    }
    RecordBytes& append(const RecordBytes& other) {
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
        return *this;
    }

    std::vector<unsigned char> bytes;
};

}  // namespace qndl::test
