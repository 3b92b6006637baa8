// SPDX-License-Identifier: GPL-3.0-or-later
// The one-time start-up of the base library.
#pragma once

namespace qndl {

// Sets the process-wide little-endian flag from the host's byte order and
// detects the CPU features. Runs once; later calls return at once. It
// changes no thread's floating-point mode: rendering code opens a
// ScopedDenormalsOff (bas/scoped_denormals_off.h) around its own work.
void environmentInit();

// True once environmentInit() has run.
bool environmentInitialized();

}  // namespace qndl
