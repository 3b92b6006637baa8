// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/file_path.h"

#include "bas/ascii.h"
#include "bas/notices.h"
#include "bas/known_folders.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace qndl {

namespace {

// Position of the "." that starts the extension of a component, or npos
// (a dot in first position does not start one).
size_t extensionDot(const std::string& component) {
    // "a.tar.gz" gives 5, the last dot; ".profile" gives npos, so the whole name counts as base
    // name.
    size_t dot = component.rfind('.');
    return (dot == std::string::npos || dot == 0) ? std::string::npos : dot;
}

}  // namespace

FilePath::FilePath() = default;

FilePath::FilePath(const std::string& text, bool isFile) {
    if (text.empty()) return;  // the empty path, whatever the flag
    absolute = !text.empty() && text[0] == '/';
    parseInto(text);
    // The flag alone decides between file and folder; a trailing "/" in the text has no influence.
    folder = !isFile;
}

FilePath::FilePath(const std::string& folderText, const std::string& relativeText, bool isFile)
    : FilePath(folderText, false) {
    // With an empty relative text only the folder flag changes: "/a" and "" with isFile true give
    // the file path /a.
    appendRelative(relativeText, isFile);
}

FilePath::FilePath(int specialFolder, const std::string& relativeText, bool isFile)
    : FilePath(specialFolder, std::string(), relativeText, isFile) {}

FilePath::FilePath(int specialFolder, const std::string& folderText, const std::string& relativeText, bool isFile) {
    std::string base = specialFolderPath(specialFolder);
    // Returning here keeps the relative texts from becoming a path relative to the working folder.
    if (base.empty()) {
        invalid = true;
        folder = !isFile;
        return;
    }
    *this = FilePath(base, false);
    appendRelative(folderText, false);
    appendRelative(relativeText, isFile);
}

// Appends to the existing components and leaves the absolute and folder flags to the caller.
// "//a//b" yields "a" and "b", since a piece of zero length is skipped.
void FilePath::parseInto(const std::string& text) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t slash = text.find('/', start);
        if (slash == std::string::npos) slash = text.size();
        if (slash > start) {
            std::string component = text.substr(start, slash - start);
            // The system calls would stop reading at the NUL and act on a shorter path, so the
            // whole path is marked instead.
            if (component.find('\0') != std::string::npos) invalid = true;
            components.push_back(component);
        }
        start = slash + 1;
    }
}

std::string FilePath::toString(bool omitTrailingSlash) const {
    if (invalid) return std::string();
    std::string text = root;
    if (absolute) text += '/';
    for (size_t i = 0; i < components.size(); ++i) {
        if (i > 0) text += '/';
        text += components[i];
    }
    // The root folder has no components and already printed its "/", so it does not become "//".
    if (folder && !omitTrailingSlash && !components.empty()) text += '/';
    return text;
}

std::string FilePath::toFileUrl() const {
    if (invalid) return std::string();
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // The unsigned type keeps bytes above 127 positive for the comparisons and the table index;
    // byte 0xC3 becomes "%C3".
    for (unsigned char c : toString(true)) {
        if (c < 32 || c >= 127 || c == '%') {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        } else {
            url += static_cast<char>(c);
        }
    }
    return url;
}

void FilePath::clear() { *this = FilePath(); }

FilePath& FilePath::appendRelative(const std::string& text, bool isFile) {
    // The flag is only ever raised here, so a path that was already invalid stays so whatever is
    // appended.
    if (!text.empty() && text[0] == '/') invalid = true;
    parseInto(text);
    folder = !isFile;
    return *this;
}

FilePath FilePath::childFile(const std::string& relativeText) const {
    FilePath child(*this);
    child.appendRelative(relativeText, true);
    return child;
}

FilePath FilePath::childFolder(const std::string& relativeText) const {
    FilePath child(*this);
    child.appendRelative(relativeText, false);
    return child;
}

void FilePath::setFileName(const std::string& name) {
    if (!isValidName(name)) invalid = true;
    // The file /a/b with the name "c" becomes /a/c, while the folder /a/b becomes /a/b/c.
    if (!folder && !components.empty())
        components.back() = name;
    else
        components.push_back(name);
    folder = false;
}

void FilePath::toParent() {
    // Works on the text alone: the root stays the root, and the parent of "a/.." is "a".
    if (!components.empty()) components.pop_back();
    folder = true;
}

FilePath FilePath::parent() const {
    FilePath p(*this);
    p.toParent();
    return p;
}

std::string FilePath::componentFromEnd(int n) const {
    // The range check comes before the unsigned subtraction below, which would otherwise wrap
    // around.
    if (n < 0 || static_cast<size_t>(n) >= components.size()) return std::string();
    return components[components.size() - 1 - static_cast<size_t>(n)];
}

std::string FilePath::baseNameFromEnd(int n) const {
    std::string component = componentFromEnd(n);
    size_t dot = extensionDot(component);
    return dot == std::string::npos ? component : component.substr(0, dot);
}

bool FilePath::hasExtension(const std::string& extension) const {
    std::string last = componentFromEnd(0);
    // Unlike baseNameFromEnd() and removeExtension(), a leading dot counts here: ".profile" has
    // the extension "profile". A name without a dot matches only an empty extension.
    size_t dot = last.rfind('.');
    std::string own = dot == std::string::npos ? std::string() : last.substr(dot + 1);
    return equalIgnoringAsciiCase(own, extension);
}

bool FilePath::removeExtension() {
    if (components.empty()) return false;
    size_t dot = extensionDot(components.back());
    if (dot == std::string::npos) return false;
    components.back().resize(dot);
    return true;
}

void FilePath::addExtension(const std::string& extension) {
    QNDL_ASSERT(extension.empty() || extension[0] != '.');
    // Without a component there is no name to extend, so the path stays as it is. An existing
    // extension is kept: "a.b" with "c" becomes "a.b.c".
    if (components.empty()) return;
    components.back() += '.';
    components.back() += extension;
}

bool FilePath::isPrefixOf(const FilePath& other) const {
    if (root != other.root || absolute != other.absolute) return false;
    // Whole components are compared, so /a/b is a prefix of /a/b/c but not of /a/bc. A path is a
    // prefix of itself, and the folder flags play no part.
    if (components.size() > other.components.size()) return false;
    for (size_t i = 0; i < components.size(); ++i)
        if (components[i] != other.components[i]) return false;
    return true;
}

bool FilePath::isValidName(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!isValidNameChar(c)) return false;
    return true;
}

bool FilePath::operator==(const FilePath& other) const {
    return components.size() == other.components.size() && root == other.root &&
           components == other.components && absolute == other.absolute && folder == other.folder;
}

bool FilePath::operator<(const FilePath& other) const {
    // Comparing the count first puts a folder before everything inside it; DirectoryWatcher relies
    // on this to meet a parent before its children.
    if (components.size() != other.components.size()) return components.size() < other.components.size();
    if (root != other.root) return root < other.root;
    // The flags differ here, so this path comes first exactly when it is the relative one.
    if (absolute != other.absolute) return !absolute;
    if (components != other.components) return components < other.components;
    return !folder && other.folder;
}

// ---- file system ----

bool FilePath::createFolders() const {
    if (!folder || components.empty() || invalid) return false;
    FilePath partial(*this);
    // The copy keeps the root and absolute flag and regrows one component at a time: for /a/b it
    // handles "/a", then "/a/b".
    partial.components.clear();
    for (const std::string& component : components) {
        partial.components.push_back(component);
        std::string text = partial.toString(true);
        struct stat st;
        if (::stat(text.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return false;
            continue;
        }
        // EEXIST is accepted because another process may create the folder between stat and mkdir.
        // If a file appeared instead, a later step or the final exists() fails.
        if (::mkdir(text.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return exists();
}

FileStatus FilePath::status() const {
    FileStatus result;
    if (invalid) return result;
    struct stat st;
    // The trailing slash is left off so that a file is still found when the path says folder;
    // callers compare isFolder themselves. stat follows links, so a dangling link counts as
    // missing.
    std::string text = toString(true);
    if (text.empty() || ::stat(text.c_str(), &st) != 0) return result;
    result.exists = true;
    result.isFolder = S_ISDIR(st.st_mode);
    result.modificationTime = static_cast<int64_t>(st.st_mtime);
    result.size = static_cast<int64_t>(st.st_size);
    return result;
}

bool FilePath::exists() const {
    FileStatus st = status();
    return st.exists && st.isFolder == folder;
}

bool FilePath::remove() const {
    if (invalid) return false;
    std::string text = toString(true);
    // rmdir refuses a folder that still has entries, so nothing is deleted recursively; unlink
    // removes a link itself, not its target.
    int rc = folder ? ::rmdir(text.c_str()) : ::unlink(text.c_str());
    return rc == 0 || errno == ENOENT;
}

bool FilePath::renameTo(const FilePath& target) const {
    if (invalid || target.invalid || !status().exists) return false;
    // An existing target file is replaced. The rename fails between file systems, as nothing is
    // copied.
    return std::rename(toString(true).c_str(), target.toString(true).c_str()) == 0;
}

void FilePath::makeAbsolute() {
    if (absolute) return;
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr) return;
    FilePath cwd(std::string(buffer), false);
    // Only the components are joined, so the folder and invalid flags survive: "x/y" in /home
    // becomes /home/x/y.
    cwd.components.insert(cwd.components.end(), components.begin(), components.end());
    components.swap(cwd.components);
    absolute = true;
}

void FilePath::resolveLinks() {
    // The step limit ends a cycle of links, leaving the path at whichever link was reached.
    for (int step = 0; step < 100 && !invalid; ++step) {
        std::string text = toString(true);
        struct stat st;
        // lstat looks at the last component without following it; links in earlier components
        // remain in the path.
        if (text.empty() || ::lstat(text.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
        char target[PATH_MAX];
        ssize_t n = ::readlink(text.c_str(), target, sizeof target - 1);
        if (n <= 0) return;
        // readlink writes no terminating NUL, so the text is built from the returned length.
        std::string linkText(target, static_cast<size_t>(n));
        bool wasFolder = folder;
        if (linkText[0] == '/') {
            *this = FilePath(linkText, true);
        } else {
            // A relative target counts from the folder holding the link: /a/link pointing to
            // "../b" becomes /a/../b.
            toParent();
            appendRelative(linkText, true);
        }
        // Both branches parse the target as a file, so the caller's folder flag is put back.
        folder = wasFolder;
    }
}

}  // namespace qndl
