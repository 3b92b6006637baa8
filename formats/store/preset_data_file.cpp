// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/store/preset_data_file.h"

#include "bas/file_path.h"
#include "formats/instrument/instrument_data_record.h"
#include "formats/preset/preset_ops.h"
#include "formats/records/user_values_record.h"
#include "presets/instrument_identity.h"

#include <cstring>

namespace qndl {

namespace {

// Reads one preset data file into a DataFileContents, which collects the results and keeps the
// first error. readDataFile checks magic number and version, then picks a reader: versions up to
// 15 go to the version-2 reader, later ones must pass the signature check first. Both readers
// parse instrument records, presets and sample sets, though in different orders, and share the
// sample code. The archive and the direct stream reads work on one stream, so each step depends on
// the position the step before it left. Contents gathered before an error stay in the object; the
// caller has to look at the status.
constexpr const char* kTruncated = "file truncated";
constexpr const char* kSampleDataBroken = "data corrupted or file truncated";
constexpr const char* kRecordFailed = "internal error while reading preset";
constexpr const char* kPresetWithoutName = "preset without a name";

// The stream's length; -1 when it cannot be found.
int64_t streamLength(UStream& stream) {
    // The position is put back afterwards, so the caller can go on reading where it was. An empty
    // stream gives 0, which is distinct from the -1 of a failure.
    const int64_t here = stream.tell();
    if (!stream.seek(0, 2)) return -1;
    const int64_t length = stream.tell();
    if (!stream.seek(here, 0)) return -1;
    return length;
}

FilePath providerPath(const UStreamProvider& provider) { return FilePath(provider.name(), true); }

// Seeks to a sample set's end offset: forward only, inside the stream.
bool seekToSetEnd(UStream& stream, uint32_t endOffset, int64_t length) {
    const int64_t here = stream.tell();
    // From position 500 an end offset of 500 is accepted and 499 refused. Refusing to go back
    // means that a set list cannot send the reader over the same bytes again; bytes left unread
    // before the end offset are passed over.
    if (static_cast<int64_t>(endOffset) < here || static_cast<int64_t>(endOffset) > length) return false;
    return stream.seek(endOffset, 0);
}

// Reads the sample-set list: count, then {name, end offset, sample chunk}.
void readSampleSets(DataFileContents& c, Archive& ar, UStream& stream, const UStreamProvider& provider,
                    int64_t length) {
    const int32_t count = ar.readInt32();
    // A zero or negative count reads no sets. If the count itself cannot be read, nothing is
    // recorded here, and both callers meet the archive's error at their next check.
    for (int32_t i = 0; i < count && !ar.hasError(); ++i) {
        std::string name;
        ar.readString(name);
        const uint32_t endOffset = ar.readUInt32();
        if (ar.hasError()) return c.fail(kDataFileCorrupt, kTruncated);
        // The order of the tests matters: the chunk is read from the current position, and only
        // then does the seek move on to the next set.
        if (name.size() > kMaxSampleSetNameLength || !readSampleChunk(c, stream, provider, name, length) ||
            !seekToSetEnd(stream, endOffset, length))
            return c.fail(kDataFileCorrupt, kSampleDataBroken);
    }
}

StoredInstrumentData* findRecord(DataFileContents& c, const std::string& name) {
    // With two records of one name, the first in the file is taken.
    for (auto& record : c.instrumentData)
        if (record->name == name) return record.get();
    return nullptr;
}

bool addV2Preset(DataFileContents& c, const std::string& presetName, const std::string& instrumentName,
                 const std::string& sampleSetName, const FilePath& file, int32_t order, UserValues& values) {
    StoredInstrumentData* record = findRecord(c, instrumentName);
    if (record == nullptr) return false;  // names no record of its file
    // Version-2 records name no sample set, so the first preset that uses a record settles it, and
    // a later preset naming another set is refused. A record no preset uses keeps an empty name,
    // and the store drops it on import.
    if (record->sampleSetName.empty())
        record->sampleSetName = sampleSetName;
    else if (record->sampleSetName != sampleSetName)
        return false;
    InstrumentInfo& info = record->data.info;
    // The placeholder name is replaced by an identity made from the first preset that uses the
    // record. Later presets of the same record find a real name and share that identity.
    if (info.name == "??") {
        info.category = 0;
        info.name = instrumentName;
        info.variant.clear();
        // Cuts to 12 bytes: "Concert Grand D" becomes "Concert Gran", and shorter names stay
        // whole.
        info.shortName = presetName.substr(0, 12);
        info.displayName = presetName;
        info.displayVariant.clear();
        info.description = "This is an instrument imported from Sonavire version 2";
        normalize(info);
    }
    if (info.name.empty()) return false;
    // The identity read with the values is replaced by the record's, and the same identity is
    // written back into the record. Both sides then agree, which the store's later lookup by name
    // and variant relies on.
    values.instrument = getId(info);
    info.name = values.instrument.name;
    info.variant = values.instrument.variant;
    if (presetName.empty()) {
        c.fail(kDataFileCorrupt, kPresetWithoutName);
        return false;
    }
    auto preset = std::make_unique<Preset>();
    initLibraryPreset(*preset, c.builtIn ? PresetInfo::kBuiltInLibrary : PresetInfo::kAddOnLibrary, file, order,
                      values, presetName);
    c.presets.push_back(std::move(preset));
    return true;
}

void readV2DataFile(DataFileContents& c, const UStreamProvider& provider, Archive& ar, int64_t length) {
    c.description = "Sonavire v2.x add-on";
    c.rank = kV2DataFileRank;
    UStream& stream = *ar.stream();
    const int32_t recordCount = ar.readInt32();
    for (int32_t k = 0; k < recordCount; ++k) {
        auto record = std::make_unique<StoredInstrumentData>();
        ar.readString(record->name);
        if (ar.hasError() || record->name.size() > kMaxV2NameLength)
            return c.fail(kDataFileNotDataFile, kRecordFailed);
        record->fileIndex = k;
        // Added before its data is read, so the data is filled in place. A failure leaves a
        // partial record behind, which does no harm because a failed file is not imported.
        c.instrumentData.push_back(std::move(record));
        readInstrumentData(c.instrumentData.back()->data, ar);
        if (ar.hasError()) return c.fail(kDataFileNotDataFile, kRecordFailed);
    }
    readSampleSets(c, ar, stream, provider, length);
    if (c.failed()) return;
    const int32_t presetCount = ar.readInt32();
    // Also catches an archive error left by the sample-set list. The sign is tested before the
    // cast, so the comparison sees only counts from 0 up.
    if (ar.hasError() || presetCount < 0 || static_cast<uint32_t>(presetCount) > kMaxV2Presets)
        return c.fail(kDataFileCorrupt, kTruncated);
    const FilePath file = providerPath(provider);
    for (int32_t i = 0; i < presetCount; ++i) {
        std::string presetName, instrumentName, sampleSetName, ignored;
        ar.readString(presetName);
        const int32_t presetVersion = ar.readInt32();
        // Through the unsigned cast a negative version becomes a large one, so only 0 and 1 pass.
        // The error set here takes effect at the check after the user values, which ends the
        // reading.
        if (!ar.hasError() && static_cast<uint32_t>(presetVersion) > 1) {
            ar.addNote("VERSION_ERROR", 0);
            ar.setError("Upgrade your version of Sonavire LUMO!");
        }
        ar.readString(instrumentName);
        ar.readString(sampleSetName);
        // Read only to get past it to the user-values record.
        ar.readString(ignored);
        UserValues values;
        readUserValuesRecord(values, ar);
        if (ar.hasError()) return c.fail(kDataFileCorrupt, kTruncated);
        // On false the reading ends. Only a missing preset name marks the file as failed; in the
        // other cases the presets added so far remain and the status stays as it was.
        if (!addV2Preset(c, presetName, instrumentName, sampleSetName, file, i, values)) return;
    }
}

void readCurrentDataFile(DataFileContents& c, const UStreamProvider& provider, Archive& ar, int64_t length) {
    UStream& stream = *ar.stream();
    // The chunk and read calls are not checked one by one. Errors gather in the archive and are
    // tested where a count or a name is about to be used.
    ar.beginChunk(kHeaderChunkTag);
    ar.readString(c.description);
    ar.readString(c.build);
    c.rank = ar.readInt32();
    ar.endChunk(kHeaderChunkTag);

    ar.beginChunk(kInstrumentsChunkTag);
    const uint32_t recordCount = ar.readUInt32();
    // The count drives the loop, so it is limited before the first record is allocated.
    if (ar.hasError() || recordCount > kMaxDataFileRecords) return c.fail(kDataFileCorrupt, "invalid snv file (1)");
    for (uint32_t k = 0; k < recordCount; ++k) {
        ar.beginChunk(kInstrumentChunkTag);
        auto record = std::make_unique<StoredInstrumentData>();
        ar.readString(record->name);
        ar.readString(record->sampleSetName);
        if (ar.hasError() || record->name.size() > kMaxRecordNameLength ||
            record->sampleSetName.size() > kMaxRecordNameLength)
            return c.fail(kDataFileCorrupt, "unexpected stuff");
        // The position in the file is kept with the record because the store later puts the
        // records of many files into one list.
        record->fileIndex = static_cast<int32_t>(k);
        c.instrumentData.push_back(std::move(record));
        readInstrumentData(c.instrumentData.back()->data, ar);
        ar.endChunk(kInstrumentChunkTag);
        if (ar.hasError()) return c.fail(kDataFileCorrupt, kRecordFailed);
    }
    ar.endChunk(kInstrumentsChunkTag);

    ar.beginChunk(kPresetsChunkTag);
    const uint32_t presetCount = ar.readUInt32();
    if (ar.hasError() || presetCount > kMaxDataFilePresets) return c.fail(kDataFileCorrupt, "invalid snv file (2)");
    const FilePath file = providerPath(provider);
    for (uint32_t i = 0; i < presetCount; ++i) {
        ar.beginChunk(kPresetChunkTag);
        UserValues values;
        std::string name, author, comment;
        ar.readString(name);
        ar.readString(author);
        ar.readString(comment);
        readUserValuesRecord(values, ar);
        if (ar.hasError() || name.size() > kMaxPresetNameLength) return c.fail(kDataFileCorrupt, kTruncated);
        if (name.empty()) return c.fail(kDataFileCorrupt, kPresetWithoutName);
        // Presets of this layout carry their own identity, so they are not matched with the file's
        // records here. Whether the instrument is present is decided when the store imports them.
        if (!canBeLibraryPreset(values)) return c.fail(kDataFileCorrupt, "preset names no instrument: " + name);
        auto preset = std::make_unique<Preset>();
        initLibraryPreset(*preset, c.builtIn ? PresetInfo::kBuiltInLibrary : PresetInfo::kAddOnLibrary, file,
                          static_cast<int32_t>(i), values, name);
        preset->info.author = author;
        preset->info.comment = comment;
        c.presets.push_back(std::move(preset));
        // An error from closing the chunk shows up at the next preset's check, or at the last
        // check of this function.
        ar.endChunk(kPresetChunkTag);
    }
    ar.endChunk(kPresetsChunkTag);

    ar.beginChunk(kBlobsChunkTag);
    const int32_t blobCount = ar.readInt32();
    for (int32_t i = 0; i < blobCount && !ar.hasError(); ++i) {
        std::string name;
        std::vector<char> bytes;
        ar.readString(name);
        ar.readBytes(bytes);
        // Within one file a repeated name takes the later bytes, whereas between files the store
        // keeps the first.
        if (!ar.hasError()) c.blobs[name].swap(bytes);
    }
    ar.endChunk(kBlobsChunkTag);

    ar.beginChunk(kSamplesChunkTag);
    if (!ar.hasError()) readSampleSets(c, ar, stream, provider, length);
    // Returns before the chunk is closed, as a failed sample list leaves the stream somewhere
    // inside it.
    if (c.failed()) return;
    ar.endChunk(kSamplesChunkTag);

    // Picks up errors from the blob list and from the closing of chunks, which have no check of
    // their own.
    if (ar.hasError()) c.fail(kDataFileCorrupt, "wrong layout");
}

}  // namespace

bool readSampleChunk(DataFileContents& c, UStream& stream, const UStreamProvider& provider,
                     const std::string& sampleSetName, int64_t length) {
    if (stream.hasError() || stream.endReached()) return false;
    char tag[4];
    if (stream.read(tag, 4) != 4 || std::memcmp(tag, kSampleChunkTag, 4) != 0) return false;
    const int32_t perNote = stream.readInt32();
    // The count covers the per-note samples, and three fixed ones follow. It may be as low as -3,
    // which gives no entries at all and is accepted.
    if (stream.hasError() || perNote < -3) return false;
    // Widened first, so that adding 3 cannot overflow a count near INT32_MAX.
    const int64_t entries = int64_t{perNote} + 3;
    // Every entry takes at least 8 bytes: a count beyond the stream is broken.
    if (entries > (length - stream.tell()) / 8) return false;
    for (int64_t i = 0; i < entries; ++i) {
        const int64_t entryStart = stream.tell();
        SampleEntry entry;
        entry.sampleSetName = sampleSetName;
        // With a count of 88, entries 0 to 87 are per-note and read their index, and entries 88,
        // 89 and 90 become kinds 1, 2 and 3. With a count of -1 there are two entries, of kinds 2
        // and 3.
        if (i < perNote) {
            entry.index = stream.readInt32();
        } else {
            entry.kind = static_cast<int32_t>(i - perNote + 1);
        }
        const int32_t storage = stream.readInt32();
        bool here = storage == kSampleStoredHere;
        int64_t back = -1;
        if (storage == kSampleStoredElsewhere) {
            const int32_t reference = stream.readInt32();
            // This reference value means that the header and the data follow here after all, so
            // the entry is treated like one stored in place.
            if (reference == kSampleReferenceHere) {
                here = true;
            } else {
                // An earlier entry's storage word and header, wholly before this entry.
                if (reference < 0 || int64_t{reference} + 20 > entryStart) return false;
                // Remembers the point after the reference word, where the next entry begins, then
                // jumps past the 4-byte storage word to the 16-byte header of the earlier entry. A
                // reference of 100 needs this entry to start at 120 or later, and the header is
                // read from 104.
                back = stream.tell();
                if (!stream.seek(int64_t{reference} + 4, 0)) return false;
            }
        } else if (!here) {
            return false;
        }
        SampleLocation& at = entry.location;
        // Only the address is kept, so the provider must outlive the entries; the store registers
        // it before reading for this reason.
        at.provider = &provider;
        at.compressed = true;
        at.sampleRate = stream.readInt32();
        at.channels = stream.readInt32();
        at.byteCount = stream.readInt32();
        at.frames = stream.readInt32();
        // The sample's bytes begin right after its header, both for an entry in place and for a
        // referenced one.
        const int64_t dataOffset = stream.tell();
        if (stream.hasError() || stream.endReached()) return false;
        // The sum is taken in 64 bits, so a large byte count cannot wrap around past the length
        // test. The offset must fit the int32 it is stored in. A sample with no frames and no
        // bytes is accepted.
        if (at.sampleRate < SampleLocation::kMinSampleRate || at.sampleRate > SampleLocation::kMaxSampleRate ||
            at.channels < 1 || at.frames < 0 || at.byteCount < 0 || dataOffset > INT32_MAX ||
            dataOffset + at.byteCount > length)
            return false;
        at.offset = static_cast<int32_t>(dataOffset);
        // An entry in place steps over its data to reach the next entry; a referenced one returns
        // to the point saved before the jump.
        if (!(here ? stream.seek(at.byteCount, 1) : stream.seek(back, 0))) return false;
        if (stream.hasError() || stream.endReached()) return false;
        c.samples.push_back(std::move(entry));
    }
    return true;
}

void readDataFile(DataFileContents& c, const UStreamProvider& provider) {
    size_t count = 0;
    const DataFileKey* keys = builtInDataFileKeys(count);
    readDataFile(c, provider, keys, count);
}

void readDataFile(DataFileContents& c, const UStreamProvider& provider, const DataFileKey* keys, size_t keyCount) {
    std::unique_ptr<UStream> stream = provider.openStream();
    if (stream == nullptr || stream->hasError() || stream->endReached()) return c.fail(kDataFileOpenFailed, "open failed");
    // Measured before the archive reads its first word; the position is left unchanged.
    const int64_t length = streamLength(*stream);
    if (length < 0) return c.fail(kDataFileOpenFailed, "open failed");
    Archive ar(*stream, true);
    int32_t magic = ar.readInt32();
    // A file too short to hold the magic number is thus reported as wrong preset data, not as
    // truncated.
    if (ar.hasError()) magic = 0;
    if (magic != kDataFileMagic) return c.fail(kDataFileNotDataFile, "wrong preset data");
    uint32_t version = ar.readUInt32();
    if (ar.hasError()) version = 0;
    if (version > kDataFileVersion || (version >= 16 && version <= 18))
        return c.fail(kDataFileVersionUnsupported,
                      "cannot read this file (" + provider.name() + ") with your version of Sonavire36 LUMO");
    // Versions from 6 on have one more word before the content; its value is not used.
    if (version > 5) ar.readInt32();
    if (version <= 15) return readV2DataFile(c, provider, ar, length);
    // The check hashes from the first byte and leaves the stream elsewhere, so the place after the
    // header words is saved and restored. The content is parsed only once the signature has
    // passed.
    const int64_t position = stream->tell();
    int64_t bodyLength = 0;
    if (!stream->rewind() || !verifyDataFileSignature(*stream, keys, keyCount, &bodyLength) ||
        !stream->seek(position, 0))
        return c.fail(kDataFileCorrupt, "Corrupt or truncated file");
    // The trailer and the signature block are no data: nothing may lie in them.
    readCurrentDataFile(c, provider, ar, bodyLength);
}

}  // namespace qndl
