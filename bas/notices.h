// SPDX-License-Identifier: GPL-3.0-or-later
// Broken invariants, fatal errors and warning notices.
//
// Every assertion names its source and line explicitly, so the message
// stays the same whatever file layout or compiler builds the program:
//     QNDL_SPEC_ASSERT("bas/mutex", 157, lockCount > 0);
// prints "bas/mutex:157: failed assertion `lockCount > 0'" and aborts.
#pragma once

#include <string>

namespace qndl {

[[noreturn]] void assertionFailure(const char* source, unsigned line, const char* expression);

// Formats the message, shows it as a notice titled "<product> Fatal Error",
// waits one second and ends the process with status 1. Nothing that a file,
// the host or MIDI can cause may reach it.
[[noreturn]] void fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints "WARNING: <text>" on standard error; the first eight warnings of
// the process are also handed to the notice sink (a dialog in the editor).
void warningNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where notices go besides standard error. The editor installs a sink that
// opens a dialog; tests install one that records. The sink must not throw.
class NoticeSink {
public:
    virtual ~NoticeSink() = default;
    virtual void showNotice(const std::string& title, const std::string& text) = 0;
};

// Installs a sink (nullptr: standard error only); returns the previous one.
NoticeSink* setNoticeSink(NoticeSink* sink);

// Titles of the notice dialogs: product, edition, version and build date.
std::string noticeTitle(const char* suffix);

// Number of warnings issued so far in this process.
int warningCount();

}  // namespace qndl

#define QNDL_SPEC_ASSERT(source, line, expr) \
    ((expr) ? static_cast<void>(0) : ::qndl::assertionFailure(source, line, #expr))

#define QNDL_ASSERT(expr) \
    ((expr) ? static_cast<void>(0) : ::qndl::assertionFailure(__FILE__, __LINE__, #expr))
