// SPDX-License-Identifier: GPL-3.0-or-later
// What the placement model tells (SR2DPositionsClient): a view registers
// with the model once and hears `positionsChanged` after every reload and
// every drag step, in registration order.
// Threads: message
#pragma once

namespace qndl {

class SR2DPositionsClient {
public:
    virtual void positionsChanged() = 0;
    virtual ~SR2DPositionsClient() {}
};

}  // namespace qndl
