// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/bundle_paths.h"

#include "bas/open_url.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>

namespace qndl {

namespace {

// Locates the plug-in's bundle by asking the loader which object holds an address in this code,
// then reading the folder names above that object's real path. Lookups by identifier try the
// environment override first and fall back to the loader. The folder getters build on that lookup,
// and opening a document builds on the Resources folder. No result is cached, so a changed
// environment variable shows at the next call.
constexpr const char* kNoBundlePath = "/tmp/";

// An address inside this plug-in's own shared object.
void ownSymbol() {}

std::string overriddenBundleFolder() {
    const char* value = std::getenv(kBundleFolderVariable);
    // Unset and empty are treated alike; the empty result tells the caller to go on to the loader.
    if (value == nullptr || *value == '\0') return std::string();
    std::string text(value);
    // "/opt/lumo" becomes "/opt/lumo/", the same form as a folder found through the loader.
    if (text.back() != '/') text += '/';
    return text;
}

// The real path of the object that holds the address; the main program's
// from /proc/self/exe (the loader knows it by the name it was started
// with, which may be a bare name found through PATH).
std::string objectPathOf(const void* address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || info.dli_fname == nullptr)
        return std::string();
    // The loader leaves the link map name of the main program empty, which tells it apart from a
    // shared object.
    const bool mainProgram = map != nullptr && (map->l_name == nullptr || map->l_name[0] == '\0');
    const char* name = mainProgram ? "/proc/self/exe" : info.dli_fname;
    if (name[0] == '\0') return std::string();
    // realpath allocates the buffer that is freed below. When it fails, the unresolved name is
    // used and free(nullptr) does nothing.
    char* real = realpath(name, nullptr);
    FilePath object(real != nullptr ? real : name, true);
    std::free(real);
    object.makeAbsolute();
    return object.toString();
}

}  // namespace

std::string bundlePathOfObject(const std::string& objectPath, int kind) {
    if (kind == kBundleExecutablePath) return objectPath;
    FilePath folder(objectPath, true);
    folder.toParent();
    const std::string name = folder.components.empty() ? std::string() : folder.components.back();
    // An installed program: <prefix>/bin/<program>.
    if (name == "bin") {
        // This must come before the general Resources answer below, because an installed program
        // has another relative path.
        if (kind == kBundleResourcesRelativePath) return kInstalledResourcesPath;
        folder.toParent();
        return folder.toString();
    }
    if (kind == kBundleResourcesRelativePath) return kBundleResourcesPath;
    // An LV2 bundle holds its object directly: <bundle>.lv2/<object>.
    const std::string lv2 = ".lv2";
    // The strict comparison keeps a folder named just ".lv2" from counting as a bundle.
    if (name.size() > lv2.size() && name.compare(name.size() - lv2.size(), lv2.size(), lv2) == 0)
        return folder.toString();
    // <bundle>/Contents/<arch>/<object>: three levels up.
    folder.toParent();
    // For /x/A.vst3/Contents/arch/A.so the earlier step gave arch, the previous one Contents, and
    // this one reaches A.vst3.
    folder.toParent();
    return folder.toString();
}

std::string getBundlePath(const void* addressInBundle, int kind) {
    if (addressInBundle == nullptr || kind < kBundleFolderPath || kind > kBundleResourcesRelativePath)
        return kNoBundlePath;
    const std::string object = objectPathOf(addressInBundle);
    if (object.empty()) return kNoBundlePath;
    return bundlePathOfObject(object, kind);
}

std::string getBundlePathByIdentifier(const std::string& identifier, int kind) {
    if (identifier == kPluginBundleIdentifier) {
        const std::string overridden = overriddenBundleFolder();
        if (!overridden.empty()) {
            // The override answers the folder and Resources kinds. The executable kind falls
            // through, so it still names the object really loaded.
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
    // Without this stop, the relative Resources path would be joined to an empty folder.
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
