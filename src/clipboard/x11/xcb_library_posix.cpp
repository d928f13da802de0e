// SPDX-License-Identifier: MIT
// xcb_library_posix.cpp --- libxcb, opened only when the clipboard is wanted
#include "clipboard/x11/xcb_library_posix.h"

#include <dlfcn.h>

namespace quorvel {

XcbFunctions XcbCalls;

template <typename Function> static bool Find(void *library, const char *name, Function *&slot) {
    slot = reinterpret_cast<Function *>(dlsym(library, name));
    return slot != nullptr;
}

bool OpenXcbLibrary() {
    static enum { Untried, Opened, Missing } state = Untried;
    if (state != Untried) {
        return state == Opened;
    }
    state = Missing;
    // Bound at once, so that a libxcb too old for a function fails here rather than in the
    // middle of a copy; kept local, so that its names never stand in for anyone else's.
    void *library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return false;
    }
    XcbFunctions found = {};
    bool all = true;
#define QUORVEL_XCB_FIND(name) all = Find(library, #name, found.call_##name) && all;
    QUORVEL_XCB_FUNCTIONS(QUORVEL_XCB_FIND)
#undef QUORVEL_XCB_FIND
    if (!all) {
        dlclose(library);
        return false;
    }
    XcbCalls = found;
    state = Opened;
    return true;
}

} // namespace quorvel
