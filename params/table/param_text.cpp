// SPDX-License-Identifier: GPL-3.0-or-later
// Value texts of parameter keys: the special words of some parameters, and
// numbers with the descriptor's decimals, independent of the C locale.
#include "params/table/param_text.h"

#include "params/table/param_interpolators.h"
#include "params/table/param_key.h"
#include "params/table/param_ref.h"
#include "params/records/temperaments.h"

#include <charconv>
#include <cmath>
#include <strings.h>

namespace qndl {

namespace {

// Turns parameter values into display text and typed text back into values. Both directions decode
// the key, let roleOf pick a TextRole and try that role's special words first; what no word covers
// goes on to the plain number path, numberText one way and readValue the other. The helpers keep
// no state and work on the caller's characters through string views. A word or scale changed in
// one direction has to change in the other, or a shown text no longer reads back.
const char* const kTremoloSyncTexts[kTremoloSyncTextCount] = {
    "Off", "16d", "16", "16t", "8d", "8", "8t", "4d", "4", "4t", "2d", "2", "2t",
    "1d", "1", "1t", "1/2d", "1/2", "1/2t", "1/4d", "1/4", "1/4t", "1/8d", "1/8", "1/8t",
};

const char* const kOutputModeNames[] = {"Stereo", "Mono", "Sound Recording", "Binaural"};

constexpr int kTemperamentId = 9;
constexpr int kStrikePointId = 27;
constexpr int kTremoloSyncId = 76;
constexpr int kWahThresholdId = 80;
constexpr int kOutputModeId = 87;
// At or below this level the text is "Off", and typing "off" gives exactly this value back.
constexpr float kMicLevelOffDb = -60.0f;
// Velocity points are stored as fractions and shown times 127: 0.5 is 63.5 and shows as "64",
// while a typed 64 is stored as 64/127, about 0.504.
constexpr double kVelocityCurveScale = 127.0;
// Magnitudes below this round to a long long exactly (and NaN compares false).
constexpr double kLargestRoundedText = 1e15;

// The special-text roles of a key.
enum class TextRole { Number, Switch, MicLevel, TremoloSync, Temperament, OutputMode, WahThreshold,
                      StrikePoint, VelocityPoint };

// An invalid key leaves before its entry is read. For scalar keys the switch kind is tested ahead
// of the ids, so a switch gets On and Off whatever its number.
TextRole roleOf(const ParamKeyInfo& info) {
    if (!info.valid()) return TextRole::Number;
    const int id = info.entry->id;
    if (info.form == ParamKeyForm::Scalar) {
        if (info.kind == kParamKindSwitch) return TextRole::Switch;
        switch (id) {
            case kTremoloSyncId: return TextRole::TremoloSync;
            case kTemperamentId: return TextRole::Temperament;
            case kOutputModeId: return TextRole::OutputMode;
            case kWahThresholdId: return TextRole::WahThreshold;
            case kStrikePointId: return TextRole::StrikePoint;
            default: return TextRole::Number;
        }
    }
    if (info.form == ParamKeyForm::VectorElement && info.vector == 95) return TextRole::MicLevel;
    // Both halves of a curve point take this role, so either coordinate is scaled by 127; the same
    // ids inside a profile stay plain numbers.
    if ((info.form == ParamKeyForm::CurvePointKey || info.form == ParamKeyForm::CurvePointValue) &&
        !info.inProfile() && id >= 101 && id <= 103) {
        return TextRole::VelocityPoint;
    }
    return TextRole::Number;
}

// Uses std::to_chars because the printf family would write the decimal mark of the current C
// locale. Negative decimals count as none.
std::string fixed(double value, int decimals, bool showSign) {
    // Room for the largest finite double in fixed notation with decimals.
    char buffer[400];
    // The largest double has 309 digits before the point, so with sign and point 89 decimals still
    // fit; if the text does not fit, the result is empty.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                         decimals < 0 ? 0 : decimals);
    if (ec != std::errc()) return std::string();
    std::string text(buffer, end);
    // The sign is judged on the finished text, not on the value, so a small positive number that
    // rounds to zero still reads "+0.0".
    if (showSign && text[0] != '-') text.insert(text.begin(), '+');
    return text;
}

// Infinity and NaN give an empty text. Zero is a bare "0" without decimals or sign; 2.5 with one
// decimal reads "+2.5" when the parameter's minimum is negative and "2.5" otherwise. Without a
// descriptor there are two decimals, no plus sign and no unit.
std::string numberText(double value, const ParamDescriptor* d, bool withUnit) {
    if (!std::isfinite(value)) return std::string();
    const int decimals = d ? d->decimals : 2;
    const bool signedScale = d && d->first->minimum() < 0.0;
    std::string text = value == 0.0 ? std::string("0") : fixed(value, decimals, signedScale);
    if (withUnit && d) {
        const std::string suffix = paramUnitSuffix(d->unit);
        if (!suffix.empty()) text += " " + suffix;
    }
    return text;
}

// Rounds to an index without an undefined conversion: NaN and negatives fail the first test and
// give 0, and huge values are capped before lround. 2.5 gives 3.
int nearestIndex(double value) {
    if (!(value > 0.0)) return 0;
    if (value > 1e6) return 1000000;
    return static_cast<int>(std::lround(value));
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The lengths must match first: the view need not end in a null, and comparing only the word's
// length would let "16d" pass as "16". Case is ignored.
bool sameWord(std::string_view text, const char* word) {
    const size_t n = std::char_traits<char>::length(word);
    return text.size() == n && strncasecmp(text.data(), word, n) == 0;
}

// Index of the word in a list, -1 when absent.
template <size_t N>
int findWord(std::string_view text, const char* const (&words)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (sameWord(text, words[i])) return static_cast<int>(i);
    }
    return -1;
}

// A finite number at the start of s ("C" locale, optional sign); the rest
// of s after it in *rest.
bool readNumber(std::string_view s, double* out, std::string_view* rest) {
    // The sign is taken off here because from_chars accepts a minus but no plus.
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // A second sign is refused; from_chars would otherwise take the minus itself and read "--5" as
    // 5.
    if (s.empty() || s.front() == '+' || s.front() == '-') return false;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars also reads "inf" and "nan" as numbers, so the finite test is what refuses them.
    if (ec != std::errc() || !std::isfinite(value)) return false;
    *out = negative ? -value : value;
    *rest = s.substr(static_cast<size_t>(end - s.data()));
    return true;
}

// "a", "a/b", each optionally followed by blanks and the unit text.
bool readValue(std::string_view text, const ParamDescriptor* d, double* out) {
    double value = 0.0;
    std::string_view rest;
    if (!readNumber(text, &value, &rest)) return false;
    // The slash must follow the first number directly: "1/8" gives 0.125, but in "1 / 8" the
    // remainder is taken for a unit.
    if (!rest.empty() && rest.front() == '/') {
        double divisor = 0.0;
        if (!readNumber(rest.substr(1), &divisor, &rest) || divisor == 0.0) return false;
        value /= divisor;
    }
    rest = trim(rest);
    if (!rest.empty()) {
        const std::string suffix = d ? paramUnitSuffix(d->unit) : std::string();
        // The unit must match exactly, including case, and a parameter without a unit accepts
        // nothing after its number.
        if (suffix.empty() || rest != suffix) return false;
    }
    *out = value;
    return true;
}

// Stores the value and returns true, so a matched word can leave textToValue in one statement.
bool give(double* out, double value) {
    *out = value;
    return true;
}

}  // namespace

const char* tremoloSyncText(int index) {
    return index >= 0 && index < kTremoloSyncTextCount ? kTremoloSyncTexts[index] : kTremoloSyncTexts[0];
}

const char* outputModeName(int mode) { return mode >= 1 && mode <= 4 ? kOutputModeNames[mode - 1] : ""; }

// Each case either returns its special text or breaks out to the number text; withUnit matters
// only there.
std::string ParamRef::valueToText(double value, bool withUnit) const {
    const ParamKeyInfo info = decodeParamKey(*this);
    const ParamDescriptor* d = info.descriptor;
    switch (roleOf(info)) {
        case TextRole::Switch: return value >= 0.5 ? "On" : "Off";
        case TextRole::MicLevel:
            if (value <= kMicLevelOffDb) return "Off";
            break;
        case TextRole::TremoloSync: return tremoloSyncText(nearestIndex(value));
        case TextRole::Temperament: {
            const int t = nearestIndex(value);
            // Only a whole number that names an existing temperament gets the name; 3.2 rounds to
            // 3 but is shown as a number.
            if (temperamentExists(t) && t == value) return temperamentName(t);
            break;
        }
        case TextRole::OutputMode: {
            // Checked before the conversion: a value outside int (or not
            // finite) would make it undefined.
            const bool isMode = value >= 1.0 && value <= 4.0 && value == std::floor(value);
            const char* name = isMode ? outputModeName(static_cast<int>(value)) : "";
            if (*name) return name;
            break;
        }
        case TextRole::WahThreshold:
            if (value == 0.0) return "Off";
            break;
        case TextRole::StrikePoint:
            // 0.125 shows as "1/8.0", which readValue turns back into 0.125 as a quotient. The
            // finite test catches values so small that their reciprocal overflows.
            if (value > 0.0 && std::isfinite(1.0 / value)) return "1/" + fixed(1.0 / value, 1, false);
            break;
        case TextRole::VelocityPoint: {
            // Whole numbers only within the range llround can give.
            const double scaled = value * kVelocityCurveScale;
            if (std::fabs(scaled) < kLargestRoundedText) return std::to_string(std::llround(scaled));
            break;
        }
        case TextRole::Number: break;
    }
    return numberText(value, d, withUnit);
}

// Writes *out only when it returns true, so a refused text leaves the caller's value alone. The
// result is not limited to the parameter's range here.
bool ParamRef::textToValue(std::string_view text, double* out) const {
    const ParamKeyInfo info = decodeParamKey(*this);
    text = trim(text);
    if (text.empty()) return false;
    const TextRole role = roleOf(info);
    switch (role) {
        case TextRole::Switch:
            if (sameWord(text, "on")) return give(out, 1.0);
            if (sameWord(text, "off")) return give(out, 0.0);
            break;
        case TextRole::MicLevel:
        case TextRole::WahThreshold:
            if (sameWord(text, "off")) return give(out, role == TextRole::MicLevel ? kMicLevelOffDb : 0.0);
            break;
        case TextRole::TremoloSync: {
            // The words go before the numbers because many look like numbers: "8" means index 5
            // and "1/2" index 17, not 8 and 0.5. A number outside the list, such as "3", is read
            // as the index itself.
            const int index = findWord(text, kTremoloSyncTexts);
            if (index >= 0) return give(out, index);
            break;
        }
        case TextRole::Temperament:
            for (int t = 0; t < kTemperamentCount; ++t) {
                if (sameWord(text, temperamentName(t))) return give(out, t);
            }
            break;
        case TextRole::OutputMode: {
            const int index = findWord(text, kOutputModeNames);
            // The list counts from 0 and the modes from 1: "Mono" is found at 1 and gives 2.
            if (index >= 0) return give(out, index + 1);
            break;
        }
        default: break;
    }
    double value = 0.0;
    if (!readValue(text, info.descriptor, &value)) return false;
    if (role == TextRole::VelocityPoint) value /= kVelocityCurveScale;
    // A quotient of two finite numbers can still overflow ("1e300/1e-300").
    if (!std::isfinite(value)) return false;
    *out = value;
    return true;
}

}  // namespace qndl
