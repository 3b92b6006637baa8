// SPDX-License-Identifier: GPL-3.0-or-later
// The build-time packer of the resource store: gathers named files, writes
// "presources.dat" (index, markers, every byte scrambled) and the header
// that carries the first 8 bytes of the file's MD5 as the digest the
// plug-in expects.
//
// Failures come back as false with a reason; nothing is written then.
//
//     std::vector<ResourceFile> files;
//     collectResourceFolder("resources/store", "", files, error);
//     packResourceStore(files, storeBytes, error);
#pragma once

#include "bas/md5.h"

#include <string>
#include <vector>

namespace qndl {

struct ResourceFile {
    std::string name;
    std::vector<unsigned char> bytes;
};

// The store bytes for the files in their order, without any limit check
// (a later file of a name already listed overrides it when read).
std::vector<unsigned char> encodeResourceStore(const std::vector<ResourceFile>& files);

// Checks what the store's reader accepts (1 to 1000 entries, names of 1 to
// 999 bytes, no name twice, a file that fits 2 GiB) and encodes.
bool packResourceStore(const std::vector<ResourceFile>& files, std::vector<unsigned char>& store, std::string& error);

// Appends every regular file below folder, in name order, named by its path
// relative to the folder ("/" between components) after the prefix.
bool collectResourceFolder(const std::string& folder, const std::string& prefix, std::vector<ResourceFile>& files,
                           std::string& error);

// The generated header: kExpectedResourceDigest, the first 8 digest bytes.
std::string resourceDigestHeader(const Md5::Digest& digest);

// Writes bytes over path so that an old file survives a failure.
bool writeWholeFile(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace qndl
