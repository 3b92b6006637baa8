// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/instrument/instrument_small_records.h"

#include "formats/records/curve_record.h"
#include "formats/instrument/instrument_record_io.h"
#include "formats/records/record_io.h"
#include "presets/instrument_identity.h"

namespace qndl {

namespace {

// The version of a small record; the fields follow in either case.
uint32_t transferSettingsVersion(Archive& ar, uint32_t newest) {
    // Callers go on to their fields whatever the result, unlike the users of openRecord, which
    // stop at a version error.
    uint32_t version = 0;
    static_cast<void>(serializeRecordVersion(ar, newest, version));  // a version error stays in the archive
    return version;
}

}  // namespace

void readInstrumentInfo(InstrumentInfo& info, Archive& ar) {
    requireReadingArchive(ar);
    serializeInstrumentInfo(info, ar);
}

void serializeInstrumentInfo(InstrumentInfo& info, Archive& ar) {
    const uint32_t version = transferSettingsVersion(ar, kInstrumentInfoVersion);
    transferInt32(ar, info.category);
    // The list order is the stored order: extraText2 comes before shortName, and extraText1 only
    // after the version text. Reordering it would swap texts in existing files.
    for (std::string* text : {&info.name, &info.variant, &info.extraText2, &info.shortName, &info.displayName,
                              &info.displayVariant, &info.version, &info.extraText1, &info.description}) {
        ar.serializeString(*text);
    }
    // Older records end before the picture, so reading leaves the member as it was until normalize
    // runs. Writing uses version 2 and includes it.
    if (version > 1) ar.serializeString(info.picture);
    // Comes last so that it works on the fields just read.
    if (ar.isReading()) normalize(info);
}

void readComplexValue(Archive& ar, float& real, float& imaginary) {
    // An archive that has already failed leaves both outputs untouched.
    if (ar.hasError()) return;
    const float re = ar.readFloat();
    // When the first read fails the second is not tried, and the imaginary part becomes 0.
    const float im = ar.hasError() ? 0.0f : ar.readFloat();
    real = re;
    imaginary = im;
}

void serializeComplexValue(Archive& ar, std::array<float, 2>& value) {
    if (ar.isReading()) {
        readComplexValue(ar, value[0], value[1]);
    } else {
        ar.writeFloat(value[0]);
        ar.writeFloat(value[1]);
    }
}

void readSevenValueBlock(std::array<float, 7>& block, Archive& ar) {
    requireReadingArchive(ar);
    serializeSevenValueBlock(block, ar);
}

void serializeSevenValueBlock(std::array<float, 7>& block, Archive& ar) {
    // The version is not used further: 0 and 1 are followed by the same fields.
    transferSettingsVersion(ar, kInstrumentSettingsVersion);
    // No count is stored, so the array size itself is part of the format.
    for (float& v : block) transferFloat(ar, v);
}

void readMicRendererSettings(MicRendererSettings& settings, Archive& ar) {
    requireReadingArchive(ar);
    serializeMicRendererSettings(settings, ar);
}

void serializeMicRendererSettings(MicRendererSettings& s, Archive& ar) {
    transferSettingsVersion(ar, kInstrumentSettingsVersion);
    // The loops take their lengths from the arrays in MicRendererSettings; resizing one of them
    // would change the stored layout.
    for (float& v : s.values) transferFloat(ar, v);
    for (std::vector<float>& table : s.tables) ar.serializeFloatVector(table);
    transferInt32(ar, s.integerSetting);
    transferFloat(ar, s.value);
    for (std::vector<float>& table : s.extraTables) ar.serializeFloatVector(table);
}

void readHeadFilterSettings(HeadFilterSettings& settings, Archive& ar) {
    requireReadingArchive(ar);
    serializeHeadFilterSettings(settings, ar);
}

void serializeHeadFilterSettings(HeadFilterSettings& s, Archive& ar) {
    transferSettingsVersion(ar, kInstrumentSettingsVersion);
    // Stored without tags, so this order must stay as it is.
    transferFloats(ar, {&s.headAngle, &s.levelDb, &s.geometryValue, &s.cornerFrequency, &s.keptValue, &s.angleWarp});
}

void readOutputProcessorSettings(OutputProcessorSettings& settings, Archive& ar) {
    requireReadingArchive(ar);
    serializeOutputProcessorSettings(settings, ar);
}

void serializeOutputProcessorSettings(OutputProcessorSettings& s, Archive& ar) {
    transferSettingsVersion(ar, kInstrumentSettingsVersion);
    std::array<float, 8>& f = s.fields;
    // The sixth stored float belongs to f[7], the seventh to f[5] and the eighth to f[6]; the same
    // list serves both directions, so a round trip keeps each in place.
    transferFloats(ar, {&f[0], &f[1], &f[2], &f[3], &f[4], &f[7], &f[5], &f[6]});
}

void readCurveInto(Archive& ar, InterpolatedData& curve) { readCurve(ar, curve); }

}  // namespace qndl
