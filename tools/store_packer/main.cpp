// SPDX-License-Identifier: GPL-3.0-or-later
// store_packer: packs the resource store at build time.
//   store_packer <store.dat> <digest-header.h> <name-prefix>=<folder>...
// Every regular file below each folder becomes an entry named by the
// prefix and its relative path.
#include "tools/store_packer/resource_store_packer.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: store_packer <store.dat> <digest-header.h> <prefix>=<folder>...\n");
        return 2;
    }
    std::vector<qndl::ResourceFile> files;
    std::string error;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        const std::string prefix = eq == std::string::npos ? std::string() : arg.substr(0, eq);
        const std::string folder = eq == std::string::npos ? arg : arg.substr(eq + 1);
        if (!qndl::collectResourceFolder(folder, prefix, files, error)) {
            std::fprintf(stderr, "store_packer: %s\n", error.c_str());
            return 1;
        }
    }
    std::vector<unsigned char> store;
    if (!qndl::packResourceStore(files, store, error) ||
        !qndl::writeWholeFile(argv[1], std::string(store.begin(), store.end()), error)) {
        std::fprintf(stderr, "store_packer: %s\n", error.c_str());
        return 1;
    }
    qndl::Md5 md5;
    md5.update(store.data(), store.size());
    if (!qndl::writeWholeFile(argv[2], qndl::resourceDigestHeader(md5.finish()), error)) {
        std::fprintf(stderr, "store_packer: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
