// SPDX-License-Identifier: MIT
// clipboard_posix.cpp --- the clipboard through the desktop's own clipboard tool
//
// The C library has no clipboard, so the text goes to the tool the desktop already has:
// pbcopy on macOS; elsewhere wl-copy under Wayland, and xclip (or xsel) under X11, which also
// serves a Wayland session through XWayland. A tool that cannot be started or fails hands on
// to the next one, all within one bounded wait.
//
// With a clear time (QUORVEL_CLIP_TIME) the tool runs in the foreground under a detached
// keeper of ours, which ends it when the time is up. A foreground tool serves the clipboard
// only while it runs and exits by itself once something else is copied, so ending it clears
// our own copy and nothing else, without reading anyone's clipboard.
#include "clipboard/clear_time.h"
#include "clipboard/clipboard.h"
#include "clipboard/native_server.h"
#include "clipboard/pipe_posix.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// The whole copy, every tool tried included, takes at most this long; xclip, xsel and wl-copy
// leave a process behind that serves the clipboard, and return as soon as it runs.
constexpr long CopyWaitMilliseconds = 2000;
constexpr long PollMilliseconds = 2;
// A foreground tool that cannot serve (no display, no server) fails at once; one still
// running after this long serves the clipboard.
constexpr long ServeCheckMilliseconds = 100;
// How long the keeper lets a tool it ends clean up before it kills it.
constexpr long StopWaitMilliseconds = 1000;
constexpr long KeepPollMilliseconds = 1000;

constexpr int MaxTools = 3;
using ToolCommand = const char *const *;

struct Tool {
    ToolCommand copy;   // copies and returns, leaving a server behind
    ToolCommand serve;  // serves in the foreground until it is ended; null: cannot
    bool leaves_buffer; // wl-copy: a stopped tool leaves its temporary file (see below)
};

// The tools to try, best first.
#if defined(__APPLE__)
static int ChooseTools(Tool tools[MaxTools]) {
    static const char *const PasteboardCopy[] = {"pbcopy", nullptr};
    tools[0] = {PasteboardCopy, nullptr, false};
    return 1;
}
#else
static bool IsSet(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

static int ChooseTools(Tool tools[MaxTools]) {
    // A type, so that wl-copy guesses none: guessing runs helpers (xdg-mime and others) on a
    // temporary file that holds the password.
    static const char *const WaylandCopy[] = {"wl-copy", "--type", "text/plain", nullptr};
    static const char *const WaylandServe[] = {"wl-copy", "--foreground", "--type", "text/plain",
                                               nullptr};
    static const char *const XclipCopy[] = {"xclip", "-selection", "clipboard", nullptr};
    static const char *const XclipServe[] = {"xclip", "-quiet", "-selection", "clipboard", nullptr};
    static const char *const XselCopy[] = {"xsel", "--clipboard", "--input", nullptr};
    static const char *const XselServe[] = {"xsel", "--nodetach", "--clipboard", "--input",
                                            nullptr};
    int count = 0;
    if (IsSet("WAYLAND_DISPLAY")) {
        tools[count++] = {WaylandCopy, WaylandServe, true};
    }
    if (IsSet("DISPLAY")) {
        tools[count++] = {XclipCopy, XclipServe, false};
        tools[count++] = {XselCopy, XselServe, false};
    }
    return count;
}
#endif

static timespec Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

static timespec Later(const timespec &start, long milliseconds) {
    timespec later = start;
    later.tv_sec += milliseconds / 1000;
    later.tv_nsec += (milliseconds % 1000) * 1000000L;
    if (later.tv_nsec >= 1000000000L) {
        later.tv_sec += 1;
        later.tv_nsec -= 1000000000L;
    }
    return later;
}

static long MillisecondsUntil(const timespec &deadline) {
    const timespec now = Now();
    return (deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
}

// SIGINT, SIGTERM and SIGHUP end the program. While a tool of ours runs they stop it first,
// then end the program as they would have; the process id is recorded with them blocked, so a
// handler never misses a tool that has just started. A server a finished tool left behind is
// not ours to stop. The keeper of a clear time gets the signal passed on, so that it ends its
// tool in order.
static const int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int EndingSignalCount = 3;
static struct sigaction PreviousActions[EndingSignalCount];
static bool Handled[EndingSignalCount];
static struct sigaction PreviousChildAction;
static volatile std::sig_atomic_t RunningTool = 0;
static volatile std::sig_atomic_t RunningKeeper = 0;
// In the keeper: the ending signal it got, handled once its tool is ended.
static volatile std::sig_atomic_t KeeperSignal = 0;

static void StopToolAndEnd(int signal_number) {
    const int saved_errno = errno;
    const pid_t tool = RunningTool;
    if (tool > 0) {
        kill(tool, SIGKILL);
    }
    const pid_t keeper = RunningKeeper;
    if (keeper > 0) {
        kill(keeper, signal_number);
    }
    for (int i = 0; i < EndingSignalCount; ++i) {
        if (EndingSignals[i] == signal_number) {
            sigaction(signal_number, &PreviousActions[i], nullptr);
        }
    }
    // Blocked while this handler runs: delivered with the previous action once it returns.
    raise(signal_number);
    errno = saved_errno;
}

static void EndingSignalSet(sigset_t *set) {
    sigemptyset(set);
    for (const int signal_number : EndingSignals) {
        sigaddset(set, signal_number);
    }
}

// A signal the caller ignores stays ignored. SIGCHLD gets its default action meanwhile: set to
// be ignored, it would reap the tools before their exit status could be read.
static void HandleEndingSignals() {
    struct sigaction action = {};
    action.sa_handler = StopToolAndEnd;
    EndingSignalSet(&action.sa_mask);
    for (int i = 0; i < EndingSignalCount; ++i) {
        Handled[i] = sigaction(EndingSignals[i], nullptr, &PreviousActions[i]) == 0 &&
                     PreviousActions[i].sa_handler != SIG_IGN &&
                     sigaction(EndingSignals[i], &action, nullptr) == 0;
    }
    struct sigaction child = {};
    child.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &child, &PreviousChildAction);
}

static void RestoreSignals() {
    for (int i = 0; i < EndingSignalCount; ++i) {
        if (Handled[i]) {
            sigaction(EndingSignals[i], &PreviousActions[i], nullptr);
        }
    }
    sigaction(SIGCHLD, &PreviousChildAction, nullptr);
}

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

// The highest descriptor number there can be, for the loops below.
static int DescriptorLimit() {
    const long limit = sysconf(_SC_OPEN_MAX);
    return limit > 0 && limit < 1048576 ? static_cast<int>(limit) : 1048576;
}

void MarkCloseOnExecFrom(int lowest) {
    const int saved_errno = errno;
#if defined(SYS_close_range) && defined(CLOSE_RANGE_CLOEXEC)
    // Linux 5.11 and later in one call; older kernels refuse the flag.
    if (syscall(SYS_close_range, lowest, ~0U, CLOSE_RANGE_CLOEXEC) == 0) {
        errno = saved_errno;
        return;
    }
#endif
    const int limit = DescriptorLimit();
    for (int fd = lowest; fd < limit; ++fd) {
        const int flags = fcntl(fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) {
            fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
    }
    errno = saved_errno;
}

void CloseDescriptorsFrom(int lowest) {
    const int saved_errno = errno;
#if defined(SYS_close_range)
    if (syscall(SYS_close_range, lowest, ~0U, 0) == 0) {
        errno = saved_errno;
        return;
    }
#endif
    const int limit = DescriptorLimit();
    for (int fd = lowest; fd < limit; ++fd) {
        close(fd);
    }
    errno = saved_errno;
}

// The tool must get no descriptor above the standard three: glibc 2.34 and later close them
// in the child; elsewhere they are marked close-on-exec in this process beforehand (this
// program starts nothing else, so it loses nothing by it).
static bool AddCloseFromThree(posix_spawn_file_actions_t *actions) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    return posix_spawn_file_actions_addclosefrom_np(actions, 3) == 0;
#else
    (void)actions;
    MarkCloseOnExecFrom(3);
    return true;
#endif
}

static bool AddDevNull(posix_spawn_file_actions_t *actions, int fd) {
    return posix_spawn_file_actions_addopen(actions, fd, "/dev/null", O_WRONLY, 0) == 0;
}

// Starts the tool, found on PATH, with the pipe's read end as its standard input, /dev/null as
// its standard output and error and no other descriptor: the server it leaves behind must not
// keep this program's output, or any descriptor of our caller, open. Returns the process id,
// recorded for the signal handler, or -1 when the tool could not be started.
static pid_t StartTool(ToolCommand tool, int input) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return -1;
    }
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    sigset_t ending;
    sigset_t old_mask;
    EndingSignalSet(&ending);
    pthread_sigmask(SIG_BLOCK, &ending, &old_mask);

    // With our own standard input closed the read end may already be descriptor 0; then it
    // only has to stay open across the start.
    const bool in_place = input == STDIN_FILENO;
    const bool ready =
        (in_place ? fcntl(input, F_SETFD, 0) == 0
                  : posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO) == 0) &&
        AddDevNull(&actions, STDOUT_FILENO) && AddDevNull(&actions, STDERR_FILENO) &&
        AddCloseFromThree(&actions) && posix_spawnattr_setsigmask(&attributes, &old_mask) == 0 &&
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK) == 0;
    pid_t pid = -1;
    if (!ready || posix_spawnp(&pid, tool[0], &actions, &attributes,
                               const_cast<char *const *>(tool), environ) != 0) {
        pid = -1;
    }
    RunningTool = pid > 0 ? pid : 0;
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);

    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (in_place) {
        fcntl(input, F_SETFD, FD_CLOEXEC);
    }
    return pid;
}

// Reaps the tool if it has ended; its record goes with it, with the signals blocked, so that
// a handler never stops a process id that may already belong to another process.
static bool Reap(pid_t pid, int options, int *status) {
    sigset_t ending;
    sigset_t old_mask;
    EndingSignalSet(&ending);
    pthread_sigmask(SIG_BLOCK, &ending, &old_mask);
    pid_t done;
    do {
        done = waitpid(pid, status, options);
    } while (done < 0 && errno == EINTR);
    const bool ended = done == pid || done < 0;
    if (ended) {
        RunningTool = 0;
        if (done < 0) {
            *status = -1; // reaped by someone else: its status is gone, no success
        }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    return ended;
}

// Waits until the tool ends or the deadline passes (or, in the keeper when asked, an ending
// signal comes), looking every poll_ms. Returns whether it ended, and with it whether it
// exited with status 0.
static bool AwaitTool(pid_t pid, const timespec &deadline, long poll_ms, bool until_signal,
                      bool *succeeded) {
    for (;;) {
        int status = 0;
        if (Reap(pid, WNOHANG, &status)) {
            *succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            return true;
        }
        long left = MillisecondsUntil(deadline);
        if (left <= 0 || (until_signal && KeeperSignal != 0)) {
            return false;
        }
        if (left > poll_ms) {
            left = poll_ms;
        }
        const timespec pause = {left / 1000, (left % 1000) * 1000000L};
        nanosleep(&pause, nullptr);
    }
}

static void KillTool(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    Reap(pid, 0, &status);
}

// Starts the tool on a fresh pipe and hands it the text. Returns its process id, or -1.
static pid_t HandOver(ToolCommand tool, const char *text) {
    int fds[2];
    if (!OpenPipe(fds)) {
        return -1;
    }
    const pid_t pid = StartTool(tool, fds[0]);
    close(fds[0]);
    if (pid > 0) {
        // A tool that quits early without reading just fails the write (EPIPE).
        WriteWithoutSigpipe(fds[1], text, std::strlen(text));
    }
    close(fds[1]);
    return pid;
}

// wl-copy keeps the text in /tmp/wl-copy-buffer-XXXXXX/stdin while it serves and removes it
// when it ends by itself, but not when it is stopped. So the file of a copy we stopped is
// removed: a private directory of this user holding a file with exactly this text.
static bool HoldsText(int file, const char *text) {
    struct stat info;
    const std::size_t length = std::strlen(text);
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
        info.st_size != static_cast<off_t>(length)) {
        return false;
    }
    char chunk[256];
    std::size_t offset = 0;
    for (;;) {
        const ssize_t got = read(file, chunk, sizeof chunk);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return offset == length;
        }
        const std::size_t size = static_cast<std::size_t>(got);
        if (offset + size > length || std::memcmp(chunk, text + offset, size) != 0) {
            return false;
        }
        offset += size;
    }
}

static void RemoveWaylandBuffer(const char *text) {
    static const char Prefix[] = "wl-copy-buffer-";
    DIR *temporary = opendir("/tmp");
    if (temporary == nullptr) {
        return;
    }
    while (const dirent *entry = readdir(temporary)) {
        if (std::strncmp(entry->d_name, Prefix, sizeof Prefix - 1) != 0) {
            continue;
        }
        char path[64];
        const int size = std::snprintf(path, sizeof path, "/tmp/%s", entry->d_name);
        if (size <= 0 || size >= static_cast<int>(sizeof path)) {
            continue;
        }
        const int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) {
            continue;
        }
        struct stat info;
        if (fstat(folder, &info) == 0 && info.st_uid == geteuid() && (info.st_mode & 077) == 0) {
            const int file = openat(folder, "stdin", O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (file >= 0) {
                const bool ours = HoldsText(file, text);
                close(file);
                if (ours && unlinkat(folder, "stdin", 0) == 0) {
                    rmdir(path);
                }
            }
        }
        close(folder);
    }
    closedir(temporary);
}

// Each tool in turn until one copies; a tool still running when the bounded wait is over is
// stopped, and no further tool is tried.
static void CopyWithTools(const Tool *tools, int count, const char *text) {
    const timespec deadline = Later(Now(), CopyWaitMilliseconds);
    for (int i = 0; i < count && MillisecondsUntil(deadline) > 0; ++i) {
        const pid_t pid = HandOver(tools[i].copy, text);
        if (pid <= 0) {
            continue;
        }
        bool succeeded = false;
        if (!AwaitTool(pid, deadline, PollMilliseconds, false, &succeeded)) {
            KillTool(pid);
            if (tools[i].leaves_buffer) {
                RemoveWaylandBuffer(text);
            }
            return;
        }
        if (succeeded) {
            return;
        }
    }
}

// Ends a tool that serves the clipboard: asked first (SIGTERM), killed if it will not go.
static void EndServingTool(pid_t pid, const Tool &tool, const char *text) {
    kill(pid, SIGTERM);
    bool succeeded = false;
    if (!AwaitTool(pid, Later(Now(), StopWaitMilliseconds), PollMilliseconds, false, &succeeded)) {
        KillTool(pid);
    }
    if (tool.leaves_buffer) {
        RemoveWaylandBuffer(text);
    }
}

static void RecordSignal(int signal_number) {
    KeeperSignal = signal_number;
}

// The keeper ends its tool in order on an ending signal (a logout, a kill, the program passing
// its own on), and then ends as the signal would have it. A signal the caller ignores stays
// ignored here too.
static void KeeperHandlesEndingSignals() {
    struct sigaction action = {};
    action.sa_handler = RecordSignal;
    EndingSignalSet(&action.sa_mask);
    for (int i = 0; i < EndingSignalCount; ++i) {
        if (Handled[i]) {
            sigaction(EndingSignals[i], &action, nullptr);
        }
    }
}

// The detached keeper: sends its process id, starts each tool in the foreground in turn until
// one serves (still running after a short check), closes the report pipe so that the program
// can end, and ends the tool when the clear time is up. Starts with the ending signals blocked
// and unblocks them (old_mask) once it handles them. Never returns.
[[noreturn]] static void Keep(const Tool *tools, int count, const char *text, int seconds,
                              int report, const timespec &start, const sigset_t &old_mask) {
    KeeperHandlesEndingSignals();
    const pid_t self = getpid();
    WriteWithoutSigpipe(report, reinterpret_cast<const char *>(&self), sizeof self);
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);

    // Nothing of our caller's: no directory held, no descriptor but the report pipe, the
    // standard streams on /dev/null.
    if (chdir("/") != 0) {
        _exit(1);
    }
    const int moved = fcntl(report, F_DUPFD_CLOEXEC, 3);
    const int null = open("/dev/null", O_RDWR);
    if (moved < 0 || null < 0 || dup2(null, STDIN_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0 ||
        dup2(null, STDERR_FILENO) < 0 || dup2(moved, 3) < 0) {
        _exit(1);
    }
    fcntl(3, F_SETFD, FD_CLOEXEC);
    report = 3;
    CloseDescriptorsFrom(4);

    const timespec deadline = Later(start, CopyWaitMilliseconds);
    const timespec clear = Later(start, seconds * 1000L);
    for (int i = 0; i < count && KeeperSignal == 0 && MillisecondsUntil(deadline) > 0; ++i) {
        const pid_t pid = HandOver(tools[i].serve, text);
        if (pid <= 0) {
            continue;
        }
        timespec check = Later(Now(), ServeCheckMilliseconds);
        if (MillisecondsUntil(check) > MillisecondsUntil(deadline)) {
            check = deadline;
        }
        bool succeeded = false;
        if (AwaitTool(pid, check, PollMilliseconds, true, &succeeded)) {
            if (succeeded) {
                break; // served and already replaced: nothing left to clear
            }
            continue;
        }
        if (KeeperSignal == 0) {
            if (report >= 0) {
                close(report);
                report = -1;
            }
            // A tool that fails after all hands on, as long as the copy may still take: looked
            // at closely till then.
            const timespec &handing_on =
                MillisecondsUntil(clear) < MillisecondsUntil(deadline) ? clear : deadline;
            if (AwaitTool(pid, handing_on, PollMilliseconds, true, &succeeded) ||
                AwaitTool(pid, clear, KeepPollMilliseconds, true, &succeeded)) {
                if (succeeded || MillisecondsUntil(deadline) <= 0) {
                    break;
                }
                continue;
            }
        }
        EndServingTool(pid, tools[i], text);
        break;
    }
    const int signal_number = KeeperSignal;
    if (signal_number != 0) {
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigaction(signal_number, &action, nullptr);
        raise(signal_number);
    }
    _exit(0);
}

// Waits, within the bounded wait, until the report pipe has something to read or is closed.
static bool AwaitReport(int report, const timespec &deadline) {
    for (;;) {
        const long left = MillisecondsUntil(deadline);
        if (left <= 0) {
            return false;
        }
        pollfd settled = {report, POLLIN, 0};
        const int ready = poll(&settled, 1, static_cast<int>(left));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

// Starts the keeper detached (its own session, a grandchild, so that no zombie is left and
// no terminal reaches it) and waits, within the bounded wait, until it reports that the copy
// is settled by closing the report pipe. The keeper's process id, which it sends first, is
// recorded with the ending signals blocked, so that one coming meanwhile is passed on to it.
static void CopyAndKeep(const Tool *tools, int count, const char *text, int seconds) {
    const timespec start = Now();
    const timespec deadline = Later(start, CopyWaitMilliseconds);
    int report[2];
    if (!OpenPipe(report)) {
        return;
    }
    sigset_t ending;
    sigset_t old_mask;
    EndingSignalSet(&ending);
    pthread_sigmask(SIG_BLOCK, &ending, &old_mask);
    const pid_t first = fork();
    if (first == 0) {
        // Only _exit from here on: our caller's buffered output is not ours to flush.
        close(report[0]);
        RunningTool = 0;
        if (setsid() >= 0 && fork() == 0) {
            Keep(tools, count, text, seconds, report[1], start, old_mask);
        }
        _exit(0);
    }
    close(report[1]);
    bool running = false;
    if (first > 0) {
        int status = 0;
        while (waitpid(first, &status, 0) < 0 && errno == EINTR) {
        }
        pid_t keeper = 0;
        running = AwaitReport(report[0], deadline) &&
                  read(report[0], &keeper, sizeof keeper) == static_cast<ssize_t>(sizeof keeper) &&
                  keeper > 0;
        RunningKeeper = running ? keeper : 0;
    }
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    if (running) {
        AwaitReport(report[0], deadline);
    }
    RunningKeeper = 0;
    close(report[0]);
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
    Tool tools[MaxTools];
    const int count = ChooseTools(tools);
    if (count == 0) {
        return;
    }
    const int saved_errno = errno;
    const int seconds = ParseClearSeconds(std::getenv(ClearTimeVariable));
    HandleEndingSignals();
    // A server of our own marks the copy secret and keeps the clear time itself. Under Wayland
    // only the Wayland one: where it cannot serve, wl-copy comes next as before.
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    const bool served = wayland != nullptr && wayland[0] != '\0'
                            ? quorvel::ServeWaylandClipboard(text, seconds)
                            : quorvel::ServeX11Clipboard(text, seconds);
    if (!served && seconds > 0 && tools[0].serve != nullptr) {
        CopyAndKeep(tools, count, text, seconds);
    } else if (!served) {
        CopyWithTools(tools, count, text);
    }
    RestoreSignals();
    errno = saved_errno;
}
