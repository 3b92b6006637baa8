// SPDX-License-Identifier: GPL-3.0-or-later
// Modular exponentiation by Montgomery multiplication, for the key tool's
// prime search and signing, where the plain big-integer form (one long
// division per product) would take tens of seconds per key.
//
// The modulus must be odd and not 1 (a broken invariant otherwise).
#pragma once

#include "bas/big_unsigned.h"

namespace qndl {

// base^exponent mod modulus.
vlong montgomeryModexp(const vlong& base, const vlong& exponent, const vlong& modulus);

}  // namespace qndl
