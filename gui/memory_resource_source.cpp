// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/memory_resource_source.h"

#include "bas/mem_ustream.h"

namespace qndl {

// Keeps named byte strings in a map and hands each out as a stream; adding under a name already
// present replaces the earlier bytes.
void MemoryResourceSource::add(const std::string& name, std::string bytes) { entries_[name] = std::move(bytes); }

void MemoryResourceSource::remove(const std::string& name) { entries_.erase(name); }

bool MemoryResourceSource::contains(const std::string& name) const { return entries_.count(name) != 0; }

std::unique_ptr<UStream> MemoryResourceSource::open(const std::string& name) const {
    const auto found = entries_.find(name);
    // An unknown name gives null, so callers test the pointer before reading.
    if (found == entries_.end()) return nullptr;
    return std::make_unique<MemUStream>(found->second.data(), found->second.size(), name);
}

}  // namespace qndl
