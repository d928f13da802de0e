// SPDX-License-Identifier: MIT
// x11_server_posix.cpp --- serving the X11 clipboard ourselves, through libxcb
#include "clipboard/x11/x11_server_posix.h"

#include "clipboard/x11/xcb_library_posix.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace quorvel {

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
static_assert(AtomCount == X11AtomCount);
static const char *const AtomNames[AtomCount] = {
    "CLIPBOARD",  "TARGETS", "TIMESTAMP",     "UTF8_STRING", "text/plain;charset=utf-8",
    "text/plain", "TEXT",    PasswordHintType};

// Each X round trip is a wait on the X server, and a copy is over only once the selection is
// ours, so everything the take needs before that is asked in one go: the atoms, a window of our
// own that hears of property changes on itself, and an empty change to one of its properties.
// The PropertyNotify that answers the last carries the server's current time, which the
// selection must be owned with: giving it up later with CurrentTime could take away a copy
// made meanwhile. The X server answers requests in order, so an error about any of them comes
// before that event, and false is returned.
static bool PrepareToOwn(X11Server &server) {
    const xcb_setup_t *setup = xcb_get_setup(server.connection);
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (screens.rem == 0) {
        return false;
    }
    xcb_intern_atom_cookie_t cookies[AtomCount];
    for (int atom = 0; atom < AtomCount; ++atom) {
        cookies[atom] =
            xcb_intern_atom(server.connection, 0,
                            static_cast<uint16_t>(std::strlen(AtomNames[atom])), AtomNames[atom]);
    }
    server.window = xcb_generate_id(server.connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(server.connection, XCB_COPY_FROM_PARENT, server.window, screens.data->root, 0,
                      0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_EVENT_MASK, &events);
    xcb_change_property(server.connection, XCB_PROP_MODE_APPEND, server.window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(server.connection);
    bool timed = false;
    while (!timed) {
        xcb_generic_event_t *event = xcb_wait_for_event(server.connection);
        if (event == nullptr || event->response_type == 0) { // gone, or an error
            std::free(event);
            break;
        }
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<xcb_property_notify_event_t *>(event)->window == server.window) {
            server.owned_since = reinterpret_cast<xcb_property_notify_event_t *>(event)->time;
            timed = true;
        }
        std::free(event);
    }
    // The replies came before the event: collecting them waits no more.
    bool all = timed;
    for (int atom = 0; atom < AtomCount; ++atom) {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(server.connection, cookies[atom], nullptr);
        all = all && reply != nullptr;
        server.atoms[atom] = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
    }
    return all;
}

static bool OwnsClipboard(X11Server &server) {
    xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
        server.connection, xcb_get_selection_owner(server.connection, server.atoms[Clipboard]),
        nullptr);
    const bool ours = reply != nullptr && reply->owner == server.window;
    std::free(reply);
    return ours;
}

TakeResult TakeX11Clipboard(X11Server &server, const char *text) {
    server = {};
    const char *display = std::getenv("DISPLAY");
    if (text == nullptr || display == nullptr || display[0] == '\0' ||
        std::strlen(text) > MaxServedLength || !OpenXcbLibrary()) {
        return TakeResult::Unavailable;
    }
    server.text = text;
    server.length = std::strlen(text);
    server.connection = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(server.connection) != 0) {
        xcb_disconnect(server.connection);
        server.connection = nullptr;
        return TakeResult::Unreachable;
    }
    if (!PrepareToOwn(server)) {
        EndX11Server(server, false);
        return TakeResult::Refused;
    }
    xcb_set_selection_owner(server.connection, server.window, server.atoms[Clipboard],
                            server.owned_since);
    if (!OwnsClipboard(server)) {
        EndX11Server(server, false);
        return TakeResult::Refused;
    }
    return TakeResult::Taken;
}

// Puts the answer to one request on the requestor's property; false: a target we refuse.
static bool Answer(X11Server &server, xcb_atom_t target, xcb_window_t requestor,
                   xcb_atom_t property) {
    const xcb_atom_t *atoms = server.atoms;
    if (target == atoms[Targets]) {
        // The targets we answer, in our order of preference for a reader.
        const xcb_atom_t offered[] = {atoms[Targets],       atoms[Timestamp],   atoms[Utf8String],
                                      atoms[TextPlainUtf8], atoms[TextPlain],   XCB_ATOM_STRING,
                                      atoms[Text],          atoms[PasswordHint]};
        xcb_change_property(server.connection, XCB_PROP_MODE_REPLACE, requestor, property,
                            XCB_ATOM_ATOM, 32, sizeof offered / sizeof offered[0], offered);
        return true;
    }
    if (target == atoms[Timestamp]) {
        xcb_change_property(server.connection, XCB_PROP_MODE_REPLACE, requestor, property,
                            XCB_ATOM_INTEGER, 32, 1, &server.owned_since);
        return true;
    }
    if (target == atoms[PasswordHint]) {
        xcb_change_property(server.connection, XCB_PROP_MODE_REPLACE, requestor, property, target,
                            8, sizeof PasswordHintValue - 1, PasswordHintValue);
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
    xcb_change_property(server.connection, XCB_PROP_MODE_REPLACE, requestor, property, type, 8,
                        static_cast<uint32_t>(server.length), server.text);
    return true;
}

// The X clipboard conventions: a request made before we owned the selection is about an
// earlier owner's copy and is refused; CurrentTime (0) means now. Server times wrap around
// after 49 days, so they are compared by their difference.
static bool IsOurTime(const X11Server &server, xcb_timestamp_t time) {
    return time == XCB_CURRENT_TIME ||
           static_cast<int32_t>(static_cast<uint32_t>(time - server.owned_since)) >= 0;
}

static void AnswerRequest(X11Server &server, const xcb_selection_request_event_t *request) {
    // A client of the old conventions names no property: the answer goes on the target's.
    const xcb_atom_t property = request->property != XCB_NONE ? request->property : request->target;
    const bool ours = request->owner == server.window &&
                      request->selection == server.atoms[Clipboard] &&
                      IsOurTime(server, request->time);
    const bool answered = ours && Answer(server, request->target, request->requestor, property);
    xcb_selection_notify_event_t notify = {};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request->time;
    notify.requestor = request->requestor;
    notify.selection = request->selection;
    notify.target = request->target;
    notify.property = answered ? property : XCB_NONE;
    xcb_send_event(server.connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&notify));
}

// Handles one event; false once another client has taken the selection.
static bool Handle(X11Server &server, const xcb_generic_event_t *event) {
    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_REQUEST:
        AnswerRequest(server, reinterpret_cast<const xcb_selection_request_event_t *>(event));
        return true;
    case XCB_SELECTION_CLEAR:
        return reinterpret_cast<const xcb_selection_clear_event_t *>(event)->selection !=
               server.atoms[Clipboard];
    default:
        return true; // property changes, and errors about requestors that went away
    }
}

// Handles every event waiting, in xcb's queue or on the socket. False once the selection is
// taken.
static bool HandleEvents(X11Server &server) {
    for (;;) {
        xcb_generic_event_t *event = xcb_poll_for_event(server.connection);
        if (event == nullptr) {
            return true;
        }
        const bool serving = Handle(server, event);
        std::free(event);
        if (!serving) {
            return false;
        }
    }
}

ServeEnd ServeX11Clipboard(X11Server &server, const ServeLimits &limits) {
    const int socket = xcb_get_file_descriptor(server.connection);
    for (;;) {
        if (!HandleEvents(server)) {
            return ServeEnd::Replaced;
        }
        if (xcb_flush(server.connection) <= 0) {
            return ServeEnd::Lost;
        }
        // A flush that had to wait for the X server reads the events that came meanwhile into
        // xcb's queue, where poll() on the socket would never see them: a burst of requests
        // would stall until some other event arrived. Those are answered (and the answers
        // flushed) before sleeping.
        if (xcb_generic_event_t *queued = xcb_poll_for_queued_event(server.connection)) {
            const bool serving = Handle(server, queued);
            std::free(queued);
            if (!serving) {
                return ServeEnd::Replaced;
            }
            continue;
        }
        switch (WaitToServe(socket, limits)) {
        case ServeWait::Readable:
            break;
        case ServeWait::Signalled:
            return ServeEnd::Signalled;
        case ServeWait::TimeUp:
            return ServeEnd::TimeUp;
        case ServeWait::Failed:
            return ServeEnd::Lost;
        }
    }
}

void EndX11Server(X11Server &server, bool give_up) {
    if (server.connection == nullptr) {
        return;
    }
    // The time is the one we took the selection with: the X server ignores a change older
    // than the selection's last one, so this never takes away a copy made after ours.
    if (give_up && OwnsClipboard(server)) {
        xcb_set_selection_owner(server.connection, XCB_NONE, server.atoms[Clipboard],
                                server.owned_since);
        // Waited for with a round trip: a disconnect that overtook it would end the selection
        // by destroying our window instead, and a compositor that keeps copies (mutter) then
        // offers its saved copy of the password again.
        OwnsClipboard(server);
    }
    xcb_disconnect(server.connection);
    server.connection = nullptr;
}

} // namespace quorvel
