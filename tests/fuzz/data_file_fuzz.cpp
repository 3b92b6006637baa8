// SPDX-License-Identifier: GPL-3.0-or-later
// Preset data files (every layout, the signature check, the sample sets)
// and the samples they hold: whatever the bytes, the reader returns a
// status, and every sample it finds loads or fails in bounded time and
// memory (the sizes a file claims are checked against its bytes). Seeds:
// an unsigned body of the data-file writer with presets and a sample set.
#include "bas/mem_ustream.h"
#include "dsp/polyphase_resampler.h"
#include "formats/store/data_file_contents.h"
#include "formats/store/preset_data_file.h"
#include "synth/samples/sample_decoder.h"
#include "tests/fuzz/fuzz_param_table.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "tools/data_file_writer/data_file_writer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The fuzzer's bytes as the stream of a data file.
class BytesProvider : public qndl::UStreamProvider {
public:
    BytesProvider(const uint8_t* data, size_t size) : qndl::UStreamProvider("fuzz.data"), data_(data), size_(size) {}
    std::unique_ptr<qndl::UStream> openStream() const override {
        return std::make_unique<qndl::MemUStream>(data_, size_, name());
    }
    bool equals(const qndl::UStreamProvider* other) const override { return other == this; }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qndl::fuzz::holdParamTable();
    const std::string folder = qndl::fuzz::seedFolder();
    if (folder.empty()) return 0;
    qndl::DataFileSpec fileSpec;
    fileSpec.description = "fuzz seed";
    fileSpec.presets.push_back({"Seed", "Author", "Comment", qndl::UserValues()});
    qndl::DataFileSampleSet set;
    set.name = "seed-set";
    for (int i = 0; i < 2; ++i) {
        qndl::DataFileSample sample;
        sample.index = 60 + i;
        sample.channels = 1 + i;
        for (int k = 0; k < 200 * sample.channels; ++k) sample.interleaved.push_back(static_cast<int16_t>(k * 97));
        set.perNote.push_back(sample);
    }
    for (qndl::DataFileSample& fixed : set.fixed) fixed.interleaved.assign(64, 100);
    fileSpec.sampleSets.push_back(set);
    std::vector<unsigned char> file;
    std::string error;
    if (qndl::writeDataFileBody(fileSpec, file, error)) qndl::fuzz::writeSeed(folder, "body.data", file);
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BytesProvider provider(data, size);
    qndl::DataFileContents contents(false);
    qndl::readDataFile(contents, provider, nullptr, 0);
    qndl::PQResampler resampler;
    for (const qndl::SampleEntry& entry : contents.samples) {
        std::string reason;
        (void)qndl::loadSampleBuffer(entry.location, 48000.0f, resampler, reason);
    }
    return 0;
}
