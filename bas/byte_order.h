// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide byte-order flag.
//
// Every multi-byte value in files and chunks is little-endian. Streams swap
// bytes while this flag is clear; environmentInit() sets it after checking
// the host's byte order.
#pragma once

namespace qndl {

bool isLittleEndian();
void setLittleEndian(bool littleEndian);

// The host's own byte order, independent of the flag.
bool hostIsLittleEndian();

}  // namespace qndl
