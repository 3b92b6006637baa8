// SPDX-License-Identifier: GPL-3.0-or-later
// The build step that writes the LV2 bundle's manifest.ttl, dsp.ttl and
// ui.ttl: it loads the built LV2 object and asks JUCE's wrapper to describe
// the plug-in (its "turtle recall" extension), as JUCE's own helper does.
// Before that it points the instance it starts at the build tree: the
// resource store of the build's bundle folder (so the manifest lists the
// real program names) and user folders inside the build folder (so the
// build writes nothing into the building user's home).
//
//     juce_lv2_helper "<build>/.../Sonavire LUMO.lv2/Sonavire LUMO.so"
//
// Threads: main (a program of its own).
// Failure: exit status 1 with a line on standard error when the object
// cannot be loaded or has no recall extension; the wrapper's status else.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef LUMO_HELPER_BUNDLE_FOLDER
#error "LUMO_HELPER_BUNDLE_FOLDER names the build's bundle folder"
#endif
#ifndef LUMO_HELPER_HOME
#error "LUMO_HELPER_HOME names the helper's home folder in the build tree"
#endif

namespace {

// The first fields of LV2's descriptor, up to the extension-data query
// (the layout LV2 keeps for compatibility).
struct Lv2Descriptor {
    const void* fields[7];
    const void* (*extensionData)(const char* uri);
};

struct RecallFeature {
    int (*doRecall)(const char* libraryPath);
};

constexpr const char* kRecallUri = "https://lv2-extensions.juce.com/turtle_recall";

void makeFolder(const std::string& path) { (void)::mkdir(path.c_str(), 0755); }

// Every folder the instance may write to, inside the build tree.
void pointUserFoldersAtTheBuild() {
    const std::string home = LUMO_HELPER_HOME;
    makeFolder(home);
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {
        {"HOME", ""},
        {"XDG_CONFIG_HOME", "/.config"},
        {"XDG_DATA_HOME", "/.local/share"},
        {"XDG_CACHE_HOME", "/.cache"},
        {"XDG_STATE_HOME", "/.local/state"},
        {"XDG_DOCUMENTS_DIR", "/Documents"},
        {"LUMO_USERS_DIR", "/users"},
        {"LUMO_DOCUMENTS_DIR", "/Documents"},
        {"LUMO_USER_DATA_DIR", "/.local/share"},
        {"LUMO_USER_CONFIG_DIR", "/.config"},
        {"LUMO_SYSTEM_DATA_DIR", "/system"},
        {"TEMP", "/tmp"},
        {"TMPDIR", "/tmp"},
    };
    for (const auto& f : folders) ::setenv(f.variable, (home + f.folder).c_str(), 1);
    ::setenv("LUMO_BUNDLE_FOLDER", LUMO_HELPER_BUNDLE_FOLDER, 1);
    // No window is opened: the description needs no display.
    ::unsetenv("DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LV2-OBJECT\n", argv[0]);
        return 1;
    }
    pointUserFoldersAtTheBuild();
    void* handle = ::dlopen(argv[1], RTLD_LAZY);
    if (handle == nullptr) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 1;
    }
    using GetDescriptor = const Lv2Descriptor* (*)(std::uint32_t);
    const auto getDescriptor = reinterpret_cast<GetDescriptor>(::dlsym(handle, "lv2_descriptor"));
    const Lv2Descriptor* descriptor = getDescriptor != nullptr ? getDescriptor(0) : nullptr;
    const auto* recall = descriptor != nullptr && descriptor->extensionData != nullptr
                             ? static_cast<const RecallFeature*>(descriptor->extensionData(kRecallUri))
                             : nullptr;
    if (recall == nullptr || recall->doRecall == nullptr) {
        std::fprintf(stderr, "%s: no LV2 description to write\n", argv[1]);
        return 1;
    }
    return recall->doRecall(argv[1]);
}
