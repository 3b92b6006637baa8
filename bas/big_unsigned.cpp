// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/big_unsigned.h"

#include "bas/notices.h"

#include <atomic>
#include <string.h>
#include <vector>

namespace qndl {

// Implements unsigned integers as vectors of 32-bit words, which copies share through an atomic
// owner count. Changes go through mutableWords(), which first gives the object words of its own,
// and end with trim(), which drops leading zero words; comparison and bit counting depend on that
// trimmed form. The operators build fresh results word by word, divide() yields quotient and
// remainder together, and modexp() chains products and remainders. Word buffers are zeroed before
// their memory is given back.
struct vlong::Words {
    std::atomic<int> owners{1};
    std::vector<uint32_t> w;
};

namespace {
// Wipes the whole allocation, also words beyond the current size.
void wipe(std::vector<uint32_t>& w) {
    // Growing to the capacity never reallocates, and it brings words dropped by an earlier shrink
    // back into the range that is cleared.
    w.resize(w.capacity());
    if (!w.empty()) explicit_bzero(w.data(), w.size() * sizeof(uint32_t));
}
}  // namespace

vlong::vlong(unsigned value) : words_(new Words) {
    if (value != 0) words_->w.push_back(value);
}

vlong::vlong(const vlong& other) : words_(other.words_) { words_->owners.fetch_add(1); }

vlong& vlong::operator=(const vlong& other) {
    // Needed for self-assignment too: release() sets words_ to null, and other.words_ would then
    // be that same null.
    if (words_ != other.words_) {
        other.words_->owners.fetch_add(1);
        release();
        words_ = other.words_;
    }
    return *this;
}

vlong::~vlong() { release(); }

void vlong::release() {
    // fetch_sub returns the count before the decrement, so 1 means this was the last owner.
    if (words_->owners.fetch_sub(1) == 1) {
        wipe(words_->w);
        delete words_;
    }
    // Callers other than the destructor must set words_ again, since the other methods use it
    // without a test.
    words_ = nullptr;
}

const uint32_t* vlong::words() const { return words_->w.data(); }

size_t vlong::wordCount() const { return words_->w.size(); }

uint32_t* vlong::mutableWords(size_t count) {
    // Other owners must not see the coming change, so shared words are copied first. Pointers
    // taken earlier from words() may be stale after this call.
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
        // Within the capacity the vector stays in place, so no unwiped copy of the words is left
        // behind.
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

// If count is smaller than wordCount(), the higher words are silently left out.
void vlong::toWords(uint32_t* target, size_t count) const {
    size_t n = wordCount();
    for (size_t i = 0; i < count; ++i) target[i] = i < n ? words()[i] : 0;
}

unsigned vlong::bitLength() const {
    size_t n = wordCount();
    if (n == 0) return 0;
    // Relies on a non-zero top word, as __builtin_clz(0) is undefined. For the words {5, 1} this
    // gives 32 + (32 - 31) = 33.
    return static_cast<unsigned>(32 * (n - 1)) + (32 - static_cast<unsigned>(__builtin_clz(words()[n - 1])));
}

bool vlong::bit(unsigned index) const {
    size_t word = index / 32;
    return word < wordCount() && ((words()[word] >> (index % 32)) & 1u) != 0;
}

int vlong::compare(const vlong& a, const vlong& b) {
    size_t na = a.wordCount(), nb = b.wordCount();
    // With no leading zero words, the longer number is the larger one.
    if (na != nb) return na < nb ? -1 : 1;
    for (size_t i = na; i-- > 0;)
        if (a.words()[i] != b.words()[i]) return a.words()[i] < b.words()[i] ? -1 : 1;
    return 0;
}

vlong operator+(const vlong& a, const vlong& b) {
    size_t na = a.wordCount(), nb = b.wordCount();
    size_t n = na > nb ? na : nb;
    vlong sum;
    // One spare word takes the final carry: 0xFFFFFFFF + 1 gives the words {0, 1}. Without a
    // carry, trim() removes it.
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
        // Adding 2^32 after a borrow brings the word back into range. For {0, 1} - {1} the low
        // word is -1 + 2^32 = 0xFFFFFFFF and the borrow reduces the next word to 0.
        w[i] = static_cast<uint32_t>(d + (borrow << 32));
    }
    difference.trim();
    return difference;
}

namespace {

// w (2n words, zeroed) = x^2: each product of two different words once,
// doubled, then the squares of the words.
void squareWords(const uint32_t* x, size_t n, uint32_t* w) {
    for (size_t i = 0; i < n; ++i) {
        const uint64_t xi = x[i];
        uint64_t carry = 0;
        for (size_t j = i + 1; j < n; ++j) {
            const uint64_t t = xi * x[j] + w[i + j] + carry;
            w[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        w[i + n] = static_cast<uint32_t>(carry);
    }
    uint32_t top = 0;
    for (size_t k = 0; k < 2 * n; ++k) {
        const uint32_t next = w[k] >> 31;
        w[k] = (w[k] << 1) | top;
        top = next;
    }
    uint64_t carry = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint64_t square = static_cast<uint64_t>(x[i]) * x[i];
        const uint64_t low = static_cast<uint64_t>(w[2 * i]) + static_cast<uint32_t>(square) + carry;
        w[2 * i] = static_cast<uint32_t>(low);
        const uint64_t high = static_cast<uint64_t>(w[2 * i + 1]) + (square >> 32) + (low >> 32);
        w[2 * i + 1] = static_cast<uint32_t>(high);
        carry = high >> 32;
    }
}

}  // namespace

vlong operator*(const vlong& a, const vlong& b) {
    size_t na = a.wordCount(), nb = b.wordCount();
    vlong product;
    if (na == 0 || nb == 0) return product;
    uint32_t* w = product.mutableWords(na + nb);
    if (a.words() == b.words()) {
        // A square (modexp's): half the word products.
        squareWords(a.words(), na, w);
        product.trim();
        return product;
    }
    // The factors' words once: through the handles they would be fetched
    // again after every store into the product.
    const uint32_t* aw = a.words();
    const uint32_t* bw = b.words();
    for (size_t i = 0; i < na; ++i) {
        const uint64_t ai = aw[i];
        uint64_t carry = 0;
        for (size_t j = 0; j < nb; ++j) {
            uint64_t t = ai * bw[j] + w[i + j] + carry;
            w[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        w[i + nb] = static_cast<uint32_t>(carry);
    }
    product.trim();
    return product;
}

// Long division a word at a time (Knuth's algorithm D): the divisor is
// shifted until its top bit is set, so that each quotient word estimated
// from the top two words of the running remainder is at most two too large;
// it is corrected before the multiply-subtract, and an estimate still one
// too large adds the divisor back.
void vlong::divide(const vlong& a, const vlong& b, vlong& quotient, vlong& remainder) {
    QNDL_ASSERT(!b.isZero());
    const size_t n = b.wordCount();
    const size_t na = a.wordCount();
    // Past this branch a has at least as many words as b, so na - n + 1 below cannot wrap around.
    if (compare(a, b) < 0) {
        const vlong dividend = a;  // a may be the remainder itself
        quotient = vlong(0);
        remainder = dividend;
        return;
    }
    const uint32_t* d = b.words();
    const uint32_t* x = a.words();
    std::vector<uint32_t> q(na - n + 1, 0);
    std::vector<uint32_t> u(na + 1, 0);
    // A single-word divisor needs no estimate: each step divides the rest and the next word
    // exactly. The general path reads v[n - 2] and so needs two words.
    if (n == 1) {
        uint64_t rest = 0;
        for (size_t i = na; i-- > 0;) {
            const uint64_t part = (rest << 32) | x[i];
            q[i] = static_cast<uint32_t>(part / d[0]);
            rest = part % d[0];
        }
        u[0] = static_cast<uint32_t>(rest);
    } else {
        // The same shift is applied to both numbers, which leaves the quotient unchanged and
        // scales the remainder, undone at the end.
        const unsigned shift = static_cast<unsigned>(__builtin_clz(d[n - 1]));
        std::vector<uint32_t> v(n);
        for (size_t i = n; i-- > 1;)
            v[i] = (d[i] << shift) | (shift ? static_cast<uint32_t>(static_cast<uint64_t>(d[i - 1]) >> (32 - shift)) : 0u);
        v[0] = d[0] << shift;
        u[na] = shift ? static_cast<uint32_t>(static_cast<uint64_t>(x[na - 1]) >> (32 - shift)) : 0u;
        for (size_t i = na; i-- > 1;)
            u[i] = (x[i] << shift) | (shift ? static_cast<uint32_t>(static_cast<uint64_t>(x[i - 1]) >> (32 - shift)) : 0u);
        u[0] = x[0] << shift;
        constexpr uint64_t kBase = 1ull << 32;
        for (size_t j = na - n + 1; j-- > 0;) {
            const uint64_t top = (static_cast<uint64_t>(u[j + n]) << 32) | u[j + n - 1];
            uint64_t qhat = top / v[n - 1];
            uint64_t rhat = top % v[n - 1];
            // The first test also guards the product: it is formed only when qhat is below 2^32,
            // so it fits 64 bits.
            while (qhat >= kBase || qhat * v[n - 2] > ((rhat << 32) | u[j + n - 2])) {
                --qhat;
                rhat += v[n - 1];
                // Once rhat needs more than 32 bits the test above cannot hold any more, and rhat
                // << 32 would lose bits.
                if (rhat >= kBase) break;
            }
            // u[j .. j+n] -= qhat * v
            int64_t borrow = 0;
            for (size_t i = 0; i < n; ++i) {
                const uint64_t p = qhat * v[i];
                const int64_t t = static_cast<int64_t>(u[i + j]) - borrow - static_cast<int64_t>(p & 0xFFFFFFFFu);
                u[i + j] = static_cast<uint32_t>(t);
                // t >> 32 is -1 or lower when t is negative, so subtracting it adds what was
                // borrowed to the high half of the product.
                borrow = static_cast<int64_t>(p >> 32) - (t >> 32);
            }
            const int64_t t = static_cast<int64_t>(u[j + n]) - borrow;
            u[j + n] = static_cast<uint32_t>(t);
            if (t < 0) {
                // One too many: add the divisor back.
                --qhat;
                uint64_t carry = 0;
                for (size_t i = 0; i < n; ++i) {
                    const uint64_t sum = static_cast<uint64_t>(u[i + j]) + v[i] + carry;
                    u[i + j] = static_cast<uint32_t>(sum);
                    carry = sum >> 32;
                }
                // The carry out of this top word is dropped on purpose; it cancels the borrow that
                // made t negative.
                u[j + n] = static_cast<uint32_t>(u[j + n] + carry);
            }
            q[j] = static_cast<uint32_t>(qhat);
        }
        // The remainder is u shifted back.
        for (size_t i = 0; i < n; ++i)
            u[i] = (u[i] >> shift) | (shift ? static_cast<uint32_t>(static_cast<uint64_t>(u[i + 1]) << (32 - shift)) : 0u);
        for (size_t i = n; i <= na; ++i) u[i] = 0;
        wipe(v);
    }
    // Results are stored only after the last use of d and x, so quotient or remainder may be the
    // same object as a or b.
    quotient.fromWords(q.data(), q.size());
    remainder.fromWords(u.data(), n);
    wipe(u);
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
    // The remainder makes the result 0 for modulus 1, also when the exponent is zero and the loop
    // never runs.
    vlong result = vlong(1) % modulus;
    vlong square = base % modulus;
    unsigned bits = exponent.bitLength();
    for (unsigned i = 0; i < bits; ++i) {
        // Square and multiply from the lowest bit. For 3^5 mod 7 the squares are 3, 2, 4; bits 0
        // and 2 are set, so the result goes 1, 3, then 12 mod 7 = 5.
        if (exponent.bit(i)) result = (result * square) % modulus;
        // The square after the top bit would not be used, so it is not computed.
        if (i + 1 < bits) square = (square * square) % modulus;
    }
    return result;
}

}  // namespace qndl
