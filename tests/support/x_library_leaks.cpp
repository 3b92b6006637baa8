// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/x_library_leaks.h"

#include <dlfcn.h>

#include <initializer_list>

// LeakSanitizer looks this hook up by its C name, and each "leak:" line drops leaks whose stack
// passes through a matching module.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11.so\nleak:libXext.so\nleak:libXcursor.so\nleak:libXinerama.so\nleak:libXrender.so\n"
           "leak:libXrandr.so\nleak:libxcb.so\n";
}

namespace qndl::test {

void keepXLibrariesMapped() {
    // RTLD_NODELETE outlasts a later dlclose. A library that isn't installed is simply passed
    // over.
    for (const char* name : {"libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1", "libXrender.so.1",
                             "libXrandr.so.2"}) {
        (void)dlopen(name, RTLD_LAZY | RTLD_NODELETE);
    }
}

}  // namespace qndl::test
