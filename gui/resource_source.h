// SPDX-License-Identifier: GPL-3.0-or-later
// Where the toolkit reads its layout, colour files and pictures from
// (ResourceSource): named entries such as "ui/interface.build.xml" or
// "ui/default/bt_close.png", each opened as a byte stream.
// Threads: message
// Failure: open() returns nullptr for a name the source does not contain
// or cannot read.
#pragma once

#include "bas/ustream.h"

#include <memory>
#include <string>

namespace qndl {

class ResourceSource {
public:
    virtual ~ResourceSource() = default;
    virtual bool contains(const std::string& name) const = 0;
    virtual std::unique_ptr<UStream> open(const std::string& name) const = 0;
};

}  // namespace qndl
