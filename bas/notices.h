// SPDX-License-Identifier: GPL-3.0-or-later
// Broken invariants, fatal errors and warning notices.
//
// Two kinds of assertion, both printing "<source>:<line>: failed assertion
// `<expression>'" and aborting:
//     QNDL_ASSERT(count > 0);
// names the real file (relative to the project root) and line: the form for
// the program's own invariants.
//     QNDL_SPEC_ASSERT(kAssertSource, 157, lockCount > 0);
// keeps a fixed source text and number whatever file layout builds the
// program; each file that uses it declares its source text once as
// kAssertSource, and docs/source-names.md maps every such text to its file.
//
// Threads: any (the notice sink is called on the thread that reports;
// warningNotice formats its text, so it allocates).
#pragma once

#include <string>

namespace qndl {

[[noreturn]] void assertionFailure(const char* source, unsigned line, const char* expression);

// Formats the message, shows it as a notice titled "<product> Fatal Error",
// waits one second and ends the process with status 1. Nothing that a file,
// the host or MIDI can cause may reach it.
[[noreturn]] void fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints "WARNING: <text>" on standard error, every one of them; the first
// eight warnings of the process are also handed to the notice sink, so a
// sink that opens a box never floods the screen.
void warningNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where notices go besides standard error. The plug-in installs none (its
// warnings stay on standard error, its boxes go through the message
// presenter); tests install one that records. The sink must not throw.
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

// Lets the next eight warnings reach the sink again: for tests that record
// warnings in a process where others warned before.
void rearmWarningNotices();

}  // namespace qndl

#define QNDL_SPEC_ASSERT(source, line, expr) \
    ((expr) ? static_cast<void>(0) : ::qndl::assertionFailure(source, line, #expr))

#define QNDL_ASSERT(expr) \
    ((expr) ? static_cast<void>(0) : ::qndl::assertionFailure(__FILE__, __LINE__, #expr))
