// SPDX-License-Identifier: GPL-3.0-or-later
// Preset archives and payloads assembled by hand from their layout tables.
#pragma once

#include "bas/mem_ustream.h"
#include "formats/preset/preset_ops.h"
#include "tests/formats/record_bytes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qndl::test {

struct Metadata {
    std::string name = "Stored Name";
    std::string bank = "Stored Bank";
    std::string author = "A. Author";
    std::string comment = "a comment";
    std::string extraText = "mapping set";
    std::string referenceName = "Reference";
};

// A user preset with every text of its info set and values that pass the
// archive's checks.
Preset samplePreset();

// An archive chunk: int32 tag, int32 length, the content.
RecordBytes chunk(uint32_t tag, const RecordBytes& content);
// The 'Mtdt' and 'UsrP' chunks for a container version; `record` is the
// user-values record.
RecordBytes presetPayload(const Metadata& m, const RecordBytes& record, uint32_t containerVersion = 0x02000004);
std::array<uint8_t, 16> md5Of(const std::vector<unsigned char>& bytes);
// "PrVK", the version and the settings chunk around the payload, with the
// payload's own MD5 unless a digest is given.
RecordBytes presetArchive(const RecordBytes& payload, const std::string& date, const std::string& stamp,
                          uint32_t version = 0x02000004, const std::array<uint8_t, 16>* digest = nullptr);

// An archive of the 2.x layout: "PrVK", the container version, 25 skipped
// bytes, the payload version, the legacy name, a dropped text, the label
// and the user-values record.
RecordBytes v2PresetArchive(uint32_t containerVersion, uint32_t payloadVersion, const RecordBytes& record,
                            const std::string& legacyName);

// A growable stream that takes `limit` bytes and then fails like a full
// disk.
class FullDiskStream : public DynamicMemUStream {
public:
    explicit FullDiskStream(size_t limit) : limit_(limit) {}
    size_t write(const void* buffer, size_t length) override;

private:
    size_t limit_;
};

}  // namespace qndl::test
