// SPDX-License-Identifier: GPL-3.0-or-later
// `ParamRef`: the key of one value in a parameter set, six unsigned 16-bit
// components ending at the first 0. The first is the parameter id (1 to 103); the
// others select a list element or curve point (4096 + n) or a field of the
// element (91 to 96, 104, 105; see params/table/param_key.h).
//
// The value itself (params/table/param_ref.cpp) needs nothing else. What a
// key addresses is looked up in the parameter table
// (params/table/param_ref_lookup.cpp, over the key grammar of
// params/table/param_key.h), and the typed access forwards to
// params/table/param_access.h.
#pragma once

#include "params/table/param_descriptor.h"

#include <array>
#include <compare>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qndl {

class Aup;
class InterpolatedData;
struct AutoRandomizeRange;
struct EngineEvent;
struct ParamRecords;

class ParamRef {
public:
    static constexpr int kComponentCount = 6;
    static constexpr std::uint16_t kElementBase = 4096;

    ParamRef() = default;
    explicit ParamRef(std::uint16_t id) { components_[0] = id; }
    // The listed components; the ones after the first 0 are cleared. More
    // than six is a broken invariant.
    ParamRef(std::initializer_list<std::uint16_t> components);

    std::uint16_t id() const { return components_[0]; }
    std::uint16_t component(int i) const { return components_[static_cast<unsigned>(i)]; }
    // Number of components before the first 0.
    int depth() const;
    bool isEmpty() const { return components_[0] == 0; }
    // Just the parameter id, without further components.
    bool isBare() const { return components_[0] != 0 && components_[1] == 0; }

    // A copy with the component stored in the first free slot; a key
    // without a free slot (or a 0 component) is a broken invariant.
    ParamRef withChild(std::uint16_t component) const;
    // withChild(4096 + n).
    ParamRef withElement(unsigned n) const;

    // -1, 0 or 1, component by component as unsigned numbers.
    static int compare(const ParamRef& a, const ParamRef& b);
    friend bool operator==(const ParamRef& a, const ParamRef& b) { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const ParamRef& a, const ParamRef& b) {
        return compare(a, b) <=> 0;
    }

    // ----- what the key addresses (needs the parameter table) -----

    ParamKind getKind() const;
    // The descriptor of a scalar key (for a curve point: of its key or value);
    // null for keys that address no single number. The table must exist.
    const ParamDescriptor* getDescriptor() const;
    // The descriptor's unit code (0 when there is none).
    int getUnit() const;
    // The display name in a family's (theme's) wording, else the default one.
    std::string getFamilyDisplayName(std::string_view family) const;

    // The long path text when it is at most maxLength characters long, else
    // the short one; empty for a key that addresses nothing.
    std::string getPathName(unsigned maxLength) const;
    // Sets every component from a long or short path text; false (the key
    // left as it was) when a name is unknown or the text does not parse.
    [[nodiscard]] static bool parsePath(ParamRef& out, std::string_view text);

    // One of the 35 host-automatable parameters: a bare key of ids 1 to 6,
    // 8, 35, 36, 51, 55, 56, 61, 63, 64, 68 to 87.
    bool isUserParam() const;
    // Only the bare Strike Point key {27} owns a randomisation range.
    bool hasAutoRandomizeRange() const;

    // For the bare keys of the direct controls (ids 1, 2, 3, 4, 5, 79, 61,
    // 27) fills an event of type 2 to 9 with channel 0, note 0, no model, the
    // unit value converted to the parameter's units (clamped to its range)
    // and the offset; false, the event untouched, for every other key.
    bool toEngineEvent(EngineEvent* out, float unitValue, int sampleOffset) const;

    // The text of a value (special texts where the parameter has them),
    // followed by a blank and the unit text when asked.
    std::string valueToText(double value, bool withUnit) const;
    // Reads a number ("C" locale, also "a/b", optionally followed by the
    // unit text) or one of the parameter's own special words; false when
    // the text is not understood.
    bool textToValue(std::string_view text, double* out) const;

    // ----- typed access into the records of a parameter set -----
    // The functions of params/table/param_access.h under the names the rest
    // of the program uses; each forwards to the one of the same name there.

    [[nodiscard]] static bool getFloat(const ParamRef& ref, const ParamRecords& records, float* out);
    [[nodiscard]] static bool setFloat(const ParamRef& ref, const ParamRecords& records, float value);
    [[nodiscard]] static bool getInt(const ParamRef& ref, const ParamRecords& records, int* out);
    [[nodiscard]] static bool setInt(const ParamRef& ref, const ParamRecords& records, int value);
    [[nodiscard]] static bool getCurve(const ParamRef& ref, const ParamRecords& records, InterpolatedData* out);
    [[nodiscard]] static bool setCurve(const ParamRef& ref, const ParamRecords& records, const InterpolatedData& curve);
    [[nodiscard]] static bool getValueAsDouble(const ParamRef& ref, const ParamRecords& records, double* out);
    static bool existsIn(const ParamRef& ref, const ParamRecords& records);
    [[nodiscard]] static bool getUnitValue(const ParamRef& ref, const ParamRecords& records, float* out);
    [[nodiscard]] static bool setUnitValue(const ParamRef& ref, const ParamRecords& records, float unit);
    [[nodiscard]] static bool getAutoRandomizeRange(const ParamRef& ref, const ParamRecords& records,
                                                    AutoRandomizeRange* out);
    [[nodiscard]] static bool setAutoRandomizeRange(const ParamRef& ref, const ParamRecords& records,
                                                    const AutoRandomizeRange& range);
    // Over an Aup: the record's value levels are taken around the access.
    [[nodiscard]] static bool getFloat(const ParamRef& ref, Aup* aup, float* out);
    [[nodiscard]] static bool setFloat(const ParamRef& ref, Aup* aup, float value);
    [[nodiscard]] static bool getInt(const ParamRef& ref, Aup* aup, int* out);
    [[nodiscard]] static bool setInt(const ParamRef& ref, Aup* aup, int value);
    [[nodiscard]] static bool getCurve(const ParamRef& ref, Aup* aup, InterpolatedData* out);
    [[nodiscard]] static bool setCurve(const ParamRef& ref, Aup* aup, const InterpolatedData& curve);
    [[nodiscard]] static bool getValueAsDouble(const ParamRef& ref, Aup* aup, double* out);
    static bool existsIn(const ParamRef& ref, Aup* aup);
    [[nodiscard]] static bool getUnitValue(const ParamRef& ref, Aup* aup, float* out);
    [[nodiscard]] static bool setUnitValue(const ParamRef& ref, Aup* aup, float unit);
    [[nodiscard]] static bool getAutoRandomizeRange(const ParamRef& ref, Aup* aup, AutoRandomizeRange* out);
    [[nodiscard]] static bool setAutoRandomizeRange(const ParamRef& ref, Aup* aup, const AutoRandomizeRange& range);

private:
    std::array<std::uint16_t, kComponentCount> components_{};
};

}  // namespace qndl
