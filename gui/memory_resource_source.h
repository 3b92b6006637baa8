// SPDX-License-Identifier: GPL-3.0-or-later
// Resource entries held in memory (MemoryResourceSource), for tests and
// tools that build a layout on the fly.
// Threads: message
//     MemoryResourceSource source;
//     source.add("ui/interface.build.xml", xmlText);
//     auto stream = source.open("ui/interface.build.xml");
#pragma once

#include "gui/resource_source.h"

#include <map>

namespace qndl {

class MemoryResourceSource : public ResourceSource {
public:
    // Adds or replaces an entry.
    void add(const std::string& name, std::string bytes);
    void remove(const std::string& name);
    bool contains(const std::string& name) const override;
    // The stream reads the entry's bytes; it stays valid while the entry
    // is neither replaced nor removed.
    std::unique_ptr<UStream> open(const std::string& name) const override;

private:
    std::map<std::string, std::string> entries_;
};

}  // namespace qndl
