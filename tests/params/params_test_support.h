// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the parameter-model tests.
#pragma once

#include "params/records/mapping_set_slot.h"
#include "params/sync/param_group.h"
#include "tests/support/group_leaves.h"

#include <memory>
#include <set>
#include <string>

namespace qndl::test {

// A mapping set that is nothing but its name.
class NamedSet : public IMappingSet {
public:
    explicit NamedSet(std::string n) : name(std::move(n)) {}
    std::unique_ptr<IMappingSet> clone() const override { return std::make_unique<NamedSet>(*this); }
    bool sameAs(const IMappingSet& other) const override {
        auto* o = dynamic_cast<const NamedSet*>(&other);
        return o && o->name == name;
    }
    std::string name;
};

}  // namespace qndl::test
