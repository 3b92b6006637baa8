// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/known_folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace qndl {

namespace {

// The variable's value when it is an absolute path, else "".
std::string absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // An empty value and a relative one both fail the test on the first character, so callers only
    // have to look for an empty result.
    if (value == nullptr || value[0] != '/') return std::string();
    return value;
}

std::string homeFolder() {
    std::string home = absoluteFromEnvironment("HOME");
    if (!home.empty()) return home;
    // The reentrant lookup: another thread may be reading the database.
    passwd record;
    passwd* entry = nullptr;
    char buffer[4096];
    // A user without an entry is reported by a return of 0 with entry left null, hence both tests.
    // The strings of the record lie in buffer, so pw_dir is copied into the returned string before
    // buffer goes away.
    if (getpwuid_r(getuid(), &record, buffer, sizeof buffer, &entry) != 0 || entry == nullptr) return std::string();
    if (entry->pw_dir != nullptr && entry->pw_dir[0] == '/') return entry->pw_dir;
    return std::string();
}

// override, then the XDG variable, then the folder under home.
std::string userFolder(const char* override, const char* xdgVariable, const char* underHome) {
    std::string path = absoluteFromEnvironment(override);
    if (path.empty()) path = absoluteFromEnvironment(xdgVariable);
    if (path.empty()) {
        std::string home = homeFolder();
        // Without a home folder the path stays empty instead of turning into a folder at the root
        // such as "/Documents".
        if (!home.empty()) path = home + "/" + underHome;
    }
    return path;
}

std::string withFallback(const char* variable, const char* fallback) {
    std::string path = absoluteFromEnvironment(variable);
    return path.empty() ? std::string(fallback) : path;
}

// The size test keeps the root: "/data//" becomes "/data", "//" becomes "/", and an empty path
// comes back empty.
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

// The environment is read again on each call, so a changed variable shows at once. An unknown id
// leaves the path empty, which passes through the trimming unchanged.
std::string specialFolderPath(int id) {
    std::string path;
    switch (id) {
        case kUsersFolder: path = withFallback("LUMO_USERS_DIR", "/home"); break;
        case kDocumentsFolder: path = userFolder("LUMO_DOCUMENTS_DIR", "XDG_DOCUMENTS_DIR", "Documents"); break;
        case kUserDataFolder: path = userFolder("LUMO_USER_DATA_DIR", "XDG_DATA_HOME", ".local/share"); break;
        case kUserPreferencesFolder: path = userFolder("LUMO_USER_CONFIG_DIR", "XDG_CONFIG_HOME", ".config"); break;
        case kLocalDataFolder: path = withFallback("LUMO_SYSTEM_DATA_DIR", "/usr/local/share"); break;
        case kTemporaryFolder: path = withFallback("TEMP", "/tmp"); break;
        default: break;
    }
    return withoutTrailingSlashes(path);
}

}  // namespace qndl
