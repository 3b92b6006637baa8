// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard texts of the curve views, as pure functions: a curve is
// written as its display name, " = [", the keys, "; ", the values and "]"
// ("Equalizer = [50, 500; +4.0, 0]"), each number in its parameter's own
// text without unit. Reading takes the lists between the first "[", the
// first ";" and the last "]" (whatever precedes "[" is ignored, so a curve
// copied from one view pastes into another) and clamps every key and value
// to its axis.
// Threads: message (pure functions; the parameter table must exist)
// Failure: a text that cannot be read gives false and leaves the output
// alone.
//     std::string text = curveClipboardText("Velocity", keyRef, valueRef, curve);
//     InterpolatedData pasted;
//     if (readCurveClipboardText(text, keyRef, valueRef, shown, &pasted)) store(pasted);
#pragma once

#include <string>
#include <string_view>

namespace qndl {

class ParamRef;
struct InterpolatedData;

// The most points a pasted text may hold.
inline constexpr int kMaxPastedCurvePoints = 999;

std::string curveClipboardText(const std::string& name, const ParamRef& keyRef, const ParamRef& valueRef,
                               const InterpolatedData& curve);

// False for a text without "[" before the last "]", with ";" after that
// "]", with a number its parameter does not read, with lists of different
// lengths, with no point or with more than kMaxPastedCurvePoints. On
// success the curve holds the points in ascending key order, ids from 1,
// no log flag. A text holding exactly the points of current gives current
// itself, so a copy pasted back is lossless also where its points lie
// beyond the axes (the clavinet equaliser presets do).
bool readCurveClipboardText(std::string_view text, const ParamRef& keyRef, const ParamRef& valueRef,
                            const InterpolatedData& current, InterpolatedData* out);

}  // namespace qndl
