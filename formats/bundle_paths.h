// SPDX-License-Identifier: GPL-3.0-or-later
// Where the plug-in's bundle lies on disk: the bundle folder, the shared
// object and the Resources folder that holds the resource store and the
// user manuals.
//
// On Linux a bundle is found from an address inside its shared object
// (dladdr; the main program through /proc/self/exe, so a program started
// through PATH finds itself). The object is expected at
// <bundle>/Contents/<arch>/<object>, as in a VST3 bundle, or at
// <bundle>.lv2/<object> in an LV2 bundle; the Resources folder is the fixed
// <bundle>/Contents/Resources. An installed program at <prefix>/bin/<program>
// has the prefix as its bundle folder and <prefix>/share/sonavire-lumo as
// its Resources folder. The environment variable LUMO_BUNDLE_FOLDER,
// when set and not empty, names the plug-in's bundle folder instead (tests
// and the command-line host).
//
// Texts are plain byte strings. Failures: an unknown kind, no address or an
// address in no loaded object give "/tmp/"; an unknown bundle identifier
// prints "could not find bundle <identifier>" on standard error and gives
// the empty text, and with it the empty folder paths.
//
// Threads: message (reads the environment and the loader's tables only).
#pragma once

#include "bas/file_path.h"

#include <string>

namespace qndl {

inline constexpr const char* kPluginBundleIdentifier = "com.quendal.sonavire.lumo";
inline constexpr const char* kBundleFolderVariable = "LUMO_BUNDLE_FOLDER";
// The Resources folder relative to the bundle folder.
inline constexpr const char* kBundleResourcesPath = "Contents/Resources";
// The Resources folder of a program installed in <prefix>/bin, relative to
// the prefix.
inline constexpr const char* kInstalledResourcesPath = "share/sonavire-lumo";

enum BundlePathKind : int { kBundleFolderPath = 0, kBundleExecutablePath = 1, kBundleResourcesRelativePath = 2 };

// The bundle of the shared object that holds addressInBundle: its folder
// (kind 0, with a trailing "/"), the object itself (kind 1) or the relative
// Resources path (kind 2). "/tmp/" for a null address, an address in no
// loaded object or another kind.
std::string getBundlePath(const void* addressInBundle, int kind);

// The same from the absolute path of the object.
std::string bundlePathOfObject(const std::string& objectPath, int kind);

// The path of the loaded bundle with that identifier (only this plug-in's
// own is known); "" and a line on standard error when there is none.
std::string getBundlePathByIdentifier(const std::string& identifier, int kind);

// This plug-in's bundle folder; the empty path when it cannot be found.
FilePath getPluginBundleFolder();
// This plug-in's Resources folder as a folder path; empty with the bundle.
FilePath getPluginResourcesFolder();

// Opens the file `name` of the Resources folder with the desktop's default
// application (bas openUrl, no shell). A name that is no relative file
// name of that folder is refused.
void openBundledDocument(const std::string& name);

}  // namespace qndl
