// SPDX-License-Identifier: MIT
// wayland_library_posix.cpp --- libwayland-client, opened only when the clipboard is wanted
#include "clipboard/wayland/wayland_library_posix.h"

#include <dlfcn.h>

// The protocols' interface tables, generated as C: compiled here as C++, after the headers that
// declare them with external linkage, so that they get the same compiler flags (hardening
// included) as the rest of the program. They are hidden: libwayland-client keeps its own copies
// of the core ones for itself.
#include <wayland-core-protocol.c>
#include <wlr-data-control-protocol.c>

namespace quorvel {

WaylandFunctions WaylandCalls;

template <typename Function> static bool Find(void *library, const char *name, Function *&slot) {
    slot = reinterpret_cast<Function *>(dlsym(library, name));
    return slot != nullptr;
}

bool OpenWaylandLibrary() {
    static enum { Untried, Opened, Missing } state = Untried;
    if (state != Untried) {
        return state == Opened;
    }
    state = Missing;
    // On its own, apart from libxcb: X11 still serves where this one is missing.
    void *library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return false;
    }
    WaylandFunctions found = {};
    bool all = true;
#define QUORVEL_WAYLAND_FIND(name) all = Find(library, #name, found.call_##name) && all;
    QUORVEL_WAYLAND_FUNCTIONS(QUORVEL_WAYLAND_FIND)
#undef QUORVEL_WAYLAND_FIND
    if (!all) {
        dlclose(library);
        return false;
    }
    WaylandCalls = found;
    state = Opened;
    return true;
}

} // namespace quorvel
