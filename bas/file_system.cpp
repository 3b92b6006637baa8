// SPDX-License-Identifier: GPL-3.0-or-later
// The file-system layer lives in file_path.cpp, known_folders.cpp,
// directory_watcher.cpp and mapped_file.cpp; this unit checks that the
// umbrella header stands on its own.
#include "bas/file_system.h"
