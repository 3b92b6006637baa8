// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/preset/fxp_file.h"

#include "bas/archive.h"
#include "bas/byte_order.h"
#include "bas/file_path.h"
#include "bas/mem_ustream.h"
#include "bas/notices.h"
#include "formats/preset/preset_archive.h"
#include "formats/records/record_io.h"
#include "bas/replacing_file_writer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qndl {
namespace {

// Stores a preset as an FXP program file and reads it back: a fixed header, then a preset archive
// as one chunk whose length the header gives. Loading checks header and chunk in turn and hands
// the chunk to readPresetArchive, all on a scratch preset that replaces the caller's only when the
// error text stays empty. Saving serializes the archive in memory first, because the header needs
// its length, then writes both through a ReplacingFileWriter that still has to be committed.
// swapFxpHeader sits on both paths, between the header in memory and the byte order of the file.
constexpr const char* kAssertSource = "pst";

// 'Sn3m' (the plug-in's code), 'Sn3p' and 'Sn2q': earlier generations.
constexpr uint32_t kFormerFxpIds[] = {0x536E336D, 0x536E3370, 0x536E3271};
// Four bytes more than the header, so a file needs at least 64 bytes to pass the first check; the
// extra four already belong to the chunk.
constexpr size_t kProbeSize = kFxpHeaderSize + 4;
constexpr size_t kMaxNameBytes = kFxpProgramNameSize - 1;
constexpr size_t kMaxArchiveBytes = 2147483646u;

// Works on the unsigned value, because shifting a negative int32_t right would fill the upper
// bytes with its sign. 0x01020304 becomes 0x04030201.
int32_t reversed(int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    return static_cast<int32_t>((v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24));
}

// Reads until `size` bytes arrived or the stream gives no more.
size_t readFully(UStream& stream, unsigned char* buffer, size_t size) {
    size_t total = 0;
    while (total < size) {
        // One read may deliver less than was asked for, so each pass continues behind the bytes
        // already there. Callers detect a short stream by comparing the returned total with the
        // size.
        const size_t n = stream.read(buffer + total, size - total);
        if (n == 0) {
            break;
        }
        total += n;
    }
    return total;
}

// A file may fill all 28 bytes without a NUL, so the copy gets one forced into its last byte
// before it is read as a C string. The result ends at the first NUL and has at most 27 bytes.
std::string programName(const FxpHeader& header) {
    char name[kFxpProgramNameSize];
    std::memcpy(name, header.prgName, kFxpProgramNameSize);
    name[kMaxNameBytes] = '\0';
    return std::string(name);
}

// Steps after the stream checks; fills `preset` (a scratch copy).
std::string importInto(Preset& preset, UStream& stream) {
    unsigned char probe[kProbeSize];
    const size_t got = readFully(stream, probe, kProbeSize);
    // Only a stream that gave nothing and is at its end counts as empty; 1 to 63 bytes, or a
    // stream that gave nothing for another reason, is reported as not being an FXP file.
    if (got < kProbeSize) {
        return got == 0 && stream.endReached() ? "empty file" : "not a FXP file";
    }
    FxpHeader header;
    std::memcpy(&header, probe, kFxpHeaderSize);
    swapFxpHeader(header);
    const uint32_t fxMagic = static_cast<uint32_t>(header.fxMagic);
    if (static_cast<uint32_t>(header.chunkMagic) != kFxpChunkMagic ||
        (fxMagic != kFxpRegularProgram && fxMagic != kFxpOpaqueProgram)) {
        return "not a FXP file";
    }
    // The name comes from the header because the archive is read below with useStoredName false.
    restoreNameFromFxp(preset.info, programName(header));
    // A regular program passed the format test above but has no opaque chunk, so it gets the
    // message for a genuine FXP file that is not a preset.
    if (!isAcceptedFxpId(static_cast<uint32_t>(header.fxID)) || fxMagic != kFxpOpaqueProgram) {
        return "not a FXP preset";
    }
    // The range is tested while the size is still signed and before it sizes the buffer: a
    // negative value converted to size_t would ask for an enormous allocation.
    if (header.chunkSize < 1 || header.chunkSize > kFxpMaxChunkSize) {
        return "invalid FXP";
    }
    // The chunk begins with the four bytes read past the header.
    std::vector<unsigned char> chunk(static_cast<size_t>(header.chunkSize), 0);
    // A chunk of 1000 bytes takes 4 from the probe and 996 from the stream; a chunk of 2 takes
    // just 2 from the probe and leaves nothing to read.
    const size_t head = std::min<size_t>(4, chunk.size());
    std::memcpy(chunk.data(), probe + kFxpHeaderSize, head);
    if (readFully(stream, chunk.data() + head, chunk.size() - head) < chunk.size() - head) {
        return "FXP file is incomplete";
    }
    MemUStream chunkStream(chunk.data(), chunk.size(), stream.name());
    Archive ar(chunkStream, true);
    readPresetArchive(preset, ar, false);
    if (!ar.hasError()) {
        return std::string();
    }
    // Tested ahead of the general message, so that an archive from a newer version is reported as
    // a version problem and not as corruption.
    if (ar.hasNote(kVersionErrorNote)) {
        return "cannot read this FXP file (wrong version)";
    }
    return "corrupt FXP file: " + ar.errorText();
}

void fillHeader(FxpHeader& header, const std::string& name, size_t chunkSize) {
    header.chunkMagic = static_cast<int32_t>(kFxpChunkMagic);
    // The 52 is the 60-byte header less chunkMagic and byteSize itself; a chunk of 1000 bytes
    // gives 1052.
    header.byteSize = static_cast<int32_t>(52 + chunkSize);
    header.fxMagic = static_cast<int32_t>(kFxpOpaqueProgram);
    header.version = 1;
    header.fxID = static_cast<int32_t>(kFxpProductId);
    header.fxVersion = 1;
    header.numParams = 0;
    // Clearing the whole field first pads the name and guarantees its closing NUL. The cut counts
    // bytes, which suits the import, where names are compared byte by byte.
    std::memset(header.prgName, 0, kFxpProgramNameSize);
    std::memcpy(header.prgName, name.data(), std::min(name.size(), kMaxNameBytes));
    header.chunkSize = static_cast<int32_t>(chunkSize);
}

}  // namespace

// Reversing bytes twice restores them, so one function serves both directions. Once a header has
// been swapped for writing, its integer fields must no longer be used as numbers.
void swapFxpHeader(FxpHeader& header) {
    if (!hostIsLittleEndian()) {
        return;
    }
    int32_t* const fields[] = {&header.chunkMagic, &header.byteSize,  &header.fxMagic,   &header.version,
                               &header.fxID,       &header.fxVersion, &header.numParams, &header.chunkSize};
    for (int32_t* field : fields) {
        *field = reversed(*field);
    }
}

bool isAcceptedFxpId(uint32_t fxID) {
    return fxID == kFxpProductId || std::find(std::begin(kFormerFxpIds), std::end(kFormerFxpIds), fxID) !=
                                        std::end(kFormerFxpIds);
}

void loadFxp(Preset& preset, UStream& stream, std::string& error) {
    if (preset.info.filePath.isEmpty()) {
        QNDL_SPEC_ASSERT(kAssertSource, 169, 0);
    }
    if (stream.hasError() || stream.endReached()) {
        // A stream at its end without an error text has nothing to give.
        error = stream.hasError() ? stream.errorText() : std::string("empty file");
        return;
    }
    // importInto changes the name before its later checks can fail, so it must not work on the
    // caller's record.
    Preset scratch = preset;
    error = importInto(scratch, stream);
    if (error.empty()) {
        preset = scratch;
    }
}

bool writeFxpUncommitted(const Preset& preset, const std::string& path, ReplacingFileWriter& file,
                         std::string& error) {
    error.clear();
    FilePath folder(path, true);
    folder.toParent();
    if (!folder.components.empty()) {
        static_cast<void>(folder.createFolders());  // a folder that cannot be made fails the open below
    }

    // serializePresetArchive can also read and therefore takes a non-const preset; the copy keeps
    // the caller's untouched.
    Preset copy = preset;
    DynamicMemUStream archiveStream("fxp chunk");
    Archive ar(archiveStream, false);
    serializePresetArchive(copy, ar, false);
    // Archive errors end the export before the target is opened. This includes the validation that
    // runs after the bytes have been produced.
    if (ar.hasError()) {
        error = "Internal error";
        return false;
    }
    const std::vector<unsigned char>& chunk = archiveStream.bytes();
    if (chunk.size() > kMaxArchiveBytes) {
        QNDL_SPEC_ASSERT(kAssertSource, 250, 0);
    }

    if (!file.open(path)) {
        error = "Could not write to the FXP file " + path + ": " + file.reason();
        return false;
    }
    FxpHeader header;
    fillHeader(header, preset.info.name, chunk.size());
    swapFxpHeader(header);
    if (!file.write(&header, kFxpHeaderSize)) {
        // The message is built before the writer is abandoned, while it still describes the failed
        // write.
        error = "Error while saving FXP file " + path + ": " + file.reason();
        file.abandon();
        return false;
    }
    if (!chunk.empty() && !file.write(chunk.data(), chunk.size())) {
        error = "Error while saving FXP data in " + path + ": " + file.reason();
        file.abandon();
        return false;
    }
    return true;
}

bool commitFxp(ReplacingFileWriter& file, const std::string& path, std::string& error) {
    if (file.commit()) return true;
    error = "Error while saving FXP data in " + path + ": " + file.reason();
    return false;
}

void saveFxp(const Preset& preset, const std::string& path, std::string& error) {
    ReplacingFileWriter file;
    // The commit runs only after a complete write. Both results can be dropped because the error
    // text tells the outcome: the first step clears it and only a failure fills it.
    if (writeFxpUncommitted(preset, path, file, error)) static_cast<void>(commitFxp(file, path, error));
}

}  // namespace qndl
