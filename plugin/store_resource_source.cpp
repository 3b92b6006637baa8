// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/store_resource_source.h"

#include "formats/store/resource_store.h"

namespace qndl {

// Answers name queries and stream requests by passing them to the resource store, with a missing
// store treated like a missing name.
bool StoreResourceSource::contains(const std::string& name) const {
    const PResources* store = PResources::instanceIfAny();
    return store != nullptr && store->contains(name);
}

std::unique_ptr<UStream> StoreResourceSource::open(const std::string& name) const {
    const PResources* store = PResources::instanceIfAny();
    // openStream is reached only for a name that the store has confirmed.
    if (store == nullptr || !store->contains(name)) return nullptr;
    return store->openStream(name);
}

}  // namespace qndl
