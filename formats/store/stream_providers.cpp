// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/store/stream_providers.h"

#include "bas/cfile_ustream.h"
#include "formats/store/resource_store.h"

namespace qndl {

// Opens preset data from a store entry or a disk file, and compares providers by kind and name
// without opening anything.
std::unique_ptr<UStream> UStreamProviderForPResourcesData::openStream() const {
    return PResources::get().openStream(entryName_);
}

bool UStreamProviderForPResourcesData::equals(const UStreamProvider* other) const {
    // The cast gives null for a null pointer or another kind of provider, so both compare unequal.
    const auto* same = dynamic_cast<const UStreamProviderForPResourcesData*>(other);
    return same != nullptr && same->entryName_ == entryName_;
}

std::unique_ptr<UStream> UStreamProviderForFile::openStream() const {
    auto stream = std::make_unique<CFileUStream>();
    // Binary mode keeps the C library from translating line endings in the data.
    if (!stream->open(name(), "rb")) return nullptr;
    return stream;
}

bool UStreamProviderForFile::equals(const UStreamProvider* other) const {
    const auto* same = dynamic_cast<const UStreamProviderForFile*>(other);
    return same != nullptr && same->name() == name();
}

}  // namespace qndl
