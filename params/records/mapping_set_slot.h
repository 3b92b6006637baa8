// SPDX-License-Identifier: GPL-3.0-or-later
// The place of a MIDI-mapping set inside the all-user-parameters record.
//
// The mapping set type belongs to the MIDI layer, which is built on top of
// the parameter model. The record therefore holds the set through this
// small interface: the MIDI layer's set type derives from IMappingSet, and
// the slot copies (clone) and compares sets without knowing their type.
#pragma once

#include <memory>

namespace qndl {

class IMappingSet {
public:
    virtual ~IMappingSet() = default;
    virtual std::unique_ptr<IMappingSet> clone() const = 0;
    // True when both sets hold the same content.
    virtual bool sameAs(const IMappingSet& other) const = 0;
};

// Owns at most one set; copies are deep. An empty slot equals only an
// empty slot.
class MappingSetSlot {
public:
    MappingSetSlot() = default;
    MappingSetSlot(const MappingSetSlot& other);
    MappingSetSlot& operator=(const MappingSetSlot& other);
    MappingSetSlot(MappingSetSlot&&) noexcept = default;
    MappingSetSlot& operator=(MappingSetSlot&&) noexcept = default;

    bool empty() const { return !set_; }
    const IMappingSet* get() const { return set_.get(); }
    IMappingSet* get() { return set_.get(); }
    void reset(std::unique_ptr<IMappingSet> set) { set_ = std::move(set); }
    // A copy of the given set.
    void assign(const IMappingSet& set) { set_ = set.clone(); }

    bool operator==(const MappingSetSlot& other) const;

private:
    std::unique_ptr<IMappingSet> set_;
};

}  // namespace qndl
