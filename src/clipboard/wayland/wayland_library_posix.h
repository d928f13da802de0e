// SPDX-License-Identifier: MIT
// wayland_library_posix.h --- libwayland-client, opened only when the clipboard is wanted
//
// As with libxcb (x11/xcb_library_posix.h), the program is not linked with libwayland-client:
// OpenWaylandLibrary() opens libwayland-client.so.0 with dlopen and fills WaylandCalls, and
// the macros below send each call of the usual name through it, the calls the protocols'
// generated inline functions make included. Those headers therefore come after the macros.
// The protocols' interface descriptions, the core protocol's too, are generated into the
// program (wayland_library_posix.cpp), so that nothing but functions comes from the library.
#pragma once

#include <wayland-client-core.h>

// Every libwayland-client function our Wayland server and the generated code call.
#define QUORVEL_WAYLAND_FUNCTIONS(F)                                                               \
    F(wl_display_connect)                                                                          \
    F(wl_display_disconnect)                                                                       \
    F(wl_display_get_fd)                                                                           \
    F(wl_display_roundtrip)                                                                        \
    F(wl_display_prepare_read)                                                                     \
    F(wl_display_cancel_read)                                                                      \
    F(wl_display_read_events)                                                                      \
    F(wl_display_dispatch_pending)                                                                 \
    F(wl_display_flush)                                                                            \
    F(wl_proxy_marshal_flags)                                                                      \
    F(wl_proxy_get_version)                                                                        \
    F(wl_proxy_add_listener)                                                                       \
    F(wl_proxy_destroy)                                                                            \
    F(wl_proxy_get_user_data)                                                                      \
    F(wl_proxy_set_user_data)

namespace quorvel {

// One pointer per function, named call_<function> (a name the macros below leave alone).
struct WaylandFunctions {
#define QUORVEL_WAYLAND_POINTER(name) decltype(&::name) call_##name;
    QUORVEL_WAYLAND_FUNCTIONS(QUORVEL_WAYLAND_POINTER)
#undef QUORVEL_WAYLAND_POINTER
};
extern WaylandFunctions WaylandCalls;

// Opens libwayland-client for our Wayland server, once; false where it cannot be had or lacks
// a function.
bool OpenWaylandLibrary();

} // namespace quorvel

#define QUORVEL_WAYLAND_CALL(name) (::quorvel::WaylandCalls.call_##name)
#define wl_display_connect QUORVEL_WAYLAND_CALL(wl_display_connect)
#define wl_display_disconnect QUORVEL_WAYLAND_CALL(wl_display_disconnect)
#define wl_display_get_fd QUORVEL_WAYLAND_CALL(wl_display_get_fd)
#define wl_display_roundtrip QUORVEL_WAYLAND_CALL(wl_display_roundtrip)
#define wl_display_prepare_read QUORVEL_WAYLAND_CALL(wl_display_prepare_read)
#define wl_display_cancel_read QUORVEL_WAYLAND_CALL(wl_display_cancel_read)
#define wl_display_read_events QUORVEL_WAYLAND_CALL(wl_display_read_events)
#define wl_display_dispatch_pending QUORVEL_WAYLAND_CALL(wl_display_dispatch_pending)
#define wl_display_flush QUORVEL_WAYLAND_CALL(wl_display_flush)
#define wl_proxy_marshal_flags QUORVEL_WAYLAND_CALL(wl_proxy_marshal_flags)
#define wl_proxy_get_version QUORVEL_WAYLAND_CALL(wl_proxy_get_version)
#define wl_proxy_add_listener QUORVEL_WAYLAND_CALL(wl_proxy_add_listener)
#define wl_proxy_destroy QUORVEL_WAYLAND_CALL(wl_proxy_destroy)
#define wl_proxy_get_user_data QUORVEL_WAYLAND_CALL(wl_proxy_get_user_data)
#define wl_proxy_set_user_data QUORVEL_WAYLAND_CALL(wl_proxy_set_user_data)

// The protocols' client headers, generated at build time from the core protocol (wayland.xml)
// and wlroots' data-control.
#include <wayland-core-client.h>
#include <wlr-data-control-client.h>
