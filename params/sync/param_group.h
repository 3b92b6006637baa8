// SPDX-License-Identifier: GPL-3.0-or-later
// `ParamGroupMask`: parameter groups, the unit of change notification,
// freezing, group-wise copy and merge.
//
// A mask holds one flag per leaf group (codes 0 to 85), one bit each in two
// 64-bit words, so that whole-mask operations are a few word operations
// (parameter sync runs them at every tick). Composite codes 87
// to 107 stand for fixed sets of leaves; code 86 is a broken invariant and
// codes from 108 up stand for nothing. The meaning of every leaf is written
// down in params/DESIGN-groups.md; the constants below name the leaves and
// composites that code refers to by meaning.
#pragma once

#include "bas/notices.h"

#include <array>
#include <cstdint>

namespace qndl {

class Aup;
struct EngineSettings;
struct PresetInfo;
struct UserValues;

namespace group {
// Leaves outside the user values.
inline constexpr int kInstrumentIdentity = 0;
inline constexpr int kFirstEngineSetting = 71;
inline constexpr int kHostOutputChannels = 72;
inline constexpr int kLastEngineSetting = 78;
inline constexpr int kPedals = 79;
inline constexpr int kPresetInfo = 80;
inline constexpr int kMappingSet = 81;
inline constexpr int kUserParamList = 82;
inline constexpr int kStatusFigures = 83;  // the engine status's fast-changing figures
inline constexpr int kStatusKeyData = 84;  // the rest of the engine status
inline constexpr int kReserved = 85;       // holds nothing
inline constexpr int kLastUserValue = 70;
inline constexpr int kLeafCount = 86;
// Composite codes.
inline constexpr int kStrikePoint = 88;
inline constexpr int kAllUserValues = 100;
inline constexpr int kAllEngineSettings = 101;
inline constexpr int kSound = 102;
inline constexpr int kLiveControls = 103;
inline constexpr int kPresetOwn = 104;
inline constexpr int kAllButStatusFigures = 105;
inline constexpr int kAllButLive = 106;
inline constexpr int kAll = 107;
inline constexpr int kFirstComposite = 87;
inline constexpr int kFirstUnused = 108;
}  // namespace group

class ParamGroupMask {
public:
    ParamGroupMask();  // every flag clear

    void clear();
    // Sets or clears every leaf of a code. 86 is fatal, 108 and above do nothing.
    void setGroup(int code, bool on = true);
    // True when any leaf of the code is set.
    bool testGroup(int code) const;
    // Inverts every leaf of the code.
    void toggleGroup(int code);

    void uniteWith(const ParamGroupMask& other);
    void intersectWith(const ParamGroupMask& other);
    bool equals(const ParamGroupMask& other) const;
    bool operator==(const ParamGroupMask& other) const { return equals(other); }

    // Direct read of one leaf (0 to 85); inline, as the group-wise
    // comparisons and copies read it once per field.
    bool leaf(int g) const {
        QNDL_ASSERT(g >= 0 && g < group::kLeafCount);
        const auto u = static_cast<unsigned>(g);
        return ((words_[u / 64] >> (u % 64)) & 1u) != 0;
    }
    // True when no flag is set.
    bool isEmpty() const;

    // Group-wise comparison and copy of the user values (groups 0 to 70) and
    // of the preset information (group 80). This mask is the selection.
    // compareUserValues sets each selected group that differs in `differences`
    // and returns true when all selected groups are equal.
    bool compareUserValues(const UserValues& a, const UserValues& b,
                           ParamGroupMask& differences) const;
    bool comparePresetInfo(const PresetInfo& a, const PresetInfo& b,
                           ParamGroupMask& differences) const;
    void copyUserValues(const UserValues& from, UserValues& to) const;
    void copyPresetInfo(const PresetInfo& from, PresetInfo& to) const;
    // The same into an Aup whose level 0 the caller holds.
    void copyUserValues(const UserValues& from, Aup& to) const;
    void copyPresetInfo(const PresetInfo& from, Aup& to) const;
    // The engine settings, one field per group 71 to 78.
    bool compareEngineSettings(const EngineSettings& a, const EngineSettings& b,
                               ParamGroupMask& differences) const;
    void copyEngineSettings(const EngineSettings& from, EngineSettings& to) const;

private:
    // Bit g % 64 of word g / 64 is leaf g; the bits past leaf 85 stay clear.
    std::array<std::uint64_t, 2> words_;
    static_assert(group::kLeafCount <= 128);
};

}  // namespace qndl
