// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/data_file_writer/data_file_manifest.h"

#include "bas/archive.h"
#include "bas/mem_ustream.h"
#include "formats/instrument/instrument_data_record.h"
#include "presets/instrument_identity.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qndl {

namespace {

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

bool readBytes(const std::string& path, std::vector<char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool toInt(const std::string& text, int32_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

DataFileSampleSet& setNamed(DataFileSpec& fileSpec, const std::string& name) {
    for (DataFileSampleSet& set : fileSpec.sampleSets)
        if (set.name == name) return set;
    fileSpec.sampleSets.push_back(DataFileSampleSet{name, {}, {}});
    return fileSpec.sampleSets.back();
}

bool parseLine(const std::vector<std::string>& f, const std::string& folder, DataFileSpec& fileSpec, std::string& error) {
    const std::string& item = f[0];
    const auto file = [&](const std::string& name) { return folder + "/" + name; };
    // The bytes of a listed file, or false with the reason.
    const auto input = [&](const std::string& name, std::vector<char>& bytes) {
        if (readBytes(file(name), bytes)) return true;
        error = "cannot read " + name;
        return false;
    };
    if ((item == "description" || item == "build") && f.size() == 2) {
        (item == "description" ? fileSpec.description : fileSpec.build) = f[1];
        return true;
    }
    if (item == "rank" && f.size() == 2) {
        if (toInt(f[1], fileSpec.rank)) return true;
        error = "rank is no number";
        return false;
    }
    if (item == "blob" && f.size() == 3) {
        std::vector<char> bytes;
        if (!input(f[2], bytes)) return false;
        fileSpec.blobs.emplace_back(f[1], std::move(bytes));
        return true;
    }
    if (item == "instrument" && f.size() == 4) {
        std::vector<char> bytes;
        if (!input(f[3], bytes)) return false;
        DataFileInstrument instrument{f[1], f[2], InstrumentData()};
        MemUStream stream(bytes.data(), bytes.size(), f[3]);
        Archive ar(stream, true);
        readInstrumentData(instrument.data, ar);
        if (ar.hasError()) {
            error = f[3] + ": " + ar.errorText();
            return false;
        }
        fileSpec.instruments.push_back(std::move(instrument));
        return true;
    }
    if (item == "preset" && f.size() == 5) {
        for (const DataFileInstrument& instrument : fileSpec.instruments) {
            if (instrument.name != f[2]) continue;
            DataFilePreset preset{f[1], f[3], f[4], UserValues()};
            preset.values.instrument = getId(instrument.data.info);
            fileSpec.presets.push_back(std::move(preset));
            return true;
        }
        error = "preset " + f[1] + " names no instrument listed before it";
        return false;
    }
    if (item == "sample" && f.size() == 7) {
        int32_t kind = 0;
        DataFileSample sample;
        std::vector<char> raw;
        if (!toInt(f[2], kind) || kind < 0 || kind > 3 || !toInt(f[3], sample.index) || !toInt(f[4], sample.sampleRate) ||
            !toInt(f[5], sample.channels) || !readBytes(file(f[6]), raw) || raw.size() % 2 != 0) {
            error = "sample needs kind 0..3, index, rate, channels and a 16-bit raw file";
            return false;
        }
        for (size_t i = 0; i + 1 < raw.size(); i += 2)
            sample.interleaved.push_back(static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(raw[i])) |
                                                              static_cast<uint16_t>(static_cast<unsigned char>(raw[i + 1])) << 8));
        DataFileSampleSet& set = setNamed(fileSpec, f[1]);
        if (kind == 0)
            set.perNote.push_back(std::move(sample));
        else
            set.fixed[static_cast<size_t>(kind - 1)] = std::move(sample);
        return true;
    }
    error = "unknown item or wrong field count: " + item;
    return false;
}

}  // namespace

bool parseDataFileManifest(const std::string& text, const std::string& folder, DataFileSpec& fileSpec,
                           std::string& error) {
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (!parseLine(splitTabs(line), folder, fileSpec, error)) {
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
    }
    return true;
}

}  // namespace qndl
