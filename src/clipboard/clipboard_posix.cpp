// clipboard_posix.cpp --- the clipboard through the desktop's own clipboard tool
//
// The C library has no clipboard, so the text goes to the tool the desktop already has:
// pbcopy on macOS; elsewhere wl-copy under Wayland, and xclip (or xsel) under X11, which also
// serves a Wayland session that has no wl-copy, through XWayland.
#include "clipboard/clipboard.h"
#include "clipboard/pipe_posix.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// How long a tool may take to read the text and hand it on; xclip, xsel and wl-copy leave a
// process behind that serves the clipboard, and return as soon as it runs.
constexpr long ToolWaitMilliseconds = 2000;
constexpr long PollMilliseconds = 5;

constexpr int MaxTools = 3;
using ToolCommand = const char *const *;

// The tools to try, best first; the first one found on PATH gets the text.
#if defined(__APPLE__)
static int ChooseTools(ToolCommand tools[MaxTools]) {
    static const char *const PasteboardCopy[] = {"pbcopy", nullptr};
    tools[0] = PasteboardCopy;
    return 1;
}
#else
static bool IsSet(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

static int ChooseTools(ToolCommand tools[MaxTools]) {
    static const char *const WaylandCopy[] = {"wl-copy", nullptr};
    static const char *const XclipCopy[] = {"xclip", "-selection", "clipboard", nullptr};
    static const char *const XselCopy[] = {"xsel", "--clipboard", "--input", nullptr};
    int count = 0;
    if (IsSet("WAYLAND_DISPLAY")) {
        tools[count++] = WaylandCopy;
    }
    if (IsSet("DISPLAY")) {
        tools[count++] = XclipCopy;
        tools[count++] = XselCopy;
    }
    return count;
}
#endif

// A pipe whose ends are closed when a tool starts, so that no tool (nor the clipboard server it
// leaves behind) holds the write end open and never sees the end of the text. The write end
// does not block: the text goes straight into the pipe's buffer (a password is far smaller than
// it), and a tool that stops reading cannot hold the program up.
static bool OpenPipe(int fds[2]) {
#if defined(__linux__)
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
#else
    if (pipe(fds) != 0) {
        return false;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
#endif
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    return true;
}

static bool AddDevNull(posix_spawn_file_actions_t *actions, int fd) {
    return posix_spawn_file_actions_addopen(actions, fd, "/dev/null", O_WRONLY, 0) == 0;
}

// Starts the tool, found on PATH, with the pipe's read end as its standard input and
// /dev/null as its standard output and error: the server it leaves behind must not keep this
// program's output open. Returns the process id, or -1 when the tool could not be started.
static pid_t StartTool(ToolCommand tool, int input) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return -1;
    }
    // With our own standard input closed the read end may already be descriptor 0; then it
    // only has to stay open across the start.
    const bool in_place = input == STDIN_FILENO;
    const bool ready =
        (in_place ? fcntl(input, F_SETFD, 0) == 0
                  : posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO) == 0) &&
        AddDevNull(&actions, STDOUT_FILENO) && AddDevNull(&actions, STDERR_FILENO);
    pid_t pid = -1;
    if (!ready || posix_spawnp(&pid, tool[0], &actions, nullptr, const_cast<char *const *>(tool),
                               environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (in_place) {
        fcntl(input, F_SETFD, FD_CLOEXEC);
    }
    return pid;
}

static long MillisecondsSince(const timespec &start) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// Waits for the tool itself, not for the server it forks, and never longer than
// ToolWaitMilliseconds: a tool that hangs is killed and reaped.
static void AwaitTool(pid_t pid) {
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            return;
        }
        if (MillisecondsSince(start) >= ToolWaitMilliseconds) {
            break;
        }
        const timespec pause = {0, PollMilliseconds * 1000000L};
        nanosleep(&pause, nullptr);
    }
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool WriteWithoutSigpipe(int fd, const char *data, std::size_t length) {
    sigset_t sigpipe;
    sigset_t old_mask;
    sigset_t pending;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &sigpipe, &old_mask);
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;

    bool complete = true;
    while (length > 0) {
        const ssize_t written = write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            complete = false;
            break;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }

    // Take away only a SIGPIPE this write raised; one that was pending before is not ours.
    if (!was_pending) {
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) == 1) {
            int taken = 0;
            sigwait(&sigpipe, &taken);
        }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    return complete;
}

void PutClipboardText(const char *text) {
    if (text == nullptr) {
        return;
    }
    ToolCommand tools[MaxTools];
    const int count = ChooseTools(tools);
    if (count == 0) {
        return;
    }
    const int saved_errno = errno;
    int fds[2];
    if (OpenPipe(fds)) {
        pid_t pid = -1;
        for (int i = 0; i < count && pid < 0; ++i) {
            pid = StartTool(tools[i], fds[0]);
        }
        close(fds[0]);
        if (pid > 0) {
            // A tool that quits early without reading just fails the write (EPIPE).
            WriteWithoutSigpipe(fds[1], text, std::strlen(text));
            close(fds[1]);
            AwaitTool(pid);
        } else {
            close(fds[1]);
        }
    }
    errno = saved_errno;
}
