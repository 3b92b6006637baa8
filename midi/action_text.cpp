// SPDX-License-Identifier: GPL-3.0-or-later
// The one-line text form of a mapping action, as mapping files and the
// set digest hold it: "{Undo|0}", "{SetParameter|3|SustP|0:1}".
#include "midi/mapping_action_data.h"

#include "bas/notices.h"
#include "bas/regex.h"
#include "bas/string_utils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace qndl {

namespace {

constexpr int kFlagsDigits = 16;
constexpr int kRangeDigits = 6;

bool isAcceptedParameter(const ParamRef& ref) {
    if (!ref.isUserParam()) return false;
    int kind = ref.getKind();
    return kind == 1 || kind == 2 || kind == 3;
}

// Compiled once; matching is read-only.
const Regex& rangePattern() {
    static const struct Compiled {
        Regex regex;
        Compiled() { QNDL_ASSERT(regex.compile("(.*):(.*)", 0)); }
    } compiled;
    return compiled.regex;
}

// "min:max", split at the last ":"; both sides must convert whole, and a
// range end that is not a finite number is refused (it could not be
// ordered).
bool parseRange(const std::string& text, float& min, float& max) {
    const Regex& range = rangePattern();
    float low = 0.0f;
    float high = 0.0f;
    if (!range.match(text, RegexArg(&low), RegexArg(&high))) return false;
    if (!std::isfinite(low) || !std::isfinite(high)) return false;
    min = low;
    max = high;
    return true;
}

// atoi's reading (leading blanks, a sign, digits up to the first other
// byte, 0 without digits), saturated to the int32 range instead of leaving
// an out-of-range text undefined.
int32_t parseFlags(const std::string& text) {
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    value = std::clamp<long long>(value, INT32_MIN, INT32_MAX);
    return static_cast<int32_t>(value);
}

}  // namespace

std::string escapeActionField(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '%')
            escaped += "%%";
        else if (c == '|')
            escaped += "%:";
        else
            escaped += c;
    }
    return escaped;
}

bool readActionField(std::string& rest, std::string& field) {
    size_t bar = rest.find('|');
    std::string raw = rest.substr(0, bar);
    rest = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
    field.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%' || i + 1 == raw.size()) {
            field += raw[i];
            continue;
        }
        char next = raw[++i];
        if (next == '%')
            field += '%';
        else if (next == ':')
            field += '|';
        // any other escape reads as nothing
    }
    return true;
}

std::string MidiMappingActionData::toString() const {
    std::string text = "{" + name;
    text += "|" + doubleToString(static_cast<double>(flags), kFlagsDigits);
    if (flags & kUsesParam) text += "|" + escapeActionField(param.getPathName(0));
    if (flags & kUsesRange)
        text += "|" + doubleToString(min, kRangeDigits) + ":" + doubleToString(max, kRangeDigits);
    if (flags & kUsesString1) text += "|" + escapeActionField(s1);
    if (flags & kUsesString2) text += "|" + escapeActionField(s2);
    return text + "}";
}

MidiMappingActionData MidiMappingActionData::fromString(const std::string& text) {
    MidiMappingActionData parsed;
    if (text.size() > kMaxActionTextLength) return parsed;
    std::string rest;
    bool good = text.size() >= 2 && text.front() == '{' && text.back() == '}';
    if (good) rest = text.substr(1, text.size() - 2);

    readActionField(rest, parsed.name);
    if (parsed.name.empty()) good = false;
    std::string field;
    readActionField(rest, field);
    parsed.flags = parseFlags(field);
    if (!good) return MidiMappingActionData();

    if (parsed.flags & kUsesParam) {
        readActionField(rest, field);
        if (!ParamRef::parsePath(parsed.param, field) || !isAcceptedParameter(parsed.param))
            return MidiMappingActionData();
    }
    if (parsed.flags & kUsesRange) {
        readActionField(rest, field);
        if (!parseRange(field, parsed.min, parsed.max)) return MidiMappingActionData();
    }
    if (parsed.flags & kUsesString1) readActionField(rest, parsed.s1);
    if (parsed.flags & kUsesString2) readActionField(rest, parsed.s2);
    if (!rest.empty()) return MidiMappingActionData();
    return parsed;
}

}  // namespace qndl
