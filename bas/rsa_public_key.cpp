// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/rsa_public_key.h"

namespace qndl {

vlong public_key::encrypt(const vlong& plain) const { return modexp(plain, e, m); }

}  // namespace qndl
