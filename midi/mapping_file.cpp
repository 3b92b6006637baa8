// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/mapping_file.h"

#include "bas/archive.h"
#include "midi/mapping_digest.h"
#include "midi/mapping_set.h"

#include "bas/string_utils.h"

#include <algorithm>
#include <map>
#include <string>

namespace qndl {

namespace {

constexpr const char* kVersionNote = "VERSION_ERROR";
constexpr const char* kUpgradeText = "Upgrade your version of Sonavire LUMO!";
// Room reserved up front however large the declared count is; the list
// grows past it only as records are read.
constexpr size_t kInitialReserve = 64;

void readVersion(Archive& archive) {
    int32_t version = archive.readInt32();
    if (archive.hasError()) return;
    if (static_cast<uint32_t>(version) > static_cast<uint32_t>(MidiMappingSet::kVersion)) {
        archive.addNote(kVersionNote, 0);
        archive.setError(kUpgradeText);
    }
}

// A known action always carries its own fixed flags, and one name never
// appears with two different flags; a mapping that breaks either could
// not be ordered and is dropped. `seen` holds the flags of the unknown
// names kept so far, so the test costs a lookup, not a pass over the list.
bool flagsAreConsistent(const MidiMappingActionData& action, std::map<std::string, int32_t>& seen) {
    int fixed = MidiMappingActionData::fixedFlagsOf(action.name);
    if (fixed >= 0) return action.flags == fixed;
    const auto [it, added] = seen.emplace(action.name, action.flags);
    return added || it->second == action.flags;
}

}  // namespace

void readMapping(MidiMapping& mapping, Archive& archive) {
    readVersion(archive);
    std::string eventText;
    std::string actionText;
    archive.readString(eventText);
    archive.readString(actionText);
    if (archive.hasError()) return;
    mapping.event = MidiMsg::fromString(eventText);
    mapping.action = MidiMappingActionData::fromString(actionText);
    if (mapping.event.type == MidiMsg::Invalid || mapping.action.isCleared()) mapping = MidiMapping();
}

void readMappings(std::vector<MidiMapping>& list, Archive& archive) {
    if (archive.hasError()) return;
    uint32_t count = archive.readUInt32();
    if (archive.hasError()) return;
    if (count > Archive::kMaxCount) {
        archive.setCorrupt(kArchiveCheckUnit, kCountLimitCheck);
        return;
    }
    if (count > kMaxMappingsPerFile) {
        archive.setError(formatString("Too many MIDI mappings in one file (%u; at most %u)", count,
                                      static_cast<unsigned>(kMaxMappingsPerFile)));
        return;
    }
    std::map<std::string, int32_t> seenFlags;
    list.clear();
    list.reserve(std::min<size_t>(count, kInitialReserve));
    for (uint32_t i = 0; i < count; ++i) {
        MidiMapping mapping;
        readMapping(mapping, archive);
        if (archive.hasError()) {
            list.clear();
            return;
        }
        if (mapping.event.type == MidiMsg::Invalid || mapping.action.isCleared()) continue;
        if (!flagsAreConsistent(mapping.action, seenFlags)) continue;
        list.push_back(mapping);
    }
}

bool readMidiMappingSet(MidiMappingSet& set, Archive& archive) {
    archive.beginReadChunk(MidiMappingSet::kChunkTag);
    readVersion(archive);

    int32_t channel = archive.readInt32();
    if (!archive.hasError() && !isValidChannelFilter(channel)) archive.setCorrupt(kMappingCheckUnit, 255);
    int32_t transpose = archive.readInt32();
    if (!archive.hasError() && !isValidTranspose(transpose))
        archive.setCorrupt(kMappingCheckUnit, 257);

    std::vector<MidiMapping> mappings;
    readMappings(mappings, archive);
    archive.endReadChunk(MidiMappingSet::kChunkTag);
    if (archive.hasError()) return false;

    set.channel_ = channel;
    set.transpose_ = transpose;
    set.mappings_ = std::move(mappings);
    set.digestValid_ = false;
    return true;
}

void writeMidiMappingSet(const MidiMappingSet& set, Archive& archive) {
    archive.beginChunk(MidiMappingSet::kChunkTag);
    digestMappingSet(set, archive);
    archive.endChunk(MidiMappingSet::kChunkTag);
}

void MidiMapping::serialize(Archive& archive) {
    if (archive.isReading())
        readMapping(*this, archive);
    else
        digestMapping(*this, archive);
}

void MidiMappingSet::serialize(Archive& archive) {
    if (archive.isReading())
        static_cast<void>(readMidiMappingSet(*this, archive));  // the archive holds the error
    else
        writeMidiMappingSet(*this, archive);
}

}  // namespace qndl
