// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a whole file that must be a regular file: folders, FIFOs, devices
// and sockets are refused without waiting (the file is opened non-blocking
// and checked before anything is read), and so is a file above a size
// limit, so a folder scan can never hang or run away on what it finds.
//
// Threads: any (atomics only)
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qndl {

// Reads the file into bytes. False, with a reason, when the path cannot be
// opened, is no regular file, is larger than maxBytes or cannot be read
// whole; bytes is then empty.
[[nodiscard]] bool readRegularFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>& bytes,
                                   std::string* reason = nullptr);

// Whether the path names a regular file (after links), asked without
// opening it, so a FIFO or a device never blocks the caller.
bool isRegularFile(const std::string& path);

}  // namespace qndl
