// SPDX-License-Identifier: GPL-3.0-or-later
// FXP program files: the 60-byte header of the published FXP program
// format, big-endian on every host, followed by one preset archive as the
// program's opaque chunk.
//
//   offset  0  chunkMagic  'CcnK'
//           4  byteSize    bytes after this field: 52 + chunkSize
//           8  fxMagic     'FPCh' (program with opaque chunk)
//          12  version     1
//          16  fxID        'Sn3q'
//          20  fxVersion   1
//          24  numParams   0
//          28  prgName     the preset name, at most 27 bytes, NUL-padded
//          56  chunkSize   length of the preset archive (1 to 400000 read)
//          60  chunk       the preset archive, without the stored name
#pragma once

#include "bas/replacing_file_writer.h"
#include "bas/ustream.h"
#include "formats/preset/preset_ops.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qndl {

inline constexpr uint32_t kFxpChunkMagic = 0x43636E4B;    // 'CcnK'
inline constexpr uint32_t kFxpOpaqueProgram = 0x46504368; // 'FPCh'
inline constexpr uint32_t kFxpRegularProgram = 0x4678436B; // 'FxCk'
inline constexpr uint32_t kFxpProductId = 0x536E3371;     // 'Sn3q'
inline constexpr size_t kFxpHeaderSize = 60;
inline constexpr size_t kFxpProgramNameSize = 28;
inline constexpr int32_t kFxpMaxChunkSize = 400000;

struct FxpHeader {
    int32_t chunkMagic;
    int32_t byteSize;
    int32_t fxMagic;
    int32_t version;
    int32_t fxID;
    int32_t fxVersion;
    int32_t numParams;
    char prgName[kFxpProgramNameSize];
    int32_t chunkSize;
};
static_assert(sizeof(FxpHeader) == kFxpHeaderSize, "the FXP header is a file layout");

// Turns a header between host order and file order: on a little-endian
// host the eight integer fields are byte-reversed, the name is left alone.
void swapFxpHeader(FxpHeader& header);

// This product's id and the ids of earlier generations, whose programs
// carry the same preset archive.
bool isAcceptedFxpId(uint32_t fxID);

// Import. The preset must carry its file path (broken invariant
// otherwise); its name, taken from the file name, is repaired with the
// header's program name. On success `error` is empty; on any failure it
// holds the message and the preset is left exactly as it was.
void loadFxp(Preset& preset, UStream& stream, std::string& error);

// Export to the file at `path`, creating its folder. The file is replaced
// only once the new one is completely on disk: on any failure the former
// file is intact and `error` names the file and the reason.
void saveFxp(const Preset& preset, const std::string& path, std::string& error);

// The same export in two steps, for callers that act between the write and
// the replacement (the preset backups): the first writes the complete file
// beside the target and leaves it uncommitted (false with `error` and
// nothing left behind on a failure); the second renames it onto the target.
// saveFxp is these two in a row, with the same bytes.
bool writeFxpUncommitted(const Preset& preset, const std::string& path, ReplacingFileWriter& file,
                         std::string& error);
bool commitFxp(ReplacingFileWriter& file, const std::string& path, std::string& error);

}  // namespace qndl
