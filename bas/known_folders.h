// SPDX-License-Identifier: GPL-3.0-or-later
// The system folders the program keeps its files in, by number.
//
//   0  the folder holding the users' home folders   "/home"
//   1  the user's Documents folder                  $XDG_DOCUMENTS_DIR or ~/Documents
//   2  the user's application-data folder           $XDG_DATA_HOME or ~/.local/share
//   3  the user's preferences folder                $XDG_CONFIG_HOME or ~/.config
//   4  the all-users application-data folder        /usr/local/share
//   5  the temporary folder                         $TEMP or /tmp
//
// Each can be replaced through the environment (tests point them into a
// scratch folder): LUMO_USERS_DIR (0), LUMO_DOCUMENTS_DIR (1),
// LUMO_USER_DATA_DIR (2), LUMO_USER_CONFIG_DIR (3), LUMO_SYSTEM_DATA_DIR (4),
// TEMP (5). Only absolute values are taken; relative ones are ignored, as the
// XDG rules ask. The home folder is $HOME, or the password database's entry
// when HOME is not set.
#pragma once

#include <string>

namespace qndl {

enum SpecialFolder {
    kUsersFolder = 0,
    kDocumentsFolder = 1,
    kUserDataFolder = 2,
    kUserPreferencesFolder = 3,
    kLocalDataFolder = 4,
    kTemporaryFolder = 5,
};

// The folder's path text without a trailing "/"; "" for an unknown id or
// when the folder cannot be found.
std::string specialFolderPath(int id);

}  // namespace qndl
