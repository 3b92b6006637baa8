// SPDX-License-Identifier: GPL-3.0-or-later
// A word that marks a live record. Placed as the first and last member, it
// is checked when the record is destroyed: the last one before any member
// is freed, the first one after all of them. A mismatch means the memory
// was overwritten or never held such a record, and ends the process with
// "corrupted %08x:%08x!!\n" (expected, found).
#pragma once

#include <cstdint>

namespace qndl {

[[noreturn]] void reportCorruptedGuard(uint32_t expected, uint32_t found);

template <uint32_t Live, uint32_t Dead>
class GuardWord {
public:
    static constexpr uint32_t kLive = Live;
    static constexpr uint32_t kDead = Dead;

    GuardWord() = default;
    // A copy is a new record: it carries its own live word.
    GuardWord(const GuardWord&) {}
    GuardWord& operator=(const GuardWord&) { return *this; }
    ~GuardWord() {
        check();
        value_ = Dead;
    }

    bool intact() const { return value_ == Live; }
    uint32_t value() const { return value_; }
    void check() const {
        if (value_ != Live)
            reportCorruptedGuard(Live, value_);
    }
    // For tests and diagnostics only.
    void overwrite(uint32_t v) { value_ = v; }

private:
    volatile uint32_t value_ = Live;
};

}  // namespace qndl
