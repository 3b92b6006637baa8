// SPDX-License-Identifier: GPL-3.0-or-later
// A file-system path as a value: a root text (empty on this system), an
// absolute flag, a folder flag, an invalid flag and the list of components.
//
// Texts are parsed by splitting on "/": a leading "/" makes the path
// absolute, empty components are skipped ("//a//b" is /a/b), and a NUL
// character anywhere makes the path invalid. An invalid path prints as the
// empty text. Printing gives the root, "/" when absolute, the components
// joined by "/", and a trailing "/" for a folder path unless asked to omit
// it. Nothing is normalised: "." and ".." stay components.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qndl {

struct FileStatus {
    bool exists = false;
    bool isFolder = false;
    int64_t modificationTime = 0;  // seconds since the epoch
    int64_t size = 0;
};

class FilePath {
public:
    // The empty relative path: no root, no components, not absolute, not a
    // folder, valid.
    FilePath();
    // Parses a path text; an empty text gives the empty path.
    FilePath(const std::string& text, bool isFile);
    // A folder text joined with a relative text; invalid when the relative
    // text is absolute.
    FilePath(const std::string& folderText, const std::string& relativeText, bool isFile);
    // A special folder (specialFolderPath) followed by relative texts; an
    // invalid path when the special folder cannot be found.
    FilePath(int specialFolder, const std::string& relativeText, bool isFile);
    FilePath(int specialFolder, const std::string& folderText, const std::string& relativeText, bool isFile);

    std::string root;
    bool absolute = false;
    bool folder = false;
    bool invalid = false;
    std::vector<std::string> components;

    bool isAbsolute() const { return absolute; }
    bool isFolder() const { return folder; }
    bool isFile() const { return !folder; }
    bool isInvalid() const { return invalid; }
    bool isEmpty() const { return components.empty() && !absolute && root.empty(); }

    std::string toString(bool omitTrailingSlash = false) const;
    // "file://" and the text without trailing slash; control characters,
    // bytes 127 and above and "%" are escaped as "%XX". "" when invalid.
    std::string toFileUrl() const;

    void clear();
    // Parses a relative text and appends its components; the result is a
    // file or folder path by the flag. An absolute text or a NUL makes the
    // path invalid.
    FilePath& appendRelative(const std::string& text, bool isFile);
    FilePath childFile(const std::string& relativeText) const;
    FilePath childFolder(const std::string& relativeText) const;
    // Replaces the last component of a file path, or appends the name to a
    // folder path and makes it a file path. A name that is no valid
    // component makes the path invalid.
    void setFileName(const std::string& name);
    // Drops the last component, if any; the result is a folder path.
    void toParent();
    FilePath parent() const;

    // Component n places from the end (0 = the last); "" when there are
    // fewer.
    std::string componentFromEnd(int n) const;
    // The same without its extension (from its last "." that is not its
    // first character).
    std::string baseNameFromEnd(int n) const;
    // The text after the last "." of the last component ("" without a dot)
    // equals the extension, ignoring ASCII case.
    bool hasExtension(const std::string& extension) const;
    // Cuts the last component at its last "." unless that is its first
    // character; returns whether it cut.
    [[nodiscard]] bool removeExtension();
    // Appends "." and the extension to the last component; an extension
    // that begins with "." is a broken invariant.
    void addExtension(const std::string& extension);

    // Same root and absolute flag, and these components begin the other's.
    bool isPrefixOf(const FilePath& other) const;

    static bool isValidNameChar(char c) { return c != '/' && c != '\0'; }
    // True when the text can be one component: not empty, no "/", no NUL.
    static bool isValidName(const std::string& text);

    // Component count, root, components, absolute and folder flags.
    bool operator==(const FilePath& other) const;
    bool operator!=(const FilePath& other) const { return !(*this == other); }
    // Fewer components first, then root, absolute flag, components in byte
    // order, folders after files.
    bool operator<(const FilePath& other) const;

    // File-system operations on the path's text.
    // Makes the folder and its missing parents (mode 0777, parents first);
    // true when it is a folder afterwards. False for a file path or a path
    // without components.
    [[nodiscard]] bool createFolders() const;
    // Exists, and is a folder exactly when this is a folder path.
    bool exists() const;
    FileStatus status() const;
    // Deletes the file (or the empty folder for a folder path); true when it
    // is gone afterwards.
    [[nodiscard]] bool remove() const;
    // Renames the existing file; false when it does not exist or the
    // rename fails.
    [[nodiscard]] bool renameTo(const FilePath& target) const;
    // A relative path gets the working folder in front; unchanged when that
    // cannot be read.
    void makeAbsolute();
    // Follows symbolic links until the path is no link, at most 100 times.
    void resolveLinks();

private:
    void parseInto(const std::string& text);
};

}  // namespace qndl
