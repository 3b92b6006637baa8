// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/open_url.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <linux/close_range.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qndl {
namespace {

// The opener's full path: the override, or xdg-open found on PATH.
std::string openerPath() {
    const char* override = std::getenv("LUMO_URL_OPENER");
    if (override != nullptr && *override != 0) return override;
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr && *path != 0 ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        // An empty or relative entry would search the working folder:
        // only absolute folders are searched.
        if (end > start && folders[start] == '/') {
            const std::string candidate = folders.substr(start, end - start) + "/xdg-open";
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

bool acceptableUrl(const std::string& url) {
    return !url.empty() && url[0] != '-' && url.find('\0') == std::string::npos;
}

}  // namespace

void openUrl(const std::string& url) {
    if (!acceptableUrl(url)) return;
    const std::string program = openerPath();
    if (program.empty()) return;

    // Everything the children need is ready before fork: after it, only
    // async-signal-safe calls run. The intermediate child starts the opener
    // and leaves at once, so the opener belongs to init and we never wait
    // for it or leave a zombie behind.
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
    const pid_t child = fork();
    if (child < 0) return;
    if (child == 0) {
        const pid_t opener = fork();
        if (opener == 0) {
            setsid();
            close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
            execv(argv[0], argv);
            _exit(127);
        }
        _exit(opener < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace qndl
