// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/mapping_digest.h"

#include "midi/mapping_set.h"

namespace qndl {

// Writes a mapping set as a byte stream into an archive, which may be this one that hashes the
// bytes instead of storing them. The set's header fields go first, then the count and each mapping
// in list order, so reordering the mappings changes the digest.
bool Md5Archive::putBytes(const void* data, size_t size) {
    md5_.update(data, size);
    return true;
}

void digestMappingSet(const MidiMappingSet& set, Archive& archive) {
    if (archive.hasError()) return;
    archive.writeInt32(MidiMappingSet::kVersion);
    archive.writeInt32(set.getChannel());
    // Checked after writing, so the bad value is already in the stream when the error is recorded;
    // no mappings follow it.
    if (!isValidChannelFilter(set.getChannel())) {
        archive.setCorrupt(kMappingCheckUnit, 255);
        return;
    }
    archive.writeInt32(set.getTranspose());
    if (!isValidTranspose(set.getTranspose())) {
        archive.setCorrupt(kMappingCheckUnit, 257);
        return;
    }
    digestMappings(set.mappings(), archive);
}

void digestMappings(const std::vector<MidiMapping>& mappings, Archive& archive) {
    if (archive.hasError()) return;
    archive.writeInt32(static_cast<int32_t>(mappings.size()));
    for (const MidiMapping& mapping : mappings) {
        if (archive.hasError()) return;
        digestMapping(mapping, archive);
    }
}

void digestMapping(const MidiMapping& mapping, Archive& archive) {
    archive.writeInt32(1);
    archive.writeString(mapping.event.toString());
    archive.writeString(mapping.action.toString());
}

}  // namespace qndl
