// SPDX-License-Identifier: MIT
// xcb_library_posix.h --- libxcb, opened only when the clipboard is wanted
//
// The program is not linked with libxcb, so that a run without -c loads no desktop library and
// a machine without libxcb still runs it. OpenXcbLibrary() opens libxcb.so.1 with dlopen and
// fills XcbCalls with the functions our X11 server calls; the macros at the end of this header
// send each call of the usual name through that table. A function called but missing from the
// table fails the link, as the program has no libxcb to find it in.
#pragma once

#include <xcb/xcb.h>

// Every libxcb function our X11 server calls.
#define QUORVEL_XCB_FUNCTIONS(F)                                                                   \
    F(xcb_connect)                                                                                 \
    F(xcb_connection_has_error)                                                                    \
    F(xcb_disconnect)                                                                              \
    F(xcb_get_file_descriptor)                                                                     \
    F(xcb_get_setup)                                                                               \
    F(xcb_setup_roots_iterator)                                                                    \
    F(xcb_generate_id)                                                                             \
    F(xcb_create_window)                                                                           \
    F(xcb_intern_atom)                                                                             \
    F(xcb_intern_atom_reply)                                                                       \
    F(xcb_change_property)                                                                         \
    F(xcb_flush)                                                                                   \
    F(xcb_wait_for_event)                                                                          \
    F(xcb_poll_for_event)                                                                          \
    F(xcb_poll_for_queued_event)                                                                   \
    F(xcb_get_selection_owner)                                                                     \
    F(xcb_get_selection_owner_reply)                                                               \
    F(xcb_set_selection_owner)                                                                     \
    F(xcb_send_event)

namespace quorvel {

// One pointer per function, named call_<function> (a name the macros below leave alone).
struct XcbFunctions {
#define QUORVEL_XCB_POINTER(name) decltype(&::name) call_##name;
    QUORVEL_XCB_FUNCTIONS(QUORVEL_XCB_POINTER)
#undef QUORVEL_XCB_POINTER
};
extern XcbFunctions XcbCalls;

// Opens libxcb for our X11 server, once; false where it cannot be had or lacks a function (the
// tools serve then).
bool OpenXcbLibrary();

} // namespace quorvel

#define QUORVEL_XCB_CALL(name) (::quorvel::XcbCalls.call_##name)
#define xcb_connect QUORVEL_XCB_CALL(xcb_connect)
#define xcb_connection_has_error QUORVEL_XCB_CALL(xcb_connection_has_error)
#define xcb_disconnect QUORVEL_XCB_CALL(xcb_disconnect)
#define xcb_get_file_descriptor QUORVEL_XCB_CALL(xcb_get_file_descriptor)
#define xcb_get_setup QUORVEL_XCB_CALL(xcb_get_setup)
#define xcb_setup_roots_iterator QUORVEL_XCB_CALL(xcb_setup_roots_iterator)
#define xcb_generate_id QUORVEL_XCB_CALL(xcb_generate_id)
#define xcb_create_window QUORVEL_XCB_CALL(xcb_create_window)
#define xcb_intern_atom QUORVEL_XCB_CALL(xcb_intern_atom)
#define xcb_intern_atom_reply QUORVEL_XCB_CALL(xcb_intern_atom_reply)
#define xcb_change_property QUORVEL_XCB_CALL(xcb_change_property)
#define xcb_flush QUORVEL_XCB_CALL(xcb_flush)
#define xcb_wait_for_event QUORVEL_XCB_CALL(xcb_wait_for_event)
#define xcb_poll_for_event QUORVEL_XCB_CALL(xcb_poll_for_event)
#define xcb_poll_for_queued_event QUORVEL_XCB_CALL(xcb_poll_for_queued_event)
#define xcb_get_selection_owner QUORVEL_XCB_CALL(xcb_get_selection_owner)
#define xcb_get_selection_owner_reply QUORVEL_XCB_CALL(xcb_get_selection_owner_reply)
#define xcb_set_selection_owner QUORVEL_XCB_CALL(xcb_set_selection_owner)
#define xcb_send_event QUORVEL_XCB_CALL(xcb_send_event)
