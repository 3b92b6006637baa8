// SPDX-License-Identifier: GPL-3.0-or-later
// The file-system layer: paths and special folders, folder watching and
// read-only mapped files.
#pragma once

#include "bas/directory_watcher.h"
#include "bas/file_path.h"
#include "bas/mapped_file.h"
#include "bas/known_folders.h"
