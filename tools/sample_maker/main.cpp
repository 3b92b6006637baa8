// SPDX-License-Identifier: GPL-3.0-or-later
// sample_maker: makes the recorded samples a list names, at build time.
//   sample_maker <sample list> <sample-set name> <output folder>
// Writes one 16-bit little-endian raw file per sample, named
// "<kind>_<index>.raw", and "<set>.manifest": the data-file writer's
// sample lines for them, to be included by a data-file manifest.
#include "tools/sample_maker/sample_list.h"
#include "tools/sample_maker/sample_models.h"
#include "tools/store_packer/resource_store_packer.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace qndl;
    if (argc != 4) {
        std::fprintf(stderr, "usage: sample_maker <sample list> <sample-set name> <output folder>\n");
        return 2;
    }
    std::vector<SampleListEntry> entries;
    std::string error;
    const std::string set = argv[2];
    const std::string folder = argv[3];
    std::string manifest = "# Made by sample_maker from " + std::string(argv[1]) + "\n";
    if (readSampleListFile(argv[1], entries, error)) {
        for (const SampleListEntry& entry : entries) {
            const std::vector<int16_t> sound = makeSample(entry);
            std::string bytes;
            bytes.reserve(sound.size() * 2);
            for (int16_t v : sound) {
                const auto u = static_cast<uint16_t>(v);
                bytes.push_back(static_cast<char>(u & 0xFF));
                bytes.push_back(static_cast<char>(u >> 8));
            }
            const std::string name = std::to_string(entry.kind) + "_" + std::to_string(entry.index) + ".raw";
            if (!writeWholeFile(folder + "/" + name, bytes, error)) break;
            manifest += "sample\t" + set + "\t" + std::to_string(entry.kind) + "\t" + std::to_string(entry.index) +
                        "\t" + std::to_string(entry.sampleRate) + "\t" + std::to_string(entry.channels) + "\t" + name +
                        "\n";
        }
        if (error.empty()) writeWholeFile(folder + "/" + set + ".manifest", manifest, error);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "sample_maker: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
