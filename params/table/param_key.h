// SPDX-License-Identifier: GPL-3.0-or-later
// The grammar of parameter keys: what a `ParamRef` addresses.
//
//   {id}                                  a scalar, a curve, a vector, a list
//   {curve, 4096 + p}                     point p of a curve (point ids from 1)
//   {curve, 4096 + p, 92 | 93}            its key | its value
//   {23, 4096 + n}                        element n of the Spectrum Profile
//   {97, 92 | 93 | 94}                    x | y | z of the head position
//   {88, 4096 + m}                        microphone m
//   {88, 4096 + m, 91}                    its switch
//   {88, 4096 + m, 92 | 93 | 94}          its position x | y | z
//   {88, 4096 + m, 95 | 96}               its levels | delays (one per output)
//   {88, 4096 + m, 95 | 96, 4096 + o}     level | delay on output o
//   {24, 4096 + i}                        note profile i
//   {24, 4096 + i, 104}                   its note
//   {24, 4096 + i, 105}                   its spectrum (a curve, points as above)
//
// Any other key addresses nothing.
#pragma once

#include "params/table/param_descriptor.h"
#include "params/table/param_ref.h"
#include "params/table/param_table.h"

#include <cstdint>

namespace qndl {

enum class ParamKeyForm : unsigned char {
    Invalid,
    Scalar,           // {id}
    Curve,            // {id} of a curve, or a profile's spectrum
    CurvePoint,       // a point, without key or value
    CurvePointKey,
    CurvePointValue,
    Vector,           // {23}, {97}, a microphone's levels or delays
    VectorElement,    // one float of such a vector, or of a microphone position
    ProfileList,      // {24}
    Profile,          // {24, 4096 + i}
    ProfileNote,      // {24, 4096 + i, 104}
    MicList,          // {88}
    Mic,              // {88, 4096 + m}
    MicSwitch,        // {88, 4096 + m, 91}
};

struct ParamKeyInfo {
    ParamKeyForm form = ParamKeyForm::Invalid;
    ParamKind kind = kParamKindInvalid;
    const ParamTableEntry* entry = nullptr;        // of the parameter id
    const ParamDescriptor* descriptor = nullptr;   // scalar values only
    // Microphone or note profile index; -1 when the key has none.
    int outer = -1;
    // Curve point id, or element index of a vector; -1 when none.
    int index = -1;
    // Which vector an element belongs to: 23, 97, 95, 96, or 92 for the
    // position of a microphone.
    std::uint16_t vector = 0;
    // Names of the last named component (the id, a field, "Key", "Value"),
    // and the entry they come from (null for "Key" and "Value").
    const char* longName = "";
    const char* shortName = "";
    const ParamTableEntry* nameEntry = nullptr;

    bool valid() const { return form != ParamKeyForm::Invalid; }
    // A curve inside a note profile rather than a top-level curve.
    bool inProfile() const { return outer >= 0 && vector == 0 && entry && entry->id == 24; }
};

// Decodes a key against the parameter table (which must exist).
ParamKeyInfo decodeParamKey(const ParamRef& ref);

// The element number of a 4096 + n component, -1 for other components.
inline int paramElementIndex(std::uint16_t component) {
    return component >= ParamRef::kElementBase ? component - ParamRef::kElementBase : -1;
}

}  // namespace qndl
