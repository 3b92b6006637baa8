// SPDX-License-Identifier: GPL-3.0-or-later
// What the record tests share: the byte builder, the runners of readers and
// writers and the expected error texts, under their short names.
#pragma once

#include "tests/formats/archive_fixture.h"
#include "tests/formats/record_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qndl {

using test::corrupt;
using test::kUpgrade;
using test::readRecord;
using test::RecordBytes;
using test::writeRecord;

// A row of a table of damaged records: the bytes, the error they give and
// how many bytes the reader takes before it stops.
struct BadRecordCase {
    const char* what;
    RecordBytes bytes;
    std::string error;
    int64_t consumed;
};

}  // namespace qndl
