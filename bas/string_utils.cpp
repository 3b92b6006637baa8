// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/string_utils.h"

#include "bas/notices.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>
#include <vector>

namespace qndl {
namespace {

// Offers printf-style formatting in two forms, plus number conversion and text distance. A
// Formatter always stands at the next open conversion: the constructor advances to the first, each
// % operator prints its value there and advances again, and str() returns what has been gathered.
constexpr const char* kAssertSource = "bas/string_utils";

}  // namespace

std::string vformatText(const char* format, va_list args) {
    va_list copy;
    // The measuring call uses up its argument list, so it works on a copy and leaves args for the
    // second call.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        text.resize(static_cast<size_t>(n));
        // The extra byte is the terminator, which lands on the string's own closing zero.
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    return text;
}

namespace {

std::string printfText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformatText(format, args);
    va_end(args);
    return text;
}

// strchr() also finds the terminator of the set, so a zero byte has to be excluded first.
bool isOneOf(char c, const char* set) { return c != 0 && std::strchr(set, c) != nullptr; }

// Conversion letters each argument type may take as written.
constexpr const char* kTextLetters = "s";
constexpr const char* kIntLetters = "diouxXc";
constexpr const char* kUnsignedLetters = "ouxXc";
constexpr const char* kDoubleLetters = "eEfFgGaA";

}  // namespace

Formatter::Formatter(const char* format) : format_(format ? format : "") { advance(); }

Formatter::Formatter(const std::string& format) : format_(format) { advance(); }

// Copies literal text up to the next conversion and parses it into
// pending_; a '%' that does not start a complete conversion stays literal.
void Formatter::advance() {
    const size_t end = format_.size();
    while (position_ < end) {
        const char c = format_[position_];
        if (c != '%') {
            result_ += c;
            ++position_;
            continue;
        }
        if (position_ + 1 < end && format_[position_ + 1] == '%') {
            result_ += '%';
            position_ += 2;
            continue;
        }
        size_t i = position_ + 1;
        std::string flags;
        while (i < end && isOneOf(format_[i], "-+ #0'")) flags += format_[i++];
        while (i < end && (std::isdigit(static_cast<unsigned char>(format_[i])) || format_[i] == '.'))
            flags += format_[i++];
        while (i < end && isOneOf(format_[i], "*hlLqjzt")) ++i;
        // The format ended inside a conversion, so everything from its '%' is copied as text and
        // nothing becomes pending.
        if (i >= end) {
            result_.append(format_, position_, std::string::npos);
            position_ = end;
            return;
        }
        pending_.flags = flags;
        pending_.conversion = format_[i];
        position_ = i + 1;
        return;
    }
}

template <typename T>
Formatter& Formatter::fill(char natural, const char* family, T value) {
    // Values beyond the last conversion are ignored.
    if (pending_.conversion == 0) return *this;
    // A letter that does not suit the value's type is replaced, so that printf never reads the
    // argument as another type: "%s" given the int 7 is printed with 'd' as "7".
    const char letter = isOneOf(pending_.conversion, family) ? pending_.conversion : natural;
    const std::string conversion = "%" + pending_.flags + letter;
    result_ += printfText(conversion.c_str(), value);
    // Must be cleared before advance(), which sets it only when it finds another conversion;
    // otherwise the old one would accept a further value.
    pending_ = Conversion();
    advance();
    return *this;
}

Formatter& Formatter::operator%(const char* value) {
    return fill('s', kTextLetters, value ? value : "(null)");
}

Formatter& Formatter::operator%(const std::string& value) { return fill('s', kTextLetters, value.c_str()); }

Formatter& Formatter::operator%(int value) { return fill('d', kIntLetters, value); }

Formatter& Formatter::operator%(unsigned value) { return fill('u', kUnsignedLetters, value); }

Formatter& Formatter::operator%(double value) { return fill('g', kDoubleLetters, value); }

std::string Formatter::str() const {
    if (pending_.conversion != 0) {
        // Literal text is always consumed up to the next conversion, so a
        // second step cannot finish either: both notices follow each other.
        std::fputs("unterminated!!!\n", stderr);
        std::fputs("unterminated2!!!\n", stderr);
    }
    return result_;
}

std::string formatString(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int nb = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // The text must fit in 1023 bytes plus the terminator.
    QNDL_SPEC_ASSERT(kAssertSource, 125, nb >= 0 && nb < 1024);
    return std::string(buffer, static_cast<size_t>(nb));
}

std::string doubleToString(double value, int precision) {
    std::ostringstream stream;
    // The classic locale keeps the decimal point and adds no digit grouping.
    stream.imbue(std::locale::classic());
    // Counts significant digits, not decimals: 3.14159 with precision 3 gives "3.14".
    stream.precision(precision);
    stream << value;
    return stream.str();
}

// Counts the fewest insertions, deletions and replacements of single bytes that turn one text into
// the other. For "ab" and "b" the row starts as 0 1, becomes 1 1 after 'a' and 2 1 after 'b', so
// the result is 1.
int editDistance(const std::string& a, const std::string& b) {
    // One row of the distance table at a time, over the shorter text.
    const std::string& longer = a.size() >= b.size() ? a : b;
    const std::string& shorter = a.size() >= b.size() ? b : a;
    std::vector<int> row(shorter.size() + 1);
    for (size_t j = 0; j < row.size(); ++j) row[j] = static_cast<int>(j);
    for (size_t i = 1; i <= longer.size(); ++i) {
        // Holds the previous row's value one column to the left, which row[j - 1] no longer has
        // once it has been overwritten.
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (size_t j = 1; j <= shorter.size(); ++j) {
            const int above = row[j];
            const int substitution = diagonal + (longer[i - 1] == shorter[j - 1] ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
            diagonal = above;
        }
    }
    return row[shorter.size()];
}

}  // namespace qndl
