// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/mapping_set_slot.h"

namespace qndl {

// Copies a slot by cloning its set, so the copy can be changed independently; comparison settles
// empty slots first and asks the sets themselves only when both exist.
MappingSetSlot::MappingSetSlot(const MappingSetSlot& other)
    : set_(other.set_ ? other.set_->clone() : nullptr) {}

MappingSetSlot& MappingSetSlot::operator=(const MappingSetSlot& other) {
    // The clone is complete before the old set is released, so a throwing clone() leaves this slot
    // unchanged.
    if (this != &other) set_ = other.set_ ? other.set_->clone() : nullptr;
    return *this;
}

bool MappingSetSlot::operator==(const MappingSetSlot& other) const {
    if (!set_ || !other.set_) return !set_ && !other.set_;
    return set_->sameAs(*other.set_);
}

}  // namespace qndl
