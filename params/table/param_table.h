// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide parameter table: 106 entries indexed by parameter id
// (0 to 105) with names, descriptors and flags. It is reference counted:
// created by the first acquire and deleted by the last release, both under
// the process-wide singleton mutex.
//
// Threads: any (acquire and release under the global mutex; get() is an
// atomic load).
#pragma once

#include "params/table/param_descriptor.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qndl {

class Param01Interpolator;

// How the values of a parameter id are laid out, which decides the sub-keys
// a `ParamRef` may add after it.
enum class ParamShape : unsigned char {
    None,          // id 0: no parameter
    Scalar,        // one float, int or switch
    Curve,         // an `InterpolatedData`: {id, 4096 + point id, 92 key | 93 value}
    FloatVector,   // a list of floats: {id, 4096 + n}
    Position,      // three floats: {id, 92 x | 93 y | 94 z}
    NoteProfiles,  // {24, 4096 + i, 104 note | 105 spectrum curve}
    MicList,       // {88, 4096 + m, 91 switch | 92..94 position | 95 levels | 96 delays}
    SubField,      // 91 to 96, 104, 105: meaningful only after their parent
};

enum ParamFlag : unsigned {
    kParamFlagUserParam = 1u << 0,      // one of the 35 host-automatable parameters
    kParamFlagLive = 1u << 1,           // held in the level-2 pedal values
    kParamFlagRandomRange = 1u << 2,    // the bare key owns an `AutoRandomizeRange`
    kParamFlagPerNoteCurve = 1u << 3,   // a per-note curve over MIDI keys
};

struct ParamTableEntry {
    int id = 0;
    std::string longName;     // long path name, also the default display name
    std::string shortName;    // short path name
    std::string displayName;  // default wording shown to the user
    // Family (theme) specific display names, such as "clavinet".
    std::vector<std::pair<std::string, std::string>> familyNames;
    ParamShape shape = ParamShape::None;
    ParamKind kind = kParamKindInvalid;  // of the bare key
    ParamDescriptor descriptor;          // scalars, vector elements, sub-fields
    ParamDescriptor keyDescriptor;       // curves: the point keys
    ParamDescriptor valueDescriptor;     // curves: the point values
    unsigned flags = 0;
    int engineEventType = -1;            // direct controls: the `EngineEventType`

    bool hasFlag(unsigned flag) const { return (flags & flag) != 0; }
    // The family's wording when the table has one, else the display name.
    const std::string& familyDisplayName(std::string_view family) const;
};

class ParamTable {
public:
    static constexpr int kEntryCount = 106;
    static constexpr int kLastTopLevelId = 103;

    // Takes a reference to the table, building it on the first one.
    static const ParamTable* acquire();
    // Drops a reference; the last one deletes the table. A release without
    // an acquire is a broken invariant.
    static void release();
    // The table while anyone holds it, else null.
    static const ParamTable* get();
    // Number of holders (for checks).
    static int holderCount();

    // The entry of an id, null outside 0..105.
    const ParamTableEntry* entry(unsigned id) const;
    // The top-level entry (ids 1 to 103) with this long or short name.
    const ParamTableEntry* findTopLevel(std::string_view name) const;

    ParamTable(const ParamTable&) = delete;
    ParamTable& operator=(const ParamTable&) = delete;
    ~ParamTable();

private:
    ParamTable();

    std::vector<std::unique_ptr<Param01Interpolator>> interpolators_;
    std::array<ParamTableEntry, kEntryCount> entries_;
};

// Holds the table for its lifetime.
class ParamTableHolder {
public:
    ParamTableHolder() : table_(ParamTable::acquire()) {}
    ~ParamTableHolder() { ParamTable::release(); }
    ParamTableHolder(const ParamTableHolder&) = delete;
    ParamTableHolder& operator=(const ParamTableHolder&) = delete;
    const ParamTable& operator*() const { return *table_; }
    const ParamTable* operator->() const { return table_; }

private:
    const ParamTable* table_;
};

}  // namespace qndl
