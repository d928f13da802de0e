// SPDX-License-Identifier: MIT
// wayland_server_posix.cpp --- serving the Wayland clipboard ourselves, through wlroots'
// data-control
//
// libwayland delivers events only to listeners, so this file has a few small ones; they only
// record what came.
#include "clipboard/wayland/wayland_server_posix.h"

#include "clipboard/wayland/wayland_library_posix.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace quorvel {

// Puts one text on the Wayland clipboard and answers paste requests for it over a single
// connection. TakeWaylandClipboard resets the state, connects and lets SetSelection bind the
// globals and claim the selection; after Taken, ServeWaylandClipboard runs the event loop, and
// EndWaylandServer closes the connection. The listeners get the WaylandServer's address as their
// data and report back through its fields, so the object must stay in place from taking to ending.
// The text is kept as a pointer, not copied, and must live as long.
static const char *const TextTypes[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING",
                                        "STRING", "TEXT"};

static void Global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                   uint32_t) {
    WaylandServer *server = static_cast<WaylandServer *>(data);
    // The null checks keep the first seat and the first manager announced; a second seat is
    // ignored, so only the first one's clipboard is served.
    if (server->seat == nullptr && std::strcmp(interface, wl_seat_interface.name) == 0) {
        server->seat =
            static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (server->manager == nullptr &&
               std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
        server->manager = static_cast<zwlr_data_control_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
    }
}
// Nothing is unbound here: the loss of the seat shows up as the device's finished event.
static void GlobalRemoved(void *, wl_registry *, uint32_t) {}
static const wl_registry_listener RegistryListener = {Global, GlobalRemoved};

// Offers are only counted, never read: each is destroyed once a newer selection replaces it.
static void DataOffer(void *, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *) {}
static void Selection(void *data, zwlr_data_control_device_v1 *,
                      zwlr_data_control_offer_v1 *offer) {
    WaylandServer *server = static_cast<WaylandServer *>(data);
    if (server->selection != nullptr) {
        zwlr_data_control_offer_v1_destroy(server->selection);
    }
    // A null offer means the clipboard is empty and is stored as such. With offers A, B and then
    // null, A is destroyed when B comes, B when null comes, and the field ends null.
    server->selection = offer;
}
static void Finished(void *data, zwlr_data_control_device_v1 *) {
    // Only a flag is set, since this runs inside a dispatch; the serve loop does the leaving.
    static_cast<WaylandServer *>(data)->finished = true;
}
static void PrimarySelection(void *, zwlr_data_control_device_v1 *,
                             zwlr_data_control_offer_v1 *offer) {
    // The primary selection plays no part here, so its offer is released at once instead of piling
    // up on a long-lived connection.
    if (offer != nullptr) {
        zwlr_data_control_offer_v1_destroy(offer);
    }
}
static const zwlr_data_control_device_v1_listener DeviceListener = {DataOffer, Selection, Finished,
                                                                    PrimarySelection};

static bool IsTextType(const char *type) {
    for (const char *text_type : TextTypes) {
        // The match is exact, case included: "text/plain;charset=UTF-8" is not one of ours.
        if (std::strcmp(type, text_type) == 0) {
            return true;
        }
    }
    return false;
}

// A paste: the text (or the hint) goes into the reader's pipe without ever waiting on it, so a
// reader that does not read cannot hold the server up. A type we did not offer gets nothing.
static void Send(void *data, zwlr_data_control_source_v1 *, const char *type, int32_t fd) {
    const WaylandServer *server = static_cast<const WaylandServer *>(data);
    const bool hint = std::strcmp(type, PasswordHintType) == 0;
    if (hint || IsTextType(type)) {
        const int flags = fcntl(fd, F_GETFL);
        // If the pipe cannot be made non-blocking, nothing is written, because the write could
        // then stall the event loop. The hint's length leaves out its terminating zero.
        if (flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) {
            (void)!write(fd, hint ? PasswordHintValue : server->text,
                         hint ? sizeof PasswordHintValue - 1 : server->length);
        }
    }
    // Closed on every path: the reader sees the end of the paste only once this write end is gone,
    // even when it got nothing.
    close(fd);
}
static void Cancelled(void *data, zwlr_data_control_source_v1 *) {
    static_cast<WaylandServer *>(data)->cancelled = true;
}
static const zwlr_data_control_source_v1_listener SourceListener = {Send, Cancelled};

// Finds the seat and data-control, and sets our source as the selection. Owned when, after a
// roundtrip, the device sees a selection and our source has not been cancelled.
static TakeResult SetSelection(WaylandServer &server) {
    wl_registry *registry = wl_display_get_registry(server.display);
    wl_registry_add_listener(registry, &RegistryListener, &server);
    // Globals arrive as events, so seat and manager are filled in only while this roundtrip
    // dispatches them.
    if (wl_display_roundtrip(server.display) < 0) {
        return TakeResult::Refused;
    }
    if (server.seat == nullptr || server.manager == nullptr) {
        return TakeResult::Unavailable; // GNOME, weston: no data-control
    }
    server.device = zwlr_data_control_manager_v1_get_data_device(server.manager, server.seat);
    zwlr_data_control_device_v1_add_listener(server.device, &DeviceListener, &server);
    server.source = zwlr_data_control_manager_v1_create_data_source(server.manager);
    zwlr_data_control_source_v1_add_listener(server.source, &SourceListener, &server);
    // Every type must be offered before set_selection; the protocol treats a later offer as an
    // error.
    for (const char *type : TextTypes) {
        zwlr_data_control_source_v1_offer(server.source, type);
    }
    zwlr_data_control_source_v1_offer(server.source, PasswordHintType);
    zwlr_data_control_device_v1_set_selection(server.device, server.source);
    // The roundtrip has to come first in this condition: it sends the requests and runs the
    // listeners that set the fields tested after it.
    const bool owned = wl_display_roundtrip(server.display) >= 0 && server.selection != nullptr &&
                       !server.cancelled && !server.finished;
    return owned ? TakeResult::Taken : TakeResult::Refused;
}

TakeResult TakeWaylandClipboard(WaylandServer &server, const char *text) {
    // Clears what an earlier attempt left; with display null, EndWaylandServer does nothing after
    // an early return.
    server = {};
    const char *name = std::getenv("WAYLAND_DISPLAY");
    // The null test guards strlen, and the library is opened last, only for a text that can be
    // served. A text of exactly MaxServedLength bytes passes.
    if (text == nullptr || name == nullptr || name[0] == '\0' ||
        std::strlen(text) > MaxServedLength || !OpenWaylandLibrary()) {
        return TakeResult::Unavailable;
    }
    // Set before the selection is taken, as a paste can already reach Send during SetSelection's
    // second roundtrip.
    server.text = text;
    server.length = std::strlen(text);
    server.display = wl_display_connect(nullptr);
    if (server.display == nullptr) {
        return TakeResult::Unreachable;
    }
    const TakeResult result = SetSelection(server);
    if (result != TakeResult::Taken) {
        EndWaylandServer(server, false);
    }
    return result;
}

ServeEnd ServeWaylandClipboard(WaylandServer &server, const ServeLimits &limits) {
    const int socket = wl_display_get_fd(server.display);
    for (;;) {
        // Events libwayland has already read are handled before every wait.
        while (wl_display_prepare_read(server.display) != 0) {
            if (wl_display_dispatch_pending(server.display) < 0) {
                return ServeEnd::Lost;
            }
        }
        // A successful prepare_read must be followed by read_events or cancel_read, so each exit
        // from here to the read cancels first.
        if (server.cancelled || server.finished) {
            wl_display_cancel_read(server.display);
            return ServeEnd::Replaced;
        }
        // Requests made by listeners, such as destroying an old offer, are only queued; they must
        // go out before the wait.
        if (wl_display_flush(server.display) < 0) {
            wl_display_cancel_read(server.display);
            return ServeEnd::Lost;
        }
        const ServeWait wait = WaitToServe(socket, limits);
        if (wait != ServeWait::Readable) {
            wl_display_cancel_read(server.display);
            return wait == ServeWait::Signalled ? ServeEnd::Signalled
                   : wait == ServeWait::TimeUp  ? ServeEnd::TimeUp
                                                : ServeEnd::Lost;
        }
        // read_events uses up the prepared read, even on failure, so no cancel follows.
        if (wl_display_read_events(server.display) < 0 ||
            wl_display_dispatch_pending(server.display) < 0) {
            return ServeEnd::Lost;
        }
    }
}

void EndWaylandServer(WaylandServer &server, bool give_up) {
    if (server.display == nullptr) {
        return;
    }
    // A cancelled source no longer holds the clipboard, so there is nothing to empty.
    if (give_up && server.source != nullptr && !server.cancelled) {
        zwlr_data_control_source_v1_destroy(server.source);
        // Waits until the compositor has handled the destroy request, which disconnecting at once
        // could leave unsent.
        wl_display_roundtrip(server.display);
    }
    wl_display_disconnect(server.display);
    // Makes a second call harmless.
    server.display = nullptr;
}

} // namespace quorvel
