// SPDX-License-Identifier: GPL-3.0-or-later
// The key value of `ParamRef`: construction, depth, children and order.
#include "params/table/param_ref.h"

#include "bas/notices.h"

namespace qndl {

// Builds, extends and orders keys whose six slots stay zero-filled after the last component. The
// constructor stops copying at the first 0 and withChild() writes exactly at depth(), so equal
// paths have equal arrays and compare() can simply walk the slots.
ParamRef::ParamRef(std::initializer_list<std::uint16_t> components) {
    QNDL_ASSERT(components.size() <= kComponentCount);
    unsigned i = 0;
    for (std::uint16_t c : components) {
        if (c == 0) break;
        components_[i++] = c;
    }
}

int ParamRef::depth() const {
    int n = 0;
    while (n < kComponentCount && components_[static_cast<unsigned>(n)] != 0) ++n;
    return n;
}

ParamRef ParamRef::withChild(std::uint16_t component) const {
    const int n = depth();
    QNDL_ASSERT(n < kComponentCount);
    QNDL_ASSERT(component != 0);
    ParamRef child = *this;
    child.components_[static_cast<unsigned>(n)] = component;
    return child;
}

ParamRef ParamRef::withElement(unsigned n) const {
    QNDL_ASSERT(n <= 0xffffu - kElementBase);
    return withChild(static_cast<std::uint16_t>(kElementBase + n));
}

int ParamRef::compare(const ParamRef& a, const ParamRef& b) {
    for (unsigned i = 0; i < kComponentCount; ++i) {
        // The 0 that ends a parent is below any component, so a parent sorts before its children:
        // {88} comes before {88, 4096}.
        if (a.components_[i] != b.components_[i]) return a.components_[i] < b.components_[i] ? -1 : 1;
    }
    return 0;
}

}  // namespace qndl
