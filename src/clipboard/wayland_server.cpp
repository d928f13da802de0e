// SPDX-License-Identifier: MIT
// wayland_server.cpp --- serving the Wayland clipboard ourselves, through wlroots' data-control
//
// Compositors built on wlroots (sway, Hyprland) and KDE's let a client without a window set the
// selection through zwlr_data_control_manager_v1. Our source offers the text under the usual
// text types and "secret" under x-kde-passwordManagerHint, which tells clipboard managers not
// to keep the copy. It ends when the compositor cancels it (another copy) or, once the clear
// time is up, when we destroy it: that empties the clipboard only while ours is on it, whereas
// setting an empty selection would also clear a copy made meanwhile. libwayland delivers
// events only to listeners, so this file has a few small ones; they only record what came.
#include "clipboard/deadline_posix.h"
#include "clipboard/native_server.h"

#include "clipboard/server_process_posix.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wlr-data-control-client.h>
// The protocol's interface tables, generated as C: compiled here as C++, after the header that
// declares them with external linkage, so that they get the same compiler flags (hardening
// included) as the rest of the program.
#include <wlr-data-control-protocol.c>

namespace quorvel {

// A text longer than a pipe's smallest buffer could not be written in one go without blocking;
// a password never is, and the tools serve such a text instead.
constexpr std::size_t MaxServedLength = 4096;
constexpr char PasswordHint[] = "x-kde-passwordManagerHint";
constexpr char Secret[] = "secret";
static const char *const TextTypes[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING",
                                        "STRING", "TEXT"};

struct WaylandServer {
    wl_display *display;
    wl_seat *seat;
    zwlr_data_control_manager_v1 *manager;
    zwlr_data_control_device_v1 *device;
    zwlr_data_control_source_v1 *source;
    zwlr_data_control_offer_v1 *selection; // the latest the device saw; null: empty
    bool cancelled; // another copy replaced ours, or the compositor refused it
    bool finished;  // the device is gone (its seat went away)
    const char *text;
    std::size_t length;
};

static void Global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                   uint32_t) {
    WaylandServer *server = static_cast<WaylandServer *>(data);
    if (server->seat == nullptr && std::strcmp(interface, wl_seat_interface.name) == 0) {
        server->seat =
            static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (server->manager == nullptr &&
               std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
        server->manager = static_cast<zwlr_data_control_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
    }
}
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
    server->selection = offer;
}
static void Finished(void *data, zwlr_data_control_device_v1 *) {
    static_cast<WaylandServer *>(data)->finished = true;
}
static void PrimarySelection(void *, zwlr_data_control_device_v1 *,
                             zwlr_data_control_offer_v1 *offer) {
    if (offer != nullptr) {
        zwlr_data_control_offer_v1_destroy(offer);
    }
}
static const zwlr_data_control_device_v1_listener DeviceListener = {DataOffer, Selection, Finished,
                                                                    PrimarySelection};

static bool IsTextType(const char *type) {
    for (const char *text_type : TextTypes) {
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
    const bool hint = std::strcmp(type, PasswordHint) == 0;
    if (hint || IsTextType(type)) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) {
            (void)!write(fd, hint ? Secret : server->text,
                         hint ? sizeof Secret - 1 : server->length);
        }
    }
    close(fd);
}
static void Cancelled(void *data, zwlr_data_control_source_v1 *) {
    static_cast<WaylandServer *>(data)->cancelled = true;
}
static const zwlr_data_control_source_v1_listener SourceListener = {Send, Cancelled};

// Finds the seat and data-control, and sets our source as the selection. Owned when, after a
// roundtrip, the device sees a selection and our source has not been cancelled.
static bool TakeClipboard(WaylandServer *server) {
    wl_registry *registry = wl_display_get_registry(server->display);
    wl_registry_add_listener(registry, &RegistryListener, server);
    if (wl_display_roundtrip(server->display) < 0 || server->seat == nullptr ||
        server->manager == nullptr) {
        return false;
    }
    server->device = zwlr_data_control_manager_v1_get_data_device(server->manager, server->seat);
    zwlr_data_control_device_v1_add_listener(server->device, &DeviceListener, server);
    server->source = zwlr_data_control_manager_v1_create_data_source(server->manager);
    zwlr_data_control_source_v1_add_listener(server->source, &SourceListener, server);
    for (const char *type : TextTypes) {
        zwlr_data_control_source_v1_offer(server->source, type);
    }
    zwlr_data_control_source_v1_offer(server->source, PasswordHint);
    zwlr_data_control_device_v1_set_selection(server->device, server->source);
    return wl_display_roundtrip(server->display) >= 0 && server->selection != nullptr &&
           !server->cancelled && !server->finished;
}

// Serves until our source is cancelled, the connection ends or the clear time is up; returns
// whether the time is up. Events libwayland has already read are handled before every wait.
static bool Serve(WaylandServer *server, int clear_seconds) {
    const Deadline clear_at = DeadlineIn(clear_seconds * 1000L);
    pollfd socket = {wl_display_get_fd(server->display), POLLIN, 0};
    for (;;) {
        while (wl_display_prepare_read(server->display) != 0) {
            if (wl_display_dispatch_pending(server->display) < 0) {
                return false;
            }
        }
        if (server->cancelled || server->finished || wl_display_flush(server->display) < 0) {
            wl_display_cancel_read(server->display);
            return false;
        }
        // Rounded up, so that poll() never wakes just before the time and spins.
        const long left = clear_seconds > 0 ? MillisecondsLeft(clear_at) + 1 : -1;
        if (clear_seconds > 0 && left <= 0) {
            wl_display_cancel_read(server->display);
            return true;
        }
        const int ready = poll(&socket, 1, static_cast<int>(left));
        if (ready > 0) {
            if (wl_display_read_events(server->display) < 0) {
                return false;
            }
        } else {
            wl_display_cancel_read(server->display);
            if (ready < 0 && errno != EINTR) {
                return false;
            }
        }
        if (wl_display_dispatch_pending(server->display) < 0) {
            return false;
        }
    }
}

bool ServeWaylandClipboard(const char *text, int clear_seconds, const Deadline &deadline,
                           const EndingSignalGuard &signals, int *signal_number) {
    const char *name = std::getenv("WAYLAND_DISPLAY");
    if (text == nullptr || name == nullptr || name[0] == '\0' ||
        std::strlen(text) > MaxServedLength) {
        return false;
    }
    const TakerStart start = ForkTaker();
    if (start.taker != 0) {
        return start.taker > 0 && AwaitTaker(start, deadline, signals, signal_number);
    }
    // The taker; only _exit from here on. A reader that closes its pipe while the taker is still
    // taking the clipboard must not end it by SIGPIPE, as it cannot end the server.
    std::signal(SIGPIPE, SIG_IGN);
    WaylandServer server = {};
    server.text = text;
    server.length = std::strlen(text);
    server.display = wl_display_connect(nullptr);
    if (server.display == nullptr || !TakeClipboard(&server)) {
        _exit(1);
    }
    DetachServer(start, wl_display_get_fd(server.display));
    if (Serve(&server, clear_seconds)) {
        // Destroying our own source empties the clipboard only if it still holds our copy.
        zwlr_data_control_source_v1_destroy(server.source);
        wl_display_roundtrip(server.display);
    }
    wl_display_disconnect(server.display);
    _exit(0);
}

} // namespace quorvel
