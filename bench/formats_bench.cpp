// SPDX-License-Identifier: GPL-3.0-or-later
// Loading costs of the shipped files: the signature check of a data file,
// reading a data file's headers, records and sample locations, and
// indexing a full resource store.
#include "bas/mem_ustream.h"
#include "formats/store/preset_data_file.h"
#include "formats/store/resource_store.h"
#include "tools/data_file_writer/data_file_writer.h"
#include "tools/store_packer/resource_store_packer.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace qndl {
namespace {

// Generates the pair on the first call and returns the same one afterwards. The benchmarks call
// this before their timing loops, so the cost of RSA key generation stays out of the results.
const RsaKeyPair& benchKey() {
    static const RsaKeyPair pair = [] {
        RsaKeyPair p;
        std::string error;
        generateRsaKeyPair(p, error);
        return p;
    }();
    return pair;
}

// Opens a new in-memory stream over the same bytes at each call, which keeps disk access out of
// the timing. It holds a reference, so the vector must outlive the provider and every stream
// opened from it.
class BytesProvider : public UStreamProvider {
public:
    explicit BytesProvider(const std::vector<unsigned char>& bytes) : UStreamProvider("bench.snv"), bytes_(bytes) {}
    std::unique_ptr<UStream> openStream() const override {
        return std::make_unique<MemUStream>(bytes_.data(), bytes_.size(), name());
    }
    // Compares identity: two providers over the same vector still count as different.
    bool equals(const UStreamProvider* other) const override { return other == this; }

private:
    const std::vector<unsigned char>& bytes_;
};

void BM_SignatureCheck(benchmark::State& state) {
    std::vector<unsigned char> file(static_cast<size_t>(state.range(0)), 0x5A);
    std::string error;
    appendDataFileSignature(file, benchKey(), error);
    const DataFileKey key = dataFileKeyOf(benchKey());
    for (auto _ : state) {
        // A fresh stream per pass, so that each check starts from the first byte.
        MemUStream stream(file.data(), file.size());
        benchmark::DoNotOptimize(verifyDataFileSignature(stream, &key, 1));
    }
    // Counts the bytes as they were before signing, not the signed file's length.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SignatureCheck)->Arg(1 << 16)->Arg(1 << 22);

// A sample set of 88 per-note samples of 0.1 s and the three fixed ones.
void BM_ReadDataFile(benchmark::State& state) {
    DataFileSpec fileSpec;
    DataFileSampleSet set;
    set.name = "bench-set";
    std::vector<int16_t> sound(4410);
    // 0.05 radians per sample is about 351 Hz at 44100 Hz; the peak of 8000 fits well within 16
    // bits.
    for (size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<int16_t>(8000 * std::sin(0.05 * i));
    for (int note = 21; note <= 108; ++note) set.perNote.push_back({note, 44100, 1, sound, -1});
    for (auto& fixed : set.fixed) fixed = {0, 44100, 1, sound, -1};
    fileSpec.sampleSets.push_back(std::move(set));
    std::vector<unsigned char> file;
    std::string error;
    writeSignedDataFile(fileSpec, benchKey(), file, error);
    const DataFileKey key = dataFileKeyOf(benchKey());
    const BytesProvider provider(file);
    for (auto _ : state) {
        // New contents for each pass, so nothing read earlier carries over; building and
        // destroying them is timed too.
        DataFileContents contents(false);
        readDataFile(contents, provider, &key, 1);
        benchmark::DoNotOptimize(contents.samples.size());
    }
}
BENCHMARK(BM_ReadDataFile);

// Presents bytes already in memory as a mapped file. The constructor sets the pointer and size, so
// map() only has to report success, and unmap() releases nothing because the caller owns the
// vector.
class BenchMapper : public PResourcesMapper {
public:
    explicit BenchMapper(const std::vector<unsigned char>& bytes) {
        data_ = bytes.data();
        size_ = bytes.size();
    }
    bool map(std::string&) override { return true; }
    void unmap() override {}
};

void BM_ResourceStoreIndex(benchmark::State& state) {
    std::vector<ResourceFile> files;
    for (int i = 0; i < 1000; ++i) files.push_back({"pictures/knob_" + std::to_string(i) + ".png", std::vector<unsigned char>(512, 1)});
    const std::vector<unsigned char> store = encodeResourceStore(files);
    for (auto _ : state) {
        // The store is encoded once, above; each pass builds and destroys a whole PResources over
        // it.
        PResources resources(std::make_unique<BenchMapper>(store));
        benchmark::DoNotOptimize(resources.entryCount());
    }
}
BENCHMARK(BM_ResourceStoreIndex);

}  // namespace
}  // namespace qndl
