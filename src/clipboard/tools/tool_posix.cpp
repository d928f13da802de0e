// SPDX-License-Identifier: MIT
// tool_posix.cpp --- running a clipboard tool of the desktop (wl-copy, xclip, xsel, pbcopy)
#include "clipboard/tools/tool_posix.h"

#include "clipboard/posix/children_posix.h"
#include "clipboard/posix/descriptors_posix.h"
#include "clipboard/timeouts.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace quorvel {

constexpr int NotFoundStatus = 127; // the shell's status for a command it cannot run

// In the child: from here on only what may run between fork and exec.
[[noreturn]] static void RunTool(const char *const *command, int input, int output, pid_t parent) {
#if defined(__linux__)
    // Dies with the process that watches it; one that is already gone cannot send the signal.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) {
        _exit(NotFoundStatus);
    }
#else
    (void)parent;
#endif
    setsid();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD}) {
        std::signal(signal_number, SIG_DFL);
    }
    // dup2 onto itself would leave the descriptor close-on-exec.
    const bool input_ready = input < 0 || (input == STDIN_FILENO ? fcntl(input, F_SETFD, 0) == 0
                                                                 : dup2(input, STDIN_FILENO) == 0);
    const bool output_ready = output < 0 || dup2(output, STDOUT_FILENO) == STDOUT_FILENO;
    if (!input_ready || !output_ready) {
        _exit(NotFoundStatus);
    }
    CloseDescriptors(3, -1);
    execvp(command[0], const_cast<char *const *>(command));
    _exit(NotFoundStatus);
}

static pid_t Fork(const char *const *command, int input, int output) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        RunTool(command, input, output, parent);
    }
    return pid;
}

pid_t StartTool(const char *const *command, const char *text, char *file) {
    if (file != nullptr) {
        file[0] = '\0';
    }
    int fds[2];
    if (!OpenTextPipe(fds)) {
        return -1;
    }
    const pid_t pid = Fork(command, fds[0], -1);
    close(fds[0]);
    if (pid > 0) {
        // A tool that quits early without reading just fails the write (EPIPE).
        WriteWithoutSigpipe(fds[1], text, std::strlen(text));
        if (file != nullptr) {
            FindWlCopyFile(pid, fds[1], text[0] == '\0', WlCopyFileLookMilliseconds, file);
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

static ToolOutcome OutcomeOf(int status) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return ToolOutcome::Succeeded;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == NotFoundStatus) {
        return ToolOutcome::NotFound;
    }
    return ToolOutcome::Failed;
}

ToolWait WaitForTool(pid_t tool, const Deadline &deadline, const TerminationSignalGuard &signals) {
    for (;;) {
        int status = 0;
        if (Reap(tool, WNOHANG, &status)) {
            return {OutcomeOf(status), 0};
        }
        long left = MillisecondsLeft(deadline);
        if (left <= 0) {
            return {ToolOutcome::StillRunning, 0};
        }
        if (left > ChildWakePeriodMilliseconds) {
            left = ChildWakePeriodMilliseconds;
        }
        const int signal_number = WaitForSignal(signals, left);
        if (signal_number != 0) {
            return {ToolOutcome::Signalled, signal_number};
        }
    }
}

// Signals the tool's children that are still its children: a server it has just forked,
// which may have left the tool's process group.
static void SignalChildren(pid_t tool, int signal_number) {
    pid_t children[MaxChildren];
    const int count = ChildrenOf(tool, children);
    for (int i = 0; i < count; ++i) {
        kill(children[i], signal_number);
    }
}

// The tool is not reaped until it is signalled, so neither its process id nor its group's can
// have been taken by another process meanwhile.
static void SignalTool(pid_t tool, int signal_number) {
    SignalChildren(tool, signal_number);
    kill(-tool, signal_number);
    kill(tool, signal_number);
}

void EndTool(pid_t tool) {
    SignalTool(tool, SIGTERM);
    const Deadline give_up = DeadlineIn(ToolEndTimeoutMilliseconds);
    int status = 0;
    siginfo_t info = {};
    // Waited for without reaping, so that what it left in its group can still be killed.
    while (waitid(P_PID, static_cast<id_t>(tool), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid != tool) {
        if (MillisecondsLeft(give_up) <= 0) {
            break;
        }
        SleepMilliseconds(ToolEndLookPeriodMilliseconds);
    }
    kill(-tool, SIGKILL);
    kill(tool, SIGKILL);
    Reap(tool, 0, &status);
}

bool RunToolToEnd(const char *const *command, char *output, std::size_t room, long milliseconds) {
    int fds[2] = {-1, -1};
    if (output != nullptr) {
        if (!OpenTextPipe(fds)) {
            return false;
        }
        output[0] = '\0';
    }
    const pid_t pid = Fork(command, -1, fds[1]);
    if (fds[1] >= 0) {
        close(fds[1]);
    }
    if (pid <= 0) {
        if (fds[0] >= 0) {
            close(fds[0]);
        }
        return false;
    }
    const Deadline give_up = DeadlineIn(milliseconds);
    std::size_t length = 0;
    if (output != nullptr) {
        // Read until the tool closes its output; more than room holds is not our text anyway.
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        for (;;) {
            char chunk[256];
            const ssize_t got = read(fds[0], chunk, sizeof chunk);
            if (got == 0 || MillisecondsLeft(give_up) <= 0) {
                break;
            }
            if (got < 0) {
                if (errno != EAGAIN && errno != EINTR) {
                    break;
                }
                SleepMilliseconds(ToolEndLookPeriodMilliseconds);
                continue;
            }
            const std::size_t size = static_cast<std::size_t>(got);
            const std::size_t kept = length + size < room ? size : room - 1 - length;
            std::memcpy(output + length, chunk, kept);
            length += kept;
            std::memset(chunk, 0, sizeof chunk);
        }
        output[length] = '\0';
        close(fds[0]);
    }
    int status = 0;
    while (!Reap(pid, WNOHANG, &status)) {
        if (MillisecondsLeft(give_up) <= 0) {
            EndTool(pid);
            return false;
        }
        SleepMilliseconds(ToolEndLookPeriodMilliseconds);
    }
    return OutcomeOf(status) == ToolOutcome::Succeeded;
}

} // namespace quorvel
