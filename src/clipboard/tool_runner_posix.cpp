// SPDX-License-Identifier: MIT
// tool_runner_posix.cpp --- starting a clipboard tool, handing it the text, waiting for it
#include "clipboard/tool_runner_posix.h"

#include "clipboard/pipe_posix.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace quorvel {

// How long wl-copy may take to start the child that writes its file; it does so before it
// talks to the compositor.
constexpr long BufferLookMilliseconds = 500;
// How long a tool asked to end may take to clean up.
constexpr long EndWaitMilliseconds = 1000;
constexpr long EndLookMilliseconds = 5;
// A wait wakes at least this often, in case a SIGCHLD went to someone else.
constexpr long WakeMilliseconds = 1000;

#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
#define QUORVEL_SPAWN_CLOSES_FROM 1 // posix_spawn_file_actions_addclosefrom_np
#endif
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
#define QUORVEL_SPAWN_CHANGES_FOLDER 1 // posix_spawn_file_actions_addchdir_np
#endif

#if defined(POSIX_SPAWN_SETSID) && defined(QUORVEL_SPAWN_CHANGES_FOLDER)
// The tool must get no descriptor above the standard three: glibc 2.34 and later close them
// in the child; before that they are marked close-on-exec in this process beforehand (this
// program starts nothing else, so it loses nothing by it).
static bool AddCloseFromThree(posix_spawn_file_actions_t *actions) {
#if defined(QUORVEL_SPAWN_CLOSES_FROM)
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

static bool SetUpStart(posix_spawn_file_actions_t *actions, posix_spawnattr_t *attributes,
                       int input) {
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    // With our own standard input closed the read end may already be descriptor 0; then it
    // only has to stay open across the start.
    const bool input_ready = input == STDIN_FILENO
                                 ? fcntl(input, F_SETFD, 0) == 0
                                 : posix_spawn_file_actions_adddup2(actions, input, 0) == 0;
    const short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    return input_ready && AddDevNull(actions, STDOUT_FILENO) &&
           AddDevNull(actions, STDERR_FILENO) && AddCloseFromThree(actions) &&
           posix_spawn_file_actions_addchdir_np(actions, "/") == 0 &&
           posix_spawnattr_setsigmask(attributes, &none) == 0 &&
           posix_spawnattr_setsigdefault(attributes, &defaults) == 0 &&
           posix_spawnattr_setflags(attributes, flags) == 0;
}

static pid_t StartTool(const char *const *command, int input) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return -1;
    }
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    pid_t pid = -1;
    if (!SetUpStart(&actions, &attributes, input) ||
        posix_spawnp(&pid, command[0], &actions, &attributes, const_cast<char *const *>(command),
                     environ) != 0) {
        pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (input == STDIN_FILENO) {
        fcntl(input, F_SETFD, FD_CLOEXEC);
    }
    return pid;
}
#else
// Where posix_spawn cannot make a session or change folder: the same by hand.
static pid_t StartTool(const char *const *command, int input) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGCHLD, SIG_DFL);
    // dup2 onto itself would leave the read end close-on-exec.
    const bool input_ready = input == STDIN_FILENO ? fcntl(input, F_SETFD, 0) == 0
                                                   : dup2(input, STDIN_FILENO) == STDIN_FILENO;
    const int null = open("/dev/null", O_WRONLY);
    if (setsid() < 0 || chdir("/") != 0 || null < 0 || !input_ready ||
        dup2(null, STDOUT_FILENO) < 0 || dup2(null, STDERR_FILENO) < 0) {
        _exit(127);
    }
    CloseDescriptors(3, -1);
    execvp(command[0], const_cast<char *const *>(command));
    _exit(127);
}
#endif

pid_t HandTextToTool(const char *const *command, const char *text, char *buffer) {
    if (buffer != nullptr) {
        buffer[0] = '\0';
    }
    int fds[2];
    if (!OpenTextPipe(fds)) {
        return -1;
    }
    const pid_t pid = StartTool(command, fds[0]);
    close(fds[0]);
    if (pid > 0) {
        // A tool that quits early without reading just fails the write (EPIPE).
        WriteWithoutSigpipe(fds[1], text, std::strlen(text));
        if (buffer != nullptr) {
            FindWlCopyBuffer(pid, fds[1], BufferLookMilliseconds, buffer);
        }
    }
    close(fds[1]);
    return pid;
}

// Reaps the tool if it has ended: true with its status then. One reaped by someone else
// counts as a failure.
static bool Reap(pid_t tool, int options, int *status) {
    pid_t done;
    do {
        done = waitpid(tool, status, options);
    } while (done < 0 && errno == EINTR);
    if (done < 0) {
        *status = -1;
    }
    return done == tool || done < 0;
}

ToolWait WaitForTool(pid_t tool, const Deadline &deadline, const EndingSignalGuard &signals) {
    for (;;) {
        int status = 0;
        if (Reap(tool, WNOHANG, &status)) {
            const bool succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            return {succeeded ? ToolOutcome::Succeeded : ToolOutcome::Failed, 0};
        }
        long left = MillisecondsLeft(deadline);
        if (left <= 0) {
            return {ToolOutcome::StillRunning, 0};
        }
        if (left > WakeMilliseconds) {
            left = WakeMilliseconds;
        }
        const int signal_number = WaitForSignal(signals, left);
        if (signal_number != 0) {
            return {ToolOutcome::Signalled, signal_number};
        }
    }
}

void EndTool(pid_t tool) {
    kill(tool, SIGTERM);
    const Deadline give_up = DeadlineIn(EndWaitMilliseconds);
    int status = 0;
    while (!Reap(tool, WNOHANG, &status)) {
        if (MillisecondsLeft(give_up) <= 0) {
            KillTool(tool);
            return;
        }
        SleepMilliseconds(EndLookMilliseconds);
    }
}

void KillTool(pid_t tool) {
    kill(tool, SIGKILL);
    int status = 0;
    Reap(tool, 0, &status);
}

} // namespace quorvel
