// SPDX-License-Identifier: GPL-3.0-or-later
// Who scrolls a placement view (SmoothScrollHandler): a background drag in
// a large view hands its world offset here (metres), and the mini view
// moves its scroll target by it.
// Threads: message
#pragma once

namespace qndl {

class SmoothScrollHandler {
public:
    virtual void scrollBy(float dx, float dy) = 0;
    virtual ~SmoothScrollHandler() {}
};

}  // namespace qndl
