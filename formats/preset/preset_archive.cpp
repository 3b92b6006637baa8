// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/preset/preset_archive.h"

#include "bas/md5.h"
#include "bas/mem_ustream.h"
#include "formats/preset/preset_names.h"
#include "formats/preset/preset_payload.h"
#include "formats/records/record_io.h"
#include "formats/preset/v2_preset_payload.h"

#include <vector>

namespace qndl {

namespace {

// Converts between a preset and its archive bytes, in which an MD5 digest accompanies the payload.
// Reading checks magic and version, follows the older or the current layout, and finishes by
// validating the values, all on a scratch copy. Writing builds the payload in memory first, since
// its digest decides which date and stamp go ahead of it. Errors travel in the Archive object, and
// those of the nested payload archive are copied to the outer one.
constexpr uint32_t kV2FirstVersion = 0x01000006;
constexpr uint32_t kV2LastVersion = 0x01000007;
constexpr int kValidateCheck = 126;
constexpr const char* kUnit = "pio";

bool isV2Version(uint32_t v) { return v == kV2FirstVersion || v == kV2LastVersion; }

bool isCurrentVersion(uint32_t v) { return v >= kPresetArchiveFirstVersion && v <= kPresetArchiveVersion; }

Md5::Digest digestOf(const std::vector<unsigned char>& bytes) {
    Md5 md5;
    // An empty vector may return a null data pointer, so update is skipped; finish then gives the
    // digest of empty input.
    if (!bytes.empty()) {
        md5.update(bytes.data(), bytes.size());
    }
    return md5.finish();
}

// Runs last in both directions. When writing, the bytes already exist by then, so a caller must
// look at the archive's error before using them.
void validateValues(const Preset& preset, Archive& ar) {
    if (UserValues::validate(preset.values) != kUserValuesOk) {
        ar.setCorrupt(kUnit, kValidateCheck);
    }
}

// The settings chunk of the current layout, after the version word.
void readSettings(Preset& preset, Archive& ar, bool useStoredName, uint32_t version) {
    PresetInfo& info = preset.info;
    ar.beginReadChunk(kSettingsChunkTag);
    ar.readString(info.date);
    ar.readString(info.versionStamp);
    if (!ar.hasError()) {
        // The digest stays in the preset after loading; writeArchive compares against it to tell
        // whether the payload has changed.
        for (uint8_t& byte : info.digest) {
            byte = ar.readByte();
        }
    }
    std::vector<unsigned char> payload;
    ar.readChunkBytes(kPresetDataChunkTag, payload);
    if (!ar.hasError() && payload.empty()) {
        ar.setError("empty fxp");
    }
    if (ar.hasError()) {
        return;
    }
    // Compared on the raw bytes before parsing, so a damaged payload ends here instead of
    // producing odd field values.
    if (digestOf(payload) != info.digest) {
        ar.setError("inconsistent settings");
        return;
    }
    MemUStream stream(payload.data(), payload.size(), "preset payload");
    Archive payloadArchive(stream, true);
    readPresetPayload(preset, payloadArchive, useStoredName, version);
    // The payload is parsed through an archive of its own, so its error has to be carried over or
    // the outer archive would look successful.
    if (payloadArchive.hasError()) {
        ar.setError(payloadArchive.errorText());
        return;
    }
    ar.endReadChunk(kSettingsChunkTag);
}

void readInto(Preset& preset, Archive& ar, bool useStoredName) {
    if (ar.readUInt32() != kPresetArchiveMagic) {
        ar.setError("Not a Sonavire preset!");
    }
    // Stays 0 when an earlier read failed; 0 belongs to neither layout, so the test below ends the
    // read.
    uint32_t version = 0;
    if (!ar.hasError()) {
        version = ar.readUInt32();
    }
    // A newer version also fails the layout test below, and that is where the function returns.
    // The note recorded here is what importInto looks for to choose its message.
    if (!ar.hasError() && version > kPresetArchiveVersion) {
        raiseVersionError(ar);
    }
    if (!isV2Version(version) && !isCurrentVersion(version)) {
        ar.setError(presetFormatChangedText());
        return;
    }
    preset.info.kind = PresetInfo::kUser;
    // The 2.x payload is read straight from the outer archive, with no digest comparison here.
    if (isV2Version(version)) {
        serializeV2PresetPayload(preset, ar);
    } else {
        readSettings(preset, ar, useStoredName, version);
    }
    validateValues(preset, ar);
}

// Writes the payload bytes as they are into the data chunk.
void writePayloadChunk(Archive& ar, const std::vector<unsigned char>& payload) {
    if (ar.hasError()) {
        return;
    }
    ar.beginChunk(kPresetDataChunkTag);
    // The payload bypasses the archive's field writers and goes directly to its stream, so the
    // chunk must be opened first for the bytes to land inside it.
    UStream* stream = ar.stream();
    if (ar.hasError() || stream == nullptr) {
        return;
    }
    const size_t written = payload.empty() ? 0 : stream->write(payload.data(), payload.size());
    if (written != payload.size() || stream->hasError() || stream->endReached()) {
        ar.setError("chunk write pb");
        return;
    }
    ar.endChunk(kPresetDataChunkTag);
}

void writeArchive(Preset& preset, Archive& ar, bool useStoredName) {
    UserValues::check(preset.values, kUnit);
    ar.writeUInt32(kPresetArchiveMagic);
    ar.writeUInt32(kPresetArchiveVersion);
    ar.beginChunk(kSettingsChunkTag);

    DynamicMemUStream stream("preset payload");
    Archive payloadArchive(stream, false);
    serializePresetPayload(preset, payloadArchive, useStoredName, kPresetArchiveVersion);
    if (payloadArchive.hasError()) {
        ar.setError(payloadArchive.errorText());
        return;
    }
    const std::vector<unsigned char>& payload = stream.bytes();
    if (payload.empty()) {
        ar.setError("empty fxp");
    }
    const Md5::Digest digest = digestOf(payload);

    // A preset loaded with the date 2010/07/05 and saved untouched yields the same digest and
    // keeps that date; one changed value brings in today's date. This function does not store the
    // new digest, date or stamp in the preset.
    const bool unchanged = digest == preset.info.digest;
    ar.writeString(unchanged ? preset.info.date : currentDateString());
    ar.writeString(unchanged ? preset.info.versionStamp : presetVersionStamp());
    ar.writeRaw(digest.data(), digest.size());
    writePayloadChunk(ar, payload);
    ar.endChunk(kSettingsChunkTag);
    validateValues(preset, ar);
}

}  // namespace

std::string presetFormatChangedText() {
    return std::string("This version of Sonavire cannot read this preset (format has changed). "
                       "You should look for an update on ") +
           kMakerWebAddress;
}

void readPresetArchive(Preset& preset, Archive& ar, bool useStoredName) {
    requireReadingArchive(ar);
    Preset scratch = preset;
    readInto(scratch, ar, useStoredName);
    if (!ar.hasError()) {
        preset = scratch;
    }
}

void serializePresetArchive(Preset& preset, Archive& ar, bool useStoredName) {
    if (ar.isReading()) {
        readPresetArchive(preset, ar, useStoredName);
    } else {
        writeArchive(preset, ar, useStoredName);
    }
}

}  // namespace qndl
