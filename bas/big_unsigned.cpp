// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/big_unsigned.h"

#include "bas/notices.h"

#include <atomic>
#include <string.h>
#include <vector>

namespace qndl {

struct vlong::Words {
    std::atomic<int> owners{1};
    std::vector<uint32_t> w;
};

namespace {
// Wipes the whole allocation, also words beyond the current size.
void wipe(std::vector<uint32_t>& w) {
    w.resize(w.capacity());
    if (!w.empty()) explicit_bzero(w.data(), w.size() * sizeof(uint32_t));
}
}  // namespace

vlong::vlong(unsigned value) : words_(new Words) {
    if (value != 0) words_->w.push_back(value);
}

vlong::vlong(const vlong& other) : words_(other.words_) { words_->owners.fetch_add(1); }

vlong& vlong::operator=(const vlong& other) {
    if (words_ != other.words_) {
        other.words_->owners.fetch_add(1);
        release();
        words_ = other.words_;
    }
    return *this;
}

vlong::~vlong() { release(); }

void vlong::release() {
    if (words_->owners.fetch_sub(1) == 1) {
        wipe(words_->w);
        delete words_;
    }
    words_ = nullptr;
}

const uint32_t* vlong::words() const { return words_->w.data(); }

size_t vlong::wordCount() const { return words_->w.size(); }

uint32_t* vlong::mutableWords(size_t count) {
    if (words_->owners.load() != 1) {
        Words* own = new Words;
        own->w = words_->w;
        release();
        words_ = own;
    }
    if (count > words_->w.capacity()) {
        // Grow by hand so that the old words are wiped, not just freed.
        std::vector<uint32_t> grown(count, 0);
        std::copy(words_->w.begin(), words_->w.end(), grown.begin());
        wipe(words_->w);
        words_->w.swap(grown);
    } else {
        words_->w.resize(count, 0);
    }
    return words_->w.data();
}

void vlong::trim() {
    while (!words_->w.empty() && words_->w.back() == 0) words_->w.pop_back();
}

void vlong::fromWords(const uint32_t* source, size_t count) {
    uint32_t* w = mutableWords(count);
    for (size_t i = 0; i < count; ++i) w[i] = source[i];
    trim();
}

void vlong::toWords(uint32_t* target, size_t count) const {
    size_t n = wordCount();
    for (size_t i = 0; i < count; ++i) target[i] = i < n ? words()[i] : 0;
}

unsigned vlong::bitLength() const {
    size_t n = wordCount();
    if (n == 0) return 0;
    return static_cast<unsigned>(32 * (n - 1)) + (32 - static_cast<unsigned>(__builtin_clz(words()[n - 1])));
}

bool vlong::bit(unsigned index) const {
    size_t word = index / 32;
    return word < wordCount() && ((words()[word] >> (index % 32)) & 1u) != 0;
}

int vlong::compare(const vlong& a, const vlong& b) {
    size_t na = a.wordCount(), nb = b.wordCount();
    if (na != nb) return na < nb ? -1 : 1;
    for (size_t i = na; i-- > 0;)
        if (a.words()[i] != b.words()[i]) return a.words()[i] < b.words()[i] ? -1 : 1;
    return 0;
}

vlong operator+(const vlong& a, const vlong& b) {
    size_t na = a.wordCount(), nb = b.wordCount();
    size_t n = na > nb ? na : nb;
    vlong sum;
    uint32_t* w = sum.mutableWords(n + 1);
    uint64_t carry = 0;
    for (size_t i = 0; i < n; ++i) {
        uint64_t s = carry + (i < na ? a.words()[i] : 0) + (i < nb ? b.words()[i] : 0);
        w[i] = static_cast<uint32_t>(s);
        carry = s >> 32;
    }
    w[n] = static_cast<uint32_t>(carry);
    sum.trim();
    return sum;
}

vlong operator-(const vlong& a, const vlong& b) {
    QNDL_ASSERT(vlong::compare(a, b) >= 0);
    size_t na = a.wordCount(), nb = b.wordCount();
    vlong difference;
    uint32_t* w = difference.mutableWords(na);
    int64_t borrow = 0;
    for (size_t i = 0; i < na; ++i) {
        int64_t d = static_cast<int64_t>(a.words()[i]) - (i < nb ? b.words()[i] : 0) - borrow;
        borrow = d < 0 ? 1 : 0;
        w[i] = static_cast<uint32_t>(d + (borrow << 32));
    }
    difference.trim();
    return difference;
}

vlong operator*(const vlong& a, const vlong& b) {
    size_t na = a.wordCount(), nb = b.wordCount();
    vlong product;
    if (na == 0 || nb == 0) return product;
    uint32_t* w = product.mutableWords(na + nb);
    for (size_t i = 0; i < na; ++i) {
        uint64_t carry = 0;
        for (size_t j = 0; j < nb; ++j) {
            uint64_t t = static_cast<uint64_t>(a.words()[i]) * b.words()[j] + w[i + j] + carry;
            w[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        w[i + nb] = static_cast<uint32_t>(carry);
    }
    product.trim();
    return product;
}

// Bit-by-bit long division: plenty for the few modular products a
// signature check needs, and free of the corner cases of word estimates.
void vlong::divide(const vlong& a, const vlong& b, vlong& quotient, vlong& remainder) {
    QNDL_ASSERT(!b.isZero());
    size_t nb = b.wordCount();
    unsigned bits = a.bitLength();
    std::vector<uint32_t> r(nb + 1, 0);
    std::vector<uint32_t> q((bits + 31) / 32, 0);
    const uint32_t* d = b.words();
    for (unsigned i = bits; i-- > 0;) {
        // r = 2r + bit i of a
        uint32_t carry = a.bit(i) ? 1u : 0u;
        for (size_t k = 0; k <= nb; ++k) {
            uint32_t next = r[k] >> 31;
            r[k] = (r[k] << 1) | carry;
            carry = next;
        }
        // if r >= b: r -= b
        bool geq = r[nb] != 0;
        if (!geq) {
            geq = true;
            for (size_t k = nb; k-- > 0;) {
                if (r[k] != d[k]) {
                    geq = r[k] > d[k];
                    break;
                }
            }
        }
        if (geq) {
            int64_t borrow = 0;
            for (size_t k = 0; k <= nb; ++k) {
                int64_t t = static_cast<int64_t>(r[k]) - (k < nb ? d[k] : 0) - borrow;
                borrow = t < 0 ? 1 : 0;
                r[k] = static_cast<uint32_t>(t + (borrow << 32));
            }
            q[i / 32] |= 1u << (i % 32);
        }
    }
    quotient.fromWords(q.data(), q.size());
    remainder.fromWords(r.data(), r.size());
    wipe(r);
    wipe(q);
}

vlong operator/(const vlong& a, const vlong& b) {
    vlong q, r;
    vlong::divide(a, b, q, r);
    return q;
}

vlong operator%(const vlong& a, const vlong& b) {
    vlong q, r;
    vlong::divide(a, b, q, r);
    return r;
}

vlong modexp(const vlong& base, const vlong& exponent, const vlong& modulus) {
    vlong result = vlong(1) % modulus;
    vlong square = base % modulus;
    unsigned bits = exponent.bitLength();
    for (unsigned i = 0; i < bits; ++i) {
        if (exponent.bit(i)) result = (result * square) % modulus;
        if (i + 1 < bits) square = (square * square) % modulus;
    }
    return result;
}

}  // namespace qndl
