// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/data_file_writer/data_file_manifest.h"

#include "bas/archive.h"
#include "bas/mem_ustream.h"
#include "formats/instrument/instrument_data_record.h"
#include "params/records/interpolated_data.h"
#include "params/records/user_values.h"
#include "params/table/param_interpolators.h"
#include "params/table/param_key.h"
#include "params/table/param_records.h"
#include "presets/instrument_identity.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qndl {

namespace {

// Deepest chain of included manifests (a manifest including itself ends
// there).
constexpr int kMaxIncludeDepth = 8;

// Cuts a line at each tab and keeps empty fields, because parseLine selects an item by its exact
// field count. "a\t\tb" gives three fields and a trailing tab adds an empty last one. The result
// holds at least one field, even for an empty line, so f[0] exists for parseLine.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        // Without a further tab, tab is npos and the huge length is clipped by substr, so the last
        // field runs to the end of the line.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// Replaces bytes with the file's content, read in binary so that no line-end conversion alters it.
// An empty file counts as success with no bytes.
bool readBytes(const std::string& path, std::vector<char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Accepts a text only if the whole of it is one decimal int32: "-3" passes, while "", "+5", " 5",
// "12x" and an overflowing number fail. For "12x" value has already become 12 when false is
// returned, so callers drop it on failure.
bool toInt(const std::string& text, int32_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Finds the sample set by name or appends an empty one, so lines of one set need not be adjacent.
// The reference lasts only until sampleSets grows again.
DataFileSampleSet& setNamed(DataFileSpec& fileSpec, const std::string& name) {
    for (DataFileSampleSet& set : fileSpec.sampleSets)
        if (set.name == name) return set;
    fileSpec.sampleSets.push_back(DataFileSampleSet{name, {}, {}});
    return fileSpec.sampleSets.back();
}

// Replaces every "${name}" of a field; false for a name without a value.
bool expandVariables(std::string& field, const ManifestVariables& variables, std::string& error) {
    for (size_t at = field.find("${"); at != std::string::npos; at = field.find("${", at)) {
        const size_t end = field.find('}', at);
        // Skips the two characters of "${". An unclosed "${dir" takes the rest of the field as its
        // name and fails below like an unknown name.
        const std::string name = field.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        const auto it = variables.find(name);
        if (end == std::string::npos || it == variables.end()) {
            error = "no value for ${" + name + "}";
            return false;
        }
        field.replace(at, end + 1 - at, it->second);
        // Continues after the inserted text, so a value that itself contains "${" is not expanded
        // again and cannot keep the loop running. With d = "out", "${d}/a" becomes "out/a" and the
        // search resumes at position 3.
        at += it->second.size();
    }
    return true;
}

// Reads the number of a scalar key (a value, or a curve point's key or
// value) from its text and checks it against the key's range; `path`
// names it in the error.
bool readNumber(const ParamRef& ref, const std::string& path, const std::string& text, double& value,
                std::string& error) {
    if (!ref.textToValue(text, &value) || !std::isfinite(value)) {
        error = path + ": " + text + " is no value of it";
        return false;
    }
    const Param01Interpolator* scale = ref.getDescriptor()->first;
    // An interpolator may run downwards, with its minimum above its maximum, so the two are put in
    // order before the comparison.
    const double low = std::min(scale->minimum(), scale->maximum());
    const double high = std::max(scale->minimum(), scale->maximum());
    // The limits are widened by a millionth of the span to let rounding at the ends pass: a range
    // of 0 to 100 accepts up to 100.0001.
    if (value < low - 1e-6 * (high - low) || value > high + 1e-6 * (high - low)) {
        error = path + ": " + text + " is outside its range";
        return false;
    }
    return true;
}

// Sets one value of a preset from its path name and its text.
bool setPresetValue(UserValues& values, const std::string& path, const std::string& text, std::string& error) {
    ParamTableHolder table;
    ParamRef ref;
    if (!ParamRef::parsePath(ref, path)) {
        error = "no parameter " + path;
        return false;
    }
    const ParamKind kind = ref.getKind();
    double value = 0.0;
    // The descriptor is tested before readNumber, which dereferences it to reach the range.
    if (ref.getDescriptor() == nullptr ||
        (kind != kParamKindFloat && kind != kParamKindInt && kind != kParamKindSwitch)) {
        error = path + " is not a single value";
        return false;
    }
    if (!readNumber(ref, path, text, value, error)) return false;
    const ParamRecords records{&values, nullptr};
    // Ints and switches need a whole number: 2.5 differs from its floor, so setInt is not called
    // and the line fails instead of being truncated to 2.
    const bool set = kind == kParamKindFloat
                         ? ParamRef::setFloat(ref, records, static_cast<float>(value))
                         : value == std::floor(value) && ParamRef::setInt(ref, records, static_cast<int>(value));
    if (!set) error = path + ": cannot set " + text;
    return set;
}

// Sets a curve of a preset from its path name and its points, each the
// text of a key and of a value separated by blanks; keys do not descend.
bool setPresetCurve(UserValues& values, const std::string& path, const std::vector<std::string>& points,
                    std::string& error) {
    ParamTableHolder table;
    ParamRef ref;
    if (!ParamRef::parsePath(ref, path)) {
        error = "no parameter " + path;
        return false;
    }
    if (ref.getKind() != kParamKindCurve) {
        error = path + " is not a curve";
        return false;
    }
    // Element 1 stands in for all points: its children 92 (key) and 93 (value) supply the text
    // reading and the range for each point in the loop.
    const ParamRef point = ref.withElement(1);
    std::vector<float> keys, levels;
    for (const std::string& text : points) {
        std::istringstream fields(text);
        std::string keyText, valueText, rest;
        // Needs exactly two words: "0.5 12" passes, while "0.5" and "0.5 12 3" are refused.
        if (!(fields >> keyText >> valueText) || (fields >> rest)) {
            error = path + ": " + text + " is no key and value";
            return false;
        }
        double key = 0.0, value = 0.0;
        if (!readNumber(point.withChild(92), path, keyText, key, error) ||
            !readNumber(point.withChild(93), path, valueText, value, error))
            return false;
        if (!keys.empty() && key < keys.back()) {
            error = path + ": key " + keyText + " comes after a higher one";
            return false;
        }
        keys.push_back(static_cast<float>(key));
        levels.push_back(static_cast<float>(value));
    }
    InterpolatedData curve;
    curve.setFloatPoints(keys, levels);
    // The preset is touched only here, after all points have been read, so a bad point leaves its
    // curve as it was.
    const bool set = ParamRef::setCurve(ref, ParamRecords{&values, nullptr}, curve);
    if (!set) error = path + ": cannot set the curve";
    return set;
}

// Declared ahead because an include line makes parseLine call parseText, which in turn calls
// parseLine for each line of the included text.
bool parseText(const std::string& text, const std::string& folder, DataFileSpec& fileSpec, std::string& error,
               const ManifestVariables& variables, int depth);

// Handles one line by its item name and field count; a known item with a wrong count falls through
// to the error at the end. Lines act on the shared fileSpec in order, so an instrument must
// precede its presets, and a preset its values and curves. Items added by earlier lines remain
// when a later one fails.
bool parseLine(const std::vector<std::string>& f, const std::string& folder, DataFileSpec& fileSpec, std::string& error,
               const ManifestVariables& variables, int depth) {
    const std::string& item = f[0];
    const auto file = [&](const std::string& name) {
        return !name.empty() && name[0] == '/' ? name : folder + "/" + name;
    };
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
        // The reader reports trouble through the archive, so the error state is checked before the
        // instrument is added to the list.
        readInstrumentData(instrument.data, ar);
        if (ar.hasError()) {
            error = f[3] + ": " + ar.errorText();
            return false;
        }
        fileSpec.instruments.push_back(std::move(instrument));
        return true;
    }
    if (item == "preset" && f.size() == 5) {
        // Looks only at instruments already listed, and the first with a matching record name wins
        // if there are duplicates. Its identity goes into the preset's values, tying them to that
        // instrument.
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
        if (!toInt(f[2], kind) || kind < 0 || kind > 3 || !toInt(f[3], sample.index) ||
            !toInt(f[4], sample.sampleRate) || !toInt(f[5], sample.channels) || !readBytes(file(f[6]), raw) ||
            raw.size() % 2 != 0) {
            error = "sample needs kind 0..3, index, rate, channels and a 16-bit raw file";
            return false;
        }
        // Joins two bytes, low one first: 34 12 (hex) gives 0x1234, and FE FF gives -2. The casts
        // to unsigned char stop a low byte of 0x80 or more from being sign-extended over the high
        // byte.
        for (size_t i = 0; i + 1 < raw.size(); i += 2)
            sample.interleaved.push_back(
                static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(raw[i])) |
                                     static_cast<uint16_t>(static_cast<unsigned char>(raw[i + 1])) << 8));
        // Looked up only once the sample is complete, so a refused line does not leave an empty
        // set behind.
        DataFileSampleSet& set = setNamed(fileSpec, f[1]);
        // Kind 0 appends to the per-note list; kinds 1 to 3 fill slots 0 to 2, where a second line
        // of the same kind replaces the first.
        if (kind == 0)
            set.perNote.push_back(std::move(sample));
        else
            set.fixed[static_cast<size_t>(kind - 1)] = std::move(sample);
        return true;
    }
    if ((item == "value" && f.size() == 3) || (item == "curve" && f.size() >= 3)) {
        if (fileSpec.presets.empty()) {
            error = item + " " + f[1] + " follows no preset";
            return false;
        }
        // The latest preset is meant across files: after an include that lists presets, this is
        // the last of those.
        UserValues& values = fileSpec.presets.back().values;
        if (item == "value") return setPresetValue(values, f[1], f[2], error);
        return setPresetCurve(values, f[1], std::vector<std::string>(f.begin() + 2, f.end()), error);
    }
    if (item == "include" && f.size() == 2) {
        std::vector<char> bytes;
        if (!input(f[1], bytes)) return false;
        // The top manifest has depth 0, so files at depths 0 to 7 may include another and one at
        // depth 8 may not. This is what ends a cycle of includes.
        if (depth >= kMaxIncludeDepth) {
            error = "includes nested too deeply";
            return false;
        }
        const std::string path = file(f[1]);
        // A slash is always found, since file() returns either an absolute name or one joined to
        // the folder with "/". For "/a.txt" the new folder is empty, and joining "b.raw" to it
        // correctly gives "/b.raw".
        const size_t slash = path.rfind('/');
        if (parseText(std::string(bytes.begin(), bytes.end()), path.substr(0, slash), fileSpec, error, variables,
                      depth + 1))
            return true;
        error = f[1] + ", " + error;
        return false;
    }
    error = "unknown item or wrong field count: " + item;
    return false;
}

// Runs the lines through splitting, expansion and parseLine, stopping at the first failure. Blank
// and "#" lines still count towards the reported number.
bool parseText(const std::string& text, const std::string& folder, DataFileSpec& fileSpec, std::string& error,
               const ManifestVariables& variables, int depth) {
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // Splitting comes before expansion, so a tab inside a variable's value stays within its
        // field and cannot change the field count.
        std::vector<std::string> fields = splitTabs(line);
        bool ok = true;
        // Once a field fails, ok short-circuits the remaining calls, which keeps the first error
        // message.
        for (std::string& field : fields) ok = ok && expandVariables(field, variables, error);
        if (!ok || !parseLine(fields, folder, fileSpec, error, variables, depth)) {
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
    }
    return true;
}

}  // namespace

// Starts the recursion at depth 0. Items are added to whatever fileSpec already holds; nothing is
// cleared first.
bool parseDataFileManifest(const std::string& text, const std::string& folder, DataFileSpec& fileSpec,
                           std::string& error, const ManifestVariables& variables) {
    return parseText(text, folder, fileSpec, error, variables, 0);
}

}  // namespace qndl
