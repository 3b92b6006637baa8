// SPDX-License-Identifier: GPL-3.0-or-later
// The resource store as the editor's source of its layout and pictures
// (`StoreResourceSource`): entries of presources.dat opened as plain byte
// streams.
//
// The toolkit keeps its source for the life of the process, longer than
// the store: each call looks the store up and finds nothing once the last
// instance released it.
//
// Threads: message
// Failure: a name the store lacks, or no store, gives no stream.
#pragma once

#include "gui/resource_source.h"

namespace qndl {

class StoreResourceSource : public ResourceSource {
public:
    bool contains(const std::string& name) const override;
    std::unique_ptr<UStream> open(const std::string& name) const override;
};

}  // namespace qndl
