// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/bundle_paths.h"

#include "bas/open_url.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace qndl {

namespace {

constexpr const char* kNoBundlePath = "/tmp/";

// An address inside this plug-in's own shared object.
void ownSymbol() {}

std::string overriddenBundleFolder() {
    const char* value = std::getenv(kBundleFolderVariable);
    if (value == nullptr || *value == '\0') return std::string();
    std::string text(value);
    if (text.back() != '/') text += '/';
    return text;
}

std::string bundlePathOfObject(const std::string& objectPath, int kind) {
    if (kind == kBundleExecutablePath) return objectPath;
    if (kind == kBundleResourcesRelativePath) return kBundleResourcesPath;
    FilePath folder(objectPath, true);
    folder.toParent();
    // An LV2 bundle holds its object directly: <bundle>.lv2/<object>.
    const std::string lv2 = ".lv2";
    if (!folder.components.empty()) {
        const std::string& name = folder.components.back();
        if (name.size() > lv2.size() && name.compare(name.size() - lv2.size(), lv2.size(), lv2) == 0)
            return folder.toString();
    }
    // <bundle>/Contents/<arch>/<object>: three levels up.
    folder.toParent();
    folder.toParent();
    return folder.toString();
}

}  // namespace

std::string getBundlePath(const void* addressInBundle, int kind) {
    if (addressInBundle == nullptr || kind < kBundleFolderPath || kind > kBundleResourcesRelativePath)
        return kNoBundlePath;
    Dl_info info{};
    if (dladdr(addressInBundle, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0')
        return kNoBundlePath;
    // The main program's name may be relative ("./lumo"): the real path.
    char* real = realpath(info.dli_fname, nullptr);
    FilePath object(real != nullptr ? real : info.dli_fname, true);
    std::free(real);
    object.makeAbsolute();
    return bundlePathOfObject(object.toString(), kind);
}

std::string getBundlePathByIdentifier(const std::string& identifier, int kind) {
    if (identifier == kPluginBundleIdentifier) {
        const std::string overridden = overriddenBundleFolder();
        if (!overridden.empty()) {
            if (kind == kBundleFolderPath) return overridden;
            if (kind == kBundleResourcesRelativePath) return kBundleResourcesPath;
        }
        return getBundlePath(reinterpret_cast<const void*>(&ownSymbol), kind);
    }
    std::fprintf(stderr, "could not find bundle %s\n", identifier.c_str());
    return std::string();
}

FilePath getPluginBundleFolder() {
    return FilePath(getBundlePathByIdentifier(kPluginBundleIdentifier, kBundleFolderPath), false);
}

FilePath getPluginResourcesFolder() {
    const std::string folder = getBundlePathByIdentifier(kPluginBundleIdentifier, kBundleFolderPath);
    if (folder.empty()) return FilePath();
    return FilePath(folder, getBundlePathByIdentifier(kPluginBundleIdentifier, kBundleResourcesRelativePath), false);
}

void openBundledDocument(const std::string& name) {
    const FilePath folder = getPluginResourcesFolder();
    if (folder.isEmpty() || name.empty()) return;
    const FilePath file = folder.childFile(name);
    // One component below the folder: no "..", no sub-path.
    if (file.isInvalid() || file.components.size() != folder.components.size() + 1 || name == "." || name == "..")
        return;
    openUrl(file.toFileUrl());
}

}  // namespace qndl
