// SPDX-License-Identifier: MIT
// x11_server.cpp --- serving the X11 clipboard ourselves, through libxcb
//
// Our server owns the CLIPBOARD selection and answers each request for it with the text, or
// with "secret" for the type x-kde-passwordManagerHint, which tells clipboard managers not to
// keep the copy in their history. It ends when another client takes the selection, or gives the
// selection up when the clear time is up.
#include "clipboard/deadline_posix.h"
#include "clipboard/native_server.h"

#include "clipboard/server_process_posix.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace quorvel {

// A longer text would need the incremental transfer (INCR), which a password never does; the
// tools serve such a text instead.
constexpr std::size_t MaxServedLength = 4096;
constexpr char Secret[] = "secret";

// The atoms we answer with, in the order TARGETS lists them.
enum Atom : int {
    Clipboard,
    Targets,
    Timestamp,
    Utf8String,
    TextPlainUtf8,
    TextPlain,
    Text,
    PasswordHint,
    AtomCount
};
static const char *const AtomNames[AtomCount] = {"CLIPBOARD",
                                                 "TARGETS",
                                                 "TIMESTAMP",
                                                 "UTF8_STRING",
                                                 "text/plain;charset=utf-8",
                                                 "text/plain",
                                                 "TEXT",
                                                 "x-kde-passwordManagerHint"};

struct X11Server {
    xcb_connection_t *connection;
    xcb_window_t window;
    xcb_atom_t atoms[AtomCount];
    xcb_timestamp_t owned_since;
    const char *text;
    std::size_t length;
};

static bool InternAtoms(X11Server *server) {
    xcb_intern_atom_cookie_t cookies[AtomCount];
    for (int atom = 0; atom < AtomCount; ++atom) {
        cookies[atom] =
            xcb_intern_atom(server->connection, 0,
                            static_cast<uint16_t>(std::strlen(AtomNames[atom])), AtomNames[atom]);
    }
    bool all = true;
    for (int atom = 0; atom < AtomCount; ++atom) {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(server->connection, cookies[atom], nullptr);
        all = all && reply != nullptr;
        server->atoms[atom] = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
    }
    return all;
}

// A window of our own that hears of property changes on itself: the owner of the selection.
static bool CreateWindow(X11Server *server) {
    const xcb_setup_t *setup = xcb_get_setup(server->connection);
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (screens.rem == 0) {
        return false;
    }
    server->window = xcb_generate_id(server->connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    const xcb_void_cookie_t created = xcb_create_window_checked(
        server->connection, XCB_COPY_FROM_PARENT, server->window, screens.data->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_generic_error_t *error = xcb_request_check(server->connection, created);
    std::free(error);
    return error == nullptr;
}

// The server's current time, as a PropertyNotify on our own window carries it: the selection
// must be owned with a real time, or giving it up later could take away a copy made meanwhile.
static bool ServerTime(X11Server *server, xcb_timestamp_t *time) {
    xcb_change_property(server->connection, XCB_PROP_MODE_APPEND, server->window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(server->connection);
    while (xcb_generic_event_t *event = xcb_wait_for_event(server->connection)) {
        const bool found =
            (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<xcb_property_notify_event_t *>(event)->window == server->window;
        if (found) {
            *time = reinterpret_cast<xcb_property_notify_event_t *>(event)->time;
        }
        std::free(event);
        if (found) {
            return true;
        }
    }
    return false;
}

static bool OwnsClipboard(X11Server *server) {
    xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
        server->connection, xcb_get_selection_owner(server->connection, server->atoms[Clipboard]),
        nullptr);
    const bool ours = reply != nullptr && reply->owner == server->window;
    std::free(reply);
    return ours;
}

static bool TakeClipboard(X11Server *server) {
    if (!InternAtoms(server) || !CreateWindow(server) ||
        !ServerTime(server, &server->owned_since)) {
        return false;
    }
    xcb_set_selection_owner(server->connection, server->window, server->atoms[Clipboard],
                            server->owned_since);
    return OwnsClipboard(server);
}

// Puts the answer to one request on the requestor's property; false: a target we refuse.
static bool Answer(X11Server *server, xcb_atom_t target, xcb_window_t requestor,
                   xcb_atom_t property) {
    const xcb_atom_t *atoms = server->atoms;
    if (target == atoms[Targets]) {
        const xcb_atom_t offered[] = {atoms[Targets],       atoms[Timestamp],   atoms[Utf8String],
                                      atoms[TextPlainUtf8], atoms[TextPlain],   XCB_ATOM_STRING,
                                      atoms[Text],          atoms[PasswordHint]};
        xcb_change_property(server->connection, XCB_PROP_MODE_REPLACE, requestor, property,
                            XCB_ATOM_ATOM, 32, sizeof offered / sizeof offered[0], offered);
        return true;
    }
    if (target == atoms[Timestamp]) {
        xcb_change_property(server->connection, XCB_PROP_MODE_REPLACE, requestor, property,
                            XCB_ATOM_INTEGER, 32, 1, &server->owned_since);
        return true;
    }
    if (target == atoms[PasswordHint]) {
        xcb_change_property(server->connection, XCB_PROP_MODE_REPLACE, requestor, property, target,
                            8, sizeof Secret - 1, Secret);
        return true;
    }
    const bool text = target == atoms[Utf8String] || target == atoms[TextPlainUtf8] ||
                      target == atoms[TextPlain] || target == XCB_ATOM_STRING ||
                      target == atoms[Text];
    if (!text) {
        return false;
    }
    // TEXT lets the owner choose the encoding: a password is plain ASCII, which STRING holds.
    const xcb_atom_t type = target == atoms[Text] ? xcb_atom_t{XCB_ATOM_STRING} : target;
    xcb_change_property(server->connection, XCB_PROP_MODE_REPLACE, requestor, property, type, 8,
                        static_cast<uint32_t>(server->length), server->text);
    return true;
}

static void AnswerRequest(X11Server *server, const xcb_selection_request_event_t *request) {
    // A client of the old conventions names no property: the answer goes on the target's.
    const xcb_atom_t property = request->property != XCB_NONE ? request->property : request->target;
    const bool ours =
        request->owner == server->window && request->selection == server->atoms[Clipboard];
    const bool answered = ours && Answer(server, request->target, request->requestor, property);
    xcb_selection_notify_event_t notify = {};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request->time;
    notify.requestor = request->requestor;
    notify.selection = request->selection;
    notify.target = request->target;
    notify.property = answered ? property : XCB_NONE;
    xcb_send_event(server->connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&notify));
}

// Handles one event; false once another client has taken the selection.
static bool Handle(X11Server *server, const xcb_generic_event_t *event) {
    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_REQUEST:
        AnswerRequest(server, reinterpret_cast<const xcb_selection_request_event_t *>(event));
        return true;
    case XCB_SELECTION_CLEAR:
        return reinterpret_cast<const xcb_selection_clear_event_t *>(event)->selection !=
               server->atoms[Clipboard];
    default:
        return true; // property changes, and errors about requestors that went away
    }
}

// Serves until the selection is taken, the connection ends or the clear time is up; returns
// whether the time is up. xcb may already have read events that a poll() on the socket would
// never see again, so its queue is emptied before every wait.
static bool Serve(X11Server *server, int clear_seconds) {
    const Deadline clear_at = DeadlineIn(clear_seconds * 1000L);
    pollfd socket = {xcb_get_file_descriptor(server->connection), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(server->connection)) {
            const bool serving = Handle(server, event);
            std::free(event);
            if (!serving) {
                return false;
            }
        }
        if (xcb_flush(server->connection) <= 0) {
            return false;
        }
        // Rounded up, so that poll() never wakes just before the time and spins.
        const long left = clear_seconds > 0 ? MillisecondsLeft(clear_at) + 1 : -1;
        if (clear_seconds > 0 && left <= 0) {
            return true;
        }
        if (poll(&socket, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
            return false;
        }
    }
}

// Empties the clipboard, unless another client owns it by now. The time is the one we took
// the selection with: the server ignores a change older than the selection's last one, so
// this can never take away a copy made after ours.
static void GiveUp(X11Server *server) {
    if (OwnsClipboard(server)) {
        xcb_set_selection_owner(server->connection, XCB_NONE, server->atoms[Clipboard],
                                server->owned_since);
        xcb_flush(server->connection);
    }
}

bool ServeX11Clipboard(const char *text, int clear_seconds, const Deadline &deadline,
                       const EndingSignalGuard &signals, int *signal_number) {
    const char *display = std::getenv("DISPLAY");
    if (text == nullptr || display == nullptr || display[0] == '\0' ||
        std::strlen(text) > MaxServedLength) {
        return false;
    }
    const TakerStart start = ForkTaker();
    if (start.taker != 0) {
        return start.taker > 0 && AwaitTaker(start, deadline, signals, signal_number);
    }
    // The taker; only _exit from here on.
    X11Server server = {};
    server.text = text;
    server.length = std::strlen(text);
    server.connection = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(server.connection) != 0 || !TakeClipboard(&server)) {
        _exit(1);
    }
    DetachServer(start, xcb_get_file_descriptor(server.connection));
    if (Serve(&server, clear_seconds)) {
        GiveUp(&server);
    }
    xcb_disconnect(server.connection);
    _exit(0);
}

} // namespace quorvel
