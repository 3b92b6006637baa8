// SPDX-License-Identifier: GPL-3.0-or-later
// `vlong` (lower case, the name the rest of the program uses): unsigned big
// integers for the RSA arithmetic that verifies signed data files.
//
// A vlong shares its words with its copies (reference counted, copied on
// write); the last owner wipes the words before it frees them. Words are
// 32 bits, least significant first, with no leading zero words (zero has
// none).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qndl {

class vlong {
public:
    vlong(unsigned value = 0);
    vlong(const vlong& other);
    vlong& operator=(const vlong& other);
    ~vlong();

    // The value of count words, least significant first.
    void fromWords(const uint32_t* words, size_t count);
    // Writes count words, least significant first; 0 above the value.
    void toWords(uint32_t* words, size_t count) const;
    // Number of significant bits; 0 for zero.
    unsigned bitLength() const;
    size_t wordCount() const;
    bool isZero() const { return wordCount() == 0; }
    bool bit(unsigned index) const;

    friend bool operator==(const vlong& a, const vlong& b) { return compare(a, b) == 0; }
    friend bool operator!=(const vlong& a, const vlong& b) { return compare(a, b) != 0; }
    friend bool operator<(const vlong& a, const vlong& b) { return compare(a, b) < 0; }
    friend bool operator>(const vlong& a, const vlong& b) { return compare(a, b) > 0; }
    friend bool operator<=(const vlong& a, const vlong& b) { return compare(a, b) <= 0; }
    friend bool operator>=(const vlong& a, const vlong& b) { return compare(a, b) >= 0; }

    friend vlong operator+(const vlong& a, const vlong& b);
    // a - b for a >= b; a smaller a is a broken invariant.
    friend vlong operator-(const vlong& a, const vlong& b);
    friend vlong operator*(const vlong& a, const vlong& b);
    // Division by zero is a broken invariant.
    friend vlong operator/(const vlong& a, const vlong& b);
    friend vlong operator%(const vlong& a, const vlong& b);

    static int compare(const vlong& a, const vlong& b);
    static void divide(const vlong& a, const vlong& b, vlong& quotient, vlong& remainder);

private:
    struct Words;
    const uint32_t* words() const;
    uint32_t* mutableWords(size_t count);  // unshared, resized, zero-filled growth
    void trim();
    void release();

    Words* words_;
};

// base^exponent mod modulus (modulus not zero).
vlong modexp(const vlong& base, const vlong& exponent, const vlong& modulus);

}  // namespace qndl
