// SPDX-License-Identifier: MIT
// x11_requestor.cpp --- an X11 client that asks the clipboard's owner for the text the way
// the test needs: a burst of requests, or one request for a given selection and time
//
//     x11_requestor burst COUNT            COUNT ConvertSelection requests at once; prints
//                                          "answered A of COUNT" and exits 0 only when every
//                                          one got its SelectionNotify
//     x11_requestor ask SELECTION TIME     one ConvertSelection; prints "answered TEXT" or
//                                          "refused"
//     x11_requestor forge SELECTION TIME   a SelectionRequest made up by us and sent straight
//                                          to the window owning CLIPBOARD, as any client may
//                                          send one; prints as "ask" does
//     x11_requestor gone SELECTION TIME    the same, naming our window as the requestor after
//                                          destroying it (a client that went away): the owner
//                                          gets BadWindow errors; prints "sent"
//
// TIME 0 is CurrentTime. A wait that hears nothing for SilenceSeconds ends with what has
// arrived so far (a hang detector: a server answers in milliseconds). Exit status 2 when the
// display cannot be reached or the arguments are wrong.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <xcb/xcb.h>

namespace {

constexpr int SilenceSeconds = 5;

struct Client {
    xcb_connection_t *connection;
    xcb_window_t window;
    xcb_atom_t clipboard;
    xcb_atom_t utf8;
    xcb_atom_t property;
};

xcb_atom_t Intern(xcb_connection_t *connection, const char *name) {
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

bool Connect(Client *client) {
    client->connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(client->connection) != 0) {
        return false;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(client->connection)).data;
    client->window = xcb_generate_id(client->connection);
    xcb_create_window(client->connection, XCB_COPY_FROM_PARENT, client->window, screen->root, 0, 0,
                      1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    client->clipboard = Intern(client->connection, "CLIPBOARD");
    client->utf8 = Intern(client->connection, "UTF8_STRING");
    client->property = Intern(client->connection, "QUORVEL_TEST_PASTE");
    return client->clipboard != XCB_NONE && client->utf8 != XCB_NONE &&
           client->property != XCB_NONE;
}

// The next event, or nullptr after SilenceSeconds without one (or when the connection ends).
xcb_generic_event_t *NextEvent(xcb_connection_t *connection) {
    for (;;) {
        if (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            return event;
        }
        if (xcb_connection_has_error(connection) != 0) {
            return nullptr;
        }
        pollfd socket = {xcb_get_file_descriptor(connection), POLLIN, 0};
        if (poll(&socket, 1, SilenceSeconds * 1000) <= 0) {
            return nullptr;
        }
    }
}

bool IsNotify(const xcb_generic_event_t *event) {
    return (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
}

int Burst(Client *client, long count) {
    for (long i = 0; i < count; ++i) {
        xcb_convert_selection(client->connection, client->window, client->clipboard, client->utf8,
                              client->property, XCB_CURRENT_TIME);
    }
    xcb_flush(client->connection);
    long answered = 0;
    while (answered < count) {
        xcb_generic_event_t *event = NextEvent(client->connection);
        if (event == nullptr) {
            break;
        }
        answered += IsNotify(event) ? 1 : 0;
        std::free(event);
    }
    std::printf("answered %ld of %ld\n", answered, count);
    return answered == count ? 0 : 1;
}

// Prints what the one SelectionNotify says.
int AwaitAnswer(Client *client) {
    for (;;) {
        xcb_generic_event_t *event = NextEvent(client->connection);
        if (event == nullptr) {
            std::printf("no answer\n");
            return 1;
        }
        if (!IsNotify(event)) {
            std::free(event);
            continue;
        }
        const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
        const xcb_atom_t property = notify->property;
        std::free(event);
        if (property == XCB_NONE) {
            std::printf("refused\n");
            return 0;
        }
        xcb_get_property_reply_t *reply =
            xcb_get_property_reply(client->connection,
                                   xcb_get_property(client->connection, 1, client->window, property,
                                                    XCB_ATOM_ANY, 0, 1024),
                                   nullptr);
        if (reply == nullptr) {
            std::printf("answered without a property\n");
            return 1;
        }
        std::printf("answered %.*s\n", xcb_get_property_value_length(reply),
                    static_cast<const char *>(xcb_get_property_value(reply)));
        std::free(reply);
        return 0;
    }
}

int Ask(Client *client, xcb_atom_t selection, xcb_timestamp_t time) {
    xcb_convert_selection(client->connection, client->window, selection, client->utf8,
                          client->property, time);
    xcb_flush(client->connection);
    return AwaitAnswer(client);
}

int Forge(Client *client, xcb_atom_t selection, xcb_timestamp_t time, bool gone) {
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        client->connection, xcb_get_selection_owner(client->connection, client->clipboard),
        nullptr);
    const xcb_window_t window = owner != nullptr ? owner->owner : XCB_NONE;
    std::free(owner);
    if (window == XCB_NONE) {
        std::printf("no owner\n");
        return 1;
    }
    if (gone) {
        xcb_destroy_window(client->connection, client->window);
    }
    xcb_selection_request_event_t request = {};
    request.response_type = XCB_SELECTION_REQUEST;
    request.time = time;
    request.owner = window;
    request.requestor = client->window;
    request.selection = selection;
    request.target = client->utf8;
    request.property = client->property;
    xcb_send_event(client->connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(client->connection);
    if (gone) {
        std::free(xcb_get_input_focus_reply(client->connection,
                                            xcb_get_input_focus(client->connection), nullptr));
        std::printf("sent\n");
        return 0;
    }
    return AwaitAnswer(client);
}

// The one request asked for; 2 for a command line it does not know.
int Run(Client *client, int argc, char **argv) {
    if (std::strcmp(argv[1], "burst") == 0) {
        return Burst(client, std::strtol(argv[2], nullptr, 10));
    }
    if (argc != 4) {
        return 2;
    }
    const xcb_atom_t selection = Intern(client->connection, argv[2]);
    const auto time = static_cast<xcb_timestamp_t>(std::strtoul(argv[3], nullptr, 10));
    if (std::strcmp(argv[1], "ask") == 0) {
        return Ask(client, selection, time);
    }
    const bool gone = std::strcmp(argv[1], "gone") == 0;
    if (gone || std::strcmp(argv[1], "forge") == 0) {
        return Forge(client, selection, time, gone);
    }
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    Client client = {};
    if (argc < 3 || !Connect(&client)) {
        std::fprintf(stderr, "usage: x11_requestor burst COUNT | ask|forge|gone SELECTION TIME\n");
        return 2;
    }
    const int status = Run(&client, argc, argv);
    // Disconnected, so that the sanitized build's leak check finds nothing of ours.
    xcb_disconnect(client.connection);
    return status;
}
