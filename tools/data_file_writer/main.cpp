// SPDX-License-Identifier: GPL-3.0-or-later
// data_file_writer: writes a signed preset data file from a manifest.
//   data_file_writer <manifest> <private-key-file> <output> [<name>=<value>...]
// Each name=value gives the manifest's "${name}" its value. A file whose
// attack recordings would sound louder than their tone is refused
// (attack_level_check.h).
#include "tools/data_file_writer/attack_level_check.h"
#include "tools/data_file_writer/data_file_manifest.h"
#include "tools/store_packer/resource_store_packer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

int main(int argc, char** argv) {
    using namespace qndl;
    if (argc < 4) {
        std::fprintf(stderr, "usage: data_file_writer <manifest> <private-key-file> <output> [<name>=<value>...]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "data_file_writer: cannot open %s\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ManifestVariables variables;
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::fprintf(stderr, "data_file_writer: %s is no <name>=<value>\n", argv[i]);
            return 2;
        }
        variables[arg.substr(0, eq)] = arg.substr(eq + 1);
    }
    DataFileSpec fileSpec;
    RsaKeyPair key;
    std::vector<unsigned char> file;
    std::string error;
    const std::string folder = std::filesystem::path(argv[1]).parent_path().string();
    if (!parseDataFileManifest(text, folder.empty() ? "." : folder, fileSpec, error, variables) ||
        !checkAttackLevels(fileSpec, error) || !readKeyFile(argv[2], key, error) ||
        !writeSignedDataFile(fileSpec, key, file, error) ||
        !writeWholeFile(argv[3], std::string(file.begin(), file.end()), error)) {
        std::fprintf(stderr, "data_file_writer: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
