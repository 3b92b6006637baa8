// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/byte_order.h"

#include <atomic>
#include <bit>

namespace qndl {
namespace {
// Starts true on little-endian hosts so that code run before
// environmentInit() (tests, tools) reads files correctly.
std::atomic<bool> gLittleEndian{std::endian::native == std::endian::little};
}  // namespace

bool isLittleEndian() { return gLittleEndian.load(std::memory_order_relaxed); }
void setLittleEndian(bool littleEndian) { gLittleEndian.store(littleEndian, std::memory_order_relaxed); }
bool hostIsLittleEndian() { return std::endian::native == std::endian::little; }

}  // namespace qndl
