// SPDX-License-Identifier: GPL-3.0-or-later
// The resource store: whatever the file's bytes, its index reads or the
// store is left empty and not valid with a reason, and every entry of a
// valid store reads whole inside the file (and, for the layout, takes the
// checked road to JUCE's XML). Seeds: stores the store packer makes.
#include "formats/store/resource_store.h"
#include "presets/outside_xml.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "tools/store_packer/resource_store_packer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const char* const kNames[] = {"layout.xml", "ui/default/colors.xml", "empty", "data/blob.bin"};

// The fuzzer's bytes as the mapped file.
class BytesMapper : public qndl::PResourcesMapper {
public:
    BytesMapper(const uint8_t* data, size_t size) {
        data_ = data;
        size_ = size;
    }
    bool map(std::string&) override { return true; }
    void unmap() override {}
};

std::vector<unsigned char> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string folder = qndl::fuzz::seedFolder();
    if (folder.empty()) return 0;
    std::vector<qndl::ResourceFile> files = {
        {kNames[0], bytesOf("<?xml version=\"1.0\"?>\n<interface><defs><themes/></defs></interface>")},
        {kNames[1], bytesOf("<colors><color name=\"back\" value=\"#102030\"/></colors>")},
        {kNames[2], {}},
        {kNames[3], std::vector<unsigned char>(300, 0xA5)},
    };
    std::vector<unsigned char> store;
    std::string error;
    if (qndl::packResourceStore(files, store, error)) qndl::fuzz::writeSeed(folder, "store.dat", store);
    files.resize(1);
    if (qndl::packResourceStore(files, store, error)) qndl::fuzz::writeSeed(folder, "one.dat", store);
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qndl::PResources store(std::make_unique<BytesMapper>(data, size));
    if (!store.isValid()) {
        if (store.entryCount() != 0 || store.failureText().empty()) std::abort();
        return 0;
    }
    for (const char* name : kNames) {
        const qndl::PResourceEntry* entry = store.find(name);
        if (entry == nullptr) continue;
        if (entry->offset < 0 || entry->size < 0 || size_t(entry->offset) + size_t(entry->size) > size) std::abort();
        std::unique_ptr<qndl::XoredMemUStream> stream = store.openStream(name);
        if (stream == nullptr) std::abort();
        const std::string text = stream->readAll();
        if (text.size() != size_t(entry->size)) std::abort();
        (void)qndl::parseOutsideXml(text);
    }
    return 0;
}
