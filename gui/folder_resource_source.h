// SPDX-License-Identifier: GPL-3.0-or-later
// Resource entries read from a folder on disk (FolderResourceSource): the
// entry "ui/default/x.png" is the file <folder>/ui/default/x.png.
// Names that climb out of the folder ("..", a leading "/") or hold a NUL
// are not contained.
// Threads: message
#pragma once

#include "gui/resource_source.h"

namespace qndl {

class FolderResourceSource : public ResourceSource {
public:
    explicit FolderResourceSource(std::string folder);
    bool contains(const std::string& name) const override;
    std::unique_ptr<UStream> open(const std::string& name) const override;

private:
    bool fileFor(const std::string& name, std::string& path) const;
    std::string folder_;
};

}  // namespace qndl
