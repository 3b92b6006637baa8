// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/notices.h"

#include "bas/product.h"
#include "bas/string_utils.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace qndl {
namespace {

// Reports failures on standard error and, where a sink is installed, passes fatal errors and
// warnings to it as titled notices. Warnings return to the caller; fatal errors and failed
// assertions end the process, the latter without calling the sink. The sink pointer and both
// counters are process-wide atomics.
std::atomic<NoticeSink*> gSink{nullptr};
std::atomic<int> gWarnings{0};
std::atomic<int> gShown{0};
constexpr int kWarningsShown = 8;

}  // namespace

NoticeSink* setNoticeSink(NoticeSink* sink) { return gSink.exchange(sink); }

int warningCount() { return gWarnings.load(); }

// Resets the shown count alone; the total behind warningCount keeps growing.
void rearmWarningNotices() { gShown.store(0); }

std::string noticeTitle(const char* suffix) {
    std::string title = product::kName;  // the edition is part of the name
    title += " ";
    title += product::kVersion;
    title += " (";
    title += product::kBuildDate;
    title += ")";
    // Nothing is added before the suffix, so callers pass a leading space, as in " Warning".
    title += suffix;
    return title;
}

void assertionFailure(const char* source, unsigned line, const char* expression) {
    std::fprintf(stderr, "%s:%u: failed assertion `%s'\n", source, line, expression);
    std::fflush(stderr);
    std::abort();
}

void fatalError(const char* format, ...) {
    std::fflush(stdout);
    va_list args;
    va_start(args, format);
    const std::string text = vformatText(format, args);
    va_end(args);
    std::fprintf(stderr, "FATAL: %s\n", text.c_str());
    std::fflush(stderr);
    if (NoticeSink* sink = gSink.load()) sink->showNotice(noticeTitle(" Fatal Error"), text);
    ::sleep(1);
    std::_Exit(1);
}

void warningNotice(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = vformatText(format, args);
    va_end(args);
    std::fprintf(stderr, "WARNING: %s\n", text.c_str());
    gWarnings.fetch_add(1);
    // fetch_add yields the count before the addition: 0 to 7 pass, while the ninth warning sees 8
    // and stays on standard error.
    if (gShown.fetch_add(1) < kWarningsShown) {
        if (NoticeSink* sink = gSink.load()) sink->showNotice(noticeTitle(" Warning"), text);
    }
}

}  // namespace qndl
