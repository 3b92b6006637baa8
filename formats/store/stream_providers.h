// SPDX-License-Identifier: GPL-3.0-or-later
// Stream providers of preset data files: an entry of the resource store
// (UStreamProviderForPResourcesData, named "//prsrc/" + entry name) and a
// file on disk (UStreamProviderForFile, named by its path).
//
// Threads: message; model-update; worker (each stream opened is used by one
// thread at a time).
//
// Failures: a missing entry or a file that cannot be opened gives a null
// stream (with the store's warning for a missing entry).
#pragma once

#include "synth/samples/sample_set.h"

#include <string>

namespace qndl {

inline constexpr const char* kResourceProviderPrefix = "//prsrc/";

class UStreamProviderForPResourcesData : public UStreamProvider {
public:
    explicit UStreamProviderForPResourcesData(const std::string& entryName)
        : UStreamProvider(kResourceProviderPrefix + entryName), entryName_(entryName) {}
    // A stream over the entry of the process's resource store, which a
    // holder must keep acquired.
    std::unique_ptr<UStream> openStream() const override;
    // Another resource provider of the same entry.
    bool equals(const UStreamProvider* other) const override;
    const std::string& entryName() const { return entryName_; }

private:
    std::string entryName_;
};

class UStreamProviderForFile : public UStreamProvider {
public:
    explicit UStreamProviderForFile(const std::string& path) : UStreamProvider(path) {}
    std::unique_ptr<UStream> openStream() const override;
    // Another file provider of the same path text.
    bool equals(const UStreamProvider* other) const override;
};

}  // namespace qndl
