// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/effects/curve_clipboard_text.h"

#include "params/records/interpolated_data.h"
#include "params/table/param_interpolators.h"
#include "params/table/param_ref.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qndl {
namespace {

// Converts a curve to one line of text and back, in the form "name = [keys; values]". Writing and
// reading both go through the parameter references, so numbers use each axis's own text form.
// Reading splits at the brackets and semicolon, parses both lists, and assigns the result only
// once everything has passed, so a refused text leaves the caller's curve untouched.
std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

void appendList(std::string& out, const ParamRef& ref, const std::vector<float>& numbers) {
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) out += ", ";
        out += ref.valueToText(numbers[i], false);
    }
}

// The numbers of a comma-separated list; false when a token does not read
// or the list outgrows the limit.
bool readList(std::string_view list, const ParamRef& ref, std::vector<float>* out) {
    std::string_view rest = trimmed(list);
    // An empty list succeeds with no numbers, and a comma at the very end is accepted because
    // nothing remains after it.
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view token = trimmed(rest.substr(0, comma));
        double value = 0.0;
        // The finite test is separate because a token may read as infinity or not-a-number, which
        // clamping could not be relied on to repair.
        if (!ref.textToValue(token, &value) || !std::isfinite(value)) return false;
        out->push_back(static_cast<float>(value));
        if (out->size() > static_cast<size_t>(kMaxPastedCurvePoints)) return false;
        rest = comma == std::string_view::npos ? std::string_view() : trimmed(rest.substr(comma + 1));
    }
    return true;
}

// The value clamped to the axis of ref.
float clamped(float value, const ParamRef& ref) {
    const ParamDescriptor* descriptor = ref.getDescriptor();
    // Without an axis description there is no range to apply, so the value passes unchanged.
    if (descriptor == nullptr || descriptor->first == nullptr) return value;
    return static_cast<float>(
        std::clamp(static_cast<double>(value), descriptor->first->minimum(), descriptor->first->maximum()));
}

}  // namespace

std::string curveClipboardText(const std::string& name, const ParamRef& keyRef, const ParamRef& valueRef,
                               const InterpolatedData& curve) {
    std::string out = name + " = [";
    appendList(out, keyRef, curve.keys);
    out += "; ";
    if (!curve.keys.empty()) appendList(out, valueRef, curve.values);
    out += "]";
    return out;
}

bool readCurveClipboardText(std::string_view text, const ParamRef& keyRef, const ParamRef& valueRef,
                            const InterpolatedData& current, InterpolatedData* out) {
    text = trimmed(text);
    const size_t open = text.find('[');
    const size_t semicolon = text.find(';');
    const size_t close = text.rfind(']');
    if (open == std::string_view::npos || close == std::string_view::npos || open >= close) return false;
    if (semicolon != std::string_view::npos && semicolon >= close) return false;

    std::string_view keyList, valueList;
    // Here the key list stays empty, so the text is refused by the checks on the point count.
    if (semicolon == std::string_view::npos || semicolon < open) {
        const size_t from = semicolon == std::string_view::npos ? 0 : semicolon + 1;
        valueList = text.substr(from, close - from);
    } else {
        // For "x = [1, 2; 3, 4]" the marks are at 4, 9 and 15, which gives the keys "1, 2" and the
        // values " 3, 4"; readList trims the blank.
        keyList = text.substr(open + 1, semicolon - open - 1);
        valueList = text.substr(semicolon + 1, close - semicolon - 1);
    }
    std::vector<float> keys, values;
    if (!readList(keyList, keyRef, &keys) || !readList(valueList, valueRef, &values)) return false;
    // Two empty lists ("[;]") would make a curve without points, which
    // nothing can evaluate: refused like every other unreadable text.
    if (keys.size() != values.size() || keys.empty()) return false;

    InterpolatedData curve;
    // The comparison is exact and made before clamping. One changed number sends every point
    // through the clamp.
    if (keys == current.keys && values == current.values) {
        curve = current;  // the shown curve pasted back, points beyond the axes kept
    } else {
        for (size_t i = 0; i < keys.size(); ++i) curve.insertPoint(clamped(keys[i], keyRef), clamped(values[i], valueRef));
    }
    // Applies to the copied curve too, whatever its flag was.
    curve.logKeys = false;
    *out = std::move(curve);
    return true;
}

}  // namespace qndl
