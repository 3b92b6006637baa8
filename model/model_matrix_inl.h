// SPDX-License-Identifier: GPL-3.0-or-later
// Template part of model/model_matrix.h.
// Threads: model-update
#pragma once

#include "bas/notices.h"

namespace qndl {

template <typename F>
void runMatrixAlgebra(F&& f) {
    try {
        f();
    } catch (const gmm::gmm_error& e) {
        fatalError("%s", e.what());
    }
}

}  // namespace qndl
