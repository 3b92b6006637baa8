// SPDX-License-Identifier: GPL-3.0-or-later
// Test side of the instrument-data records: a fully populated instrument,
// a member-by-member comparison, and a hand transcription of the record
// layouts into bytes (independent of the writer), with named fields that a
// fixture can replace by other bytes.
#pragma once

#include "tests/formats/curve_fixtures.h"
#include "tests/formats/record_bytes.h"
#include "params/records/instrument_data.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qndl::test {

// ---- value vectors and curve records of any length ----

inline RecordBytes fvec(const std::vector<float>& v) {
    RecordBytes b;
    b.u32(static_cast<uint32_t>(v.size()));
    for (float x : v) b.f32(x);
    return b;
}

inline RecordBytes ivec(const std::vector<int32_t>& v) {
    RecordBytes b;
    b.u32(static_cast<uint32_t>(v.size()));
    for (int32_t x : v) b.i32(x);
    return b;
}

inline RecordBytes str(const std::string& s) {
    RecordBytes b;
    b.u32(static_cast<uint32_t>(s.size()));
    b.bytes.insert(b.bytes.end(), s.begin(), s.end());
    return b;
}

// The curve record as the newest writer stores it.
inline RecordBytes curveBytes(const InterpolatedData& c) {
    RecordBytes b;
    b.u32(3).append(fvec(c.keys)).append(fvec(c.values));
    return b.append(c.hasSequentialIds() ? ivec({}) : ivec(c.ids));
}

// ---- a fully populated instrument ----

InstrumentSubModel makeSampleSubModel(float base);
// Every member set, each scalar with its own value, every check passed.
InstrumentData makeSampleInstrument();
// EXPECT that every member of the two records is equal.
void expectSameInstrument(const InstrumentData& expected, const InstrumentData& actual);

// ---- the layouts, by hand ----

using Overrides = std::map<std::string, RecordBytes>;

// Emits fields, each under a label; a label found in the overrides emits
// the override's bytes instead.
class FieldWriter {
public:
    explicit FieldWriter(const Overrides& overrides) : overrides_(overrides) {}
    FieldWriter& put(const std::string& label, const RecordBytes& bytes) {
        auto it = overrides_.find(label);
        out.append(it == overrides_.end() ? bytes : it->second);
        return *this;
    }
    RecordBytes out;

private:
    const Overrides& overrides_;
};

RecordBytes infoBytes(const InstrumentInfo& info, uint32_t version = 2);
RecordBytes noteStringCountsBytes(const NoteStringCounts& c);  // version 4
RecordBytes curveSetBytes(const InstrumentCurveSet& s);        // version 4
RecordBytes extrasBytes(const InstrumentExtras& e, uint32_t version = 9, const Overrides& o = {});
RecordBytes micRendererBytes(const MicRendererSettings& m);
RecordBytes subModelBytes(const InstrumentSubModel& m, const Overrides& o = {});  // version 3
RecordBytes subModelListBytes(const std::vector<InstrumentSubModel>& list);
RecordBytes headFilterBytes(const HeadFilterSettings& h);
RecordBytes outputProcessorBytes(const OutputProcessorSettings& s);
RecordBytes noteProfilesBytes(const ProfilData& list);

// The current layout of version 8 to 12, from the members of x. Labels:
// "version", "info", "m3" ... "m104" by member number, "m39+" for the
// curve that versions 8 to 10 carry after member 39, and "m105" ...
// "m115" for the nested records.
RecordBytes currentLayoutBytes(const InstrumentData& x, uint32_t version, const Overrides& o = {});

// Old layouts with fixed contents: the extras record of version 0 to 7,
// the string-count record of version 0 to 2, and the version-2 layout of
// the instrument-data record (version 0 to 5 or 7). Labels as in the
// sources of the fixtures.
RecordBytes oldExtrasBytes(uint32_t version, const Overrides& o = {});
RecordBytes oldStringCountsBytes(uint32_t version, int32_t firstTwo, int32_t firstThree);
RecordBytes v2LayoutBytes(uint32_t version, const Overrides& o = {});

// x as a record of an older current-layout version reads back: the members
// that version lacks take their fixed values (all but the frequency table).
InstrumentData withVersionDefaults(const InstrumentData& x, uint32_t version);

}  // namespace qndl::test
