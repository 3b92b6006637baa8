// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/key_tool/montgomery_modexp.h"

#include "bas/notices.h"

#include <cstdint>
#include <vector>

namespace qndl {

namespace {

using Words = std::vector<uint32_t>;

// a * b / 2^(32k) mod n for a, b < n (k words each); out may not alias.
void montgomeryProduct(const Words& a, const Words& b, const Words& n, uint32_t nPrime, Words& t, Words& out) {
    // Each round adds a * b[i] to t, then a multiple of n that clears the lowest word, and shifts
    // t down one word; k rounds give the division by 2^(32k). t needs k + 2 words for the carries.
    const size_t k = n.size();
    std::fill(t.begin(), t.end(), 0u);
    for (size_t i = 0; i < k; ++i) {
        uint64_t carry = 0;
        for (size_t j = 0; j < k; ++j) {
            // Cannot overflow: (2^32 - 1)^2 + 2 * (2^32 - 1) is exactly 2^64 - 1.
            const uint64_t sum = uint64_t{t[j]} + uint64_t{a[j]} * b[i] + carry;
            t[j] = static_cast<uint32_t>(sum);
            carry = sum >> 32;
        }
        uint64_t sum = uint64_t{t[k]} + carry;
        t[k] = static_cast<uint32_t>(sum);
        t[k + 1] = static_cast<uint32_t>(sum >> 32);
        // nPrime is -1/n[0] mod 2^32, so t[0] + m * n[0] has a zero low word and only its carry is
        // kept.
        const uint32_t m = t[0] * nPrime;
        carry = (uint64_t{t[0]} + uint64_t{m} * n[0]) >> 32;
        for (size_t j = 1; j < k; ++j) {
            sum = uint64_t{t[j]} + uint64_t{m} * n[j] + carry;
            t[j - 1] = static_cast<uint32_t>(sum);
            carry = sum >> 32;
        }
        sum = uint64_t{t[k]} + carry;
        t[k - 1] = static_cast<uint32_t>(sum);
        t[k] = t[k + 1] + static_cast<uint32_t>(sum >> 32);
    }
    // t < 2n: subtract n once when t >= n.
    bool subtract = t[k] != 0;
    if (!subtract) {
        // Stays true when all words match, so t == n becomes 0.
        subtract = true;
        for (size_t j = k; j-- > 0;) {
            if (t[j] != n[j]) {
                subtract = t[j] > n[j];
                break;
            }
        }
    }
    int64_t borrow = 0;
    for (size_t j = 0; j < k; ++j) {
        int64_t d = int64_t{t[j]} - (subtract ? int64_t{n[j]} : 0) - borrow;
        borrow = d < 0 ? 1 : 0;
        out[j] = static_cast<uint32_t>(d);
    }
}

Words wordsOf(const vlong& v, size_t k) {
    Words w(k);
    v.toWords(w.data(), k);
    return w;
}

}  // namespace

vlong montgomeryModexp(const vlong& base, const vlong& exponent, const vlong& modulus) {
    QNDL_ASSERT(modulus.bit(0) && modulus > vlong(1));
    const size_t k = modulus.wordCount();
    const Words n = wordsOf(modulus, k);
    // -n^-1 mod 2^32 by Newton's iteration.
    uint32_t inverse = 1;
    // Starts right to one bit because n is odd, and each pass doubles that: 1, 2, 4, 8, 16, 32.
    // For n[0] = 3 it runs 1, -1, -5, -85, and -85 * 3 = -255 is 1 mod 256.
    for (int i = 0; i < 5; ++i) inverse *= 2 - n[0] * inverse;
    const uint32_t nPrime = 0u - inverse;
    // R = 2^(32k); the Montgomery forms of the base and of 1.
    Words rWords(k + 1, 0);
    rWords[k] = 1;
    vlong r;
    r.fromWords(rWords.data(), k + 1);
    // The base is reduced first; the product needs both factors below n.
    Words x = wordsOf((base % modulus) * r % modulus, k);
    // The form of 1, so a zero exponent yields 1.
    Words acc = wordsOf(r % modulus, k);
    Words t(k + 2), tmp(k);
    const unsigned bits = exponent.bitLength();
    // From the top bit down: exponent 5 (101) takes acc through x, x^2, x^4, x^5.
    for (unsigned i = bits; i-- > 0;) {
        montgomeryProduct(acc, acc, n, nPrime, t, tmp);
        acc.swap(tmp);
        if (exponent.bit(i)) {
            montgomeryProduct(acc, x, n, nPrime, t, tmp);
            acc.swap(tmp);
        }
    }
    Words one(k, 0);
    one[0] = 1;
    // Multiplying by plain 1 divides out the remaining R.
    montgomeryProduct(acc, one, n, nPrime, t, tmp);
    vlong result;
    result.fromWords(tmp.data(), k);
    return result;
}

}  // namespace qndl
