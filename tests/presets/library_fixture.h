// SPDX-License-Identifier: GPL-3.0-or-later
// The preset library world of the tests lives in tests/support now, shared
// with the editor's tests.
#pragma once

#include "tests/support/library_fixture.h"
