// SPDX-License-Identifier: GPL-3.0-or-later
// The content digest of a mapping set.
//
// The digest is the MD5 of exactly the bytes a mapping file holds after
// its chunk header: the same functions feed the digest and write the
// file's payload, so the two can never disagree.
#pragma once

#include "bas/archive.h"
#include "bas/md5.h"

#include <cstdint>
#include <vector>

namespace qndl {

class MidiMappingSet;
struct MidiMapping;

// A write-only archive whose bytes go into an MD5 context. Once an error
// is recorded nothing more is fed.
class Md5Archive : public Archive {
public:
    Md5Archive() = default;
    // The digest of everything fed so far.
    Md5::Digest finish() { return md5_.finish(); }

protected:
    [[nodiscard]] bool putBytes(const void* data, size_t size) override;

private:
    Md5 md5_;
};

// The check unit of a set's channel filter (255) and transpose (257):
// "Corrupt Archive err#midimappings:255".
inline constexpr const char* kMappingCheckUnit = "midimappings";

// -1 (all channels) or 0..15.
inline bool isValidChannelFilter(int32_t channel) { return static_cast<uint32_t>(channel) + 1u <= 16u; }
// -127..127 semitones.
inline bool isValidTranspose(int32_t transpose) { return static_cast<uint32_t>(transpose) + 127u <= 254u; }

// Feed the content stream into any archive in write mode: version 1,
// channel filter, transpose (an out-of-range value records "Corrupt
// Archive err#midimappings:255" or ":257" and stops), the mapping count,
// then each mapping as version 1, event text, action text.
void digestMappingSet(const MidiMappingSet& set, Archive& archive);
void digestMappings(const std::vector<MidiMapping>& mappings, Archive& archive);
void digestMapping(const MidiMapping& mapping, Archive& archive);

}  // namespace qndl
