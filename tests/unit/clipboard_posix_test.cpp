// SPDX-License-Identifier: MIT
// The POSIX clipboard's parts: handing the password to a tool on a pipe whose reader may have
// quit, with no other descriptor passed on; the ending signals held back during a copy;
// wl-copy's file removed only when it is the one we mean; a process that outlives the run.
#include "clipboard/posix/background_posix.h"
#include "clipboard/posix/children_posix.h"
#include "clipboard/posix/deadline_posix.h"
#include "clipboard/posix/descriptors_posix.h"
#include "clipboard/posix/termination_signals_posix.h"
#include "clipboard/tools/tool_posix.h"
#include "clipboard/tools/wl_copy_file_posix.h"

#include "row_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool SigpipePending() {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

TEST(WriteWithoutSigpipe, AReaderGetsEveryByte) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_TRUE(quorvel::WriteWithoutSigpipe(fds[1], "1P14MzK%", 8));
    close(fds[1]);
    char text[16] = {};
    EXPECT_EQ(read(fds[0], text, sizeof text), 8);
    EXPECT_STREQ(text, "1P14MzK%");
    close(fds[0]);
}

// More than a pipe holds at once: the write goes on where the last one stopped.
TEST(WriteWithoutSigpipe, ALongTextArrivesWhole) {
    std::string text(256 * 1024, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char>('a' + i % 23);
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        close(fds[1]);
        std::string got;
        char chunk[4096];
        ssize_t size;
        while ((size = read(fds[0], chunk, sizeof chunk)) > 0) {
            got.append(chunk, static_cast<std::size_t>(size));
        }
        _exit(got == text ? 0 : 1);
    }
    close(fds[0]);
    EXPECT_TRUE(quorvel::WriteWithoutSigpipe(fds[1], text.data(), text.size()));
    close(fds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Under the default SIGPIPE action a failure here ends the whole test program.
TEST(WriteWithoutSigpipe, AGoneReaderFailsTheWriteQuietly) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    errno = 0;
    EXPECT_FALSE(quorvel::WriteWithoutSigpipe(fds[1], "1P14MzK%", 8));
    EXPECT_EQ(errno, EPIPE);
    EXPECT_FALSE(SigpipePending());
    close(fds[1]);
}

// Descriptors 3, 9 and one far above them, as a caller may leave open, each a /dev/null.
class ExtraDescriptors : public ::testing::Test {
  protected:
    void SetUp() override {
        const int null = open("/dev/null", O_RDONLY);
        ASSERT_GE(null, 0);
        for (const int fd : Numbers) {
            ASSERT_EQ(dup2(null, fd), fd);
        }
        if (null != Numbers[0] && null != Numbers[1]) {
            close(null);
        }
    }
    void TearDown() override {
        for (const int fd : Numbers) {
            close(fd);
        }
    }
    static constexpr int Numbers[] = {3, 9, 1000};
};

// In a child process: the test program's own descriptors are not the test's to close.
TEST_F(ExtraDescriptors, ClosedFromTheLowestUp) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        quorvel::CloseDescriptors(4, -1);
        const bool kept = fcntl(3, F_GETFD) >= 0;
        const bool closed = fcntl(9, F_GETFD) == -1 && fcntl(1000, F_GETFD) == -1;
        _exit(kept && closed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ExtraDescriptors, ClosedInARange) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        quorvel::CloseDescriptors(4, 9);
        const bool kept = fcntl(3, F_GETFD) >= 0 && fcntl(1000, F_GETFD) >= 0;
        _exit(kept && fcntl(9, F_GETFD) == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Runs the check in a child process and returns its exit status (0: passed): the checks below
// change what a test program may not change in itself.
template <class Check> int InChild(Check check) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(check());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadWhole(const char *path) {
    std::string text;
    const int file = open(path, O_RDONLY);
    char chunk[4096];
    ssize_t got;
    while (file >= 0 && (got = read(file, chunk, sizeof chunk)) > 0) {
        text.append(chunk, static_cast<std::size_t>(got));
    }
    if (file >= 0) {
        close(file);
    }
    return text;
}

// Whether the kernel's own /proc/self/stat tells where the argument strings lie (field 48);
// an emulator such as qemu-user shows its own file, with zeros there.
bool KernelShowsArgumentStrings() {
    const std::string stat = ReadWhole("/proc/self/stat");
    std::size_t at = stat.rfind(')');
    for (int field = 2; field < 48 && at != std::string::npos; ++field) {
        at = stat.find(' ', at + 1);
    }
    return at != std::string::npos && std::strtoul(stat.c_str() + at + 1, nullptr, 10) != 0;
}

bool IsBlocked(int signal_number) {
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&mask, signal_number) == 1;
}

// Each check returns a number saying which part failed, so a failure names it.
TEST(BackgroundProcess, ExposesNothingOfTheRun) {
    setenv("QUORVEL_TEST_VARIABLE", "still-readable", 1);
    const bool shows_strings = KernelShowsArgumentStrings();
    const int status = InChild([shows_strings] {
        // A descriptor above the soft limit, one below, and one to keep.
        const int null = open("/dev/null", O_RDONLY);
        if (dup2(null, 900) != 900 || dup2(null, 20) != 20 || dup2(null, 30) != 30) {
            return 10;
        }
        const rlimit low = {64, RLIM_INFINITY};
        rlimit limit = {};
        getrlimit(RLIMIT_NOFILE, &limit);
        const rlimit lowered = {low.rlim_cur, limit.rlim_max};
        if (setrlimit(RLIMIT_NOFILE, &lowered) != 0) {
            return 11;
        }
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &term, nullptr);
        std::signal(SIGINT, SIG_IGN);
        // A command name with blanks and parentheses, which /proc/self/stat shows as is.
        prctl(PR_SET_NAME, "a) (b c", 0, 0, 0);
        if (!quorvel::BecomeBackgroundProcess(30)) {
            return 12;
        }
        if (getsid(0) != getpid()) {
            return 13;
        }
        char folder[8] = {};
        if (getcwd(folder, sizeof folder) == nullptr || std::strcmp(folder, "/") != 0) {
            return 14;
        }
        if (fcntl(900, F_GETFD) != -1 || fcntl(20, F_GETFD) != -1 || fcntl(30, F_GETFD) == -1) {
            return 15;
        }
        char standard[64] = {};
        for (const char *name : {"/proc/self/fd/0", "/proc/self/fd/1", "/proc/self/fd/2"}) {
            if (readlink(name, standard, sizeof standard - 1) <= 0 ||
                std::strcmp(standard, "/dev/null") != 0) {
                return 16;
            }
        }
        if (prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) {
            return 17;
        }
        if (IsBlocked(SIGTERM) || std::signal(SIGINT, SIG_DFL) != SIG_DFL) {
            return 18;
        }
        const char *kept = std::getenv("QUORVEL_TEST_VARIABLE");
        if (kept == nullptr || std::strcmp(kept, "still-readable") != 0) {
            return 21;
        }
        if (!shows_strings) {
            return 0;
        }
        // The command line keeps only the program's name; the environment shows nothing, yet
        // is still there for getenv and the tools.
        const std::string cmdline = ReadWhole("/proc/self/cmdline");
        const std::string name = cmdline.substr(0, cmdline.find('\0'));
        if (name.empty() || cmdline.find_first_not_of('\0', name.size()) != std::string::npos) {
            return 19;
        }
        const std::string environment = ReadWhole("/proc/self/environ");
        if (environment.find_first_not_of('\0') != std::string::npos) {
            return 20;
        }
        return 0;
    });
    unsetenv("QUORVEL_TEST_VARIABLE");
    EXPECT_EQ(status, 0);
}

TEST(TerminationSignalGuard, HoldsBackAndHandsOverTheSignal) {
    const int status = InChild([] {
        std::signal(SIGHUP, SIG_IGN);
        int taken = 0;
        {
            const quorvel::TerminationSignalGuard signals;
            if (!IsBlocked(SIGINT) || !IsBlocked(SIGTERM) || !IsBlocked(SIGCHLD)) {
                return 1;
            }
            if (IsBlocked(SIGHUP)) {
                return 2; // an ignored signal stays as the caller had it
            }
            if (quorvel::WaitForSignal(signals, 0) != 0) {
                return 3;
            }
            kill(getpid(), SIGTERM);
            taken = quorvel::WaitForSignal(signals, 1000);
            // A child ending wakes the wait without being taken for an ending signal.
            const pid_t child = fork();
            if (child == 0) {
                _exit(0);
            }
            if (quorvel::WaitForSignal(signals, 5000) != 0) {
                return 4;
            }
            waitpid(child, nullptr, 0);
        }
        if (taken != SIGTERM) {
            return 5;
        }
        if (IsBlocked(SIGTERM) || IsBlocked(SIGCHLD)) {
            return 6;
        }
        quorvel::RaiseAgain(SIGTERM);
        return 7; // not reached: SIGTERM ends the child
    });
    EXPECT_EQ(status, 128 + SIGTERM);
}

// With nothing coming, a wait lasts the time it was given (never less), and looking costs none.
TEST(TerminationSignalGuard, WaitsTheTimeGiven) {
    const quorvel::TerminationSignalGuard signals;
    const quorvel::Deadline started = quorvel::DeadlineIn(0);
    EXPECT_EQ(quorvel::WaitForSignal(signals, 0), 0);
    EXPECT_EQ(quorvel::WaitForSignal(signals, 300), 0);
    EXPECT_LE(quorvel::MillisecondsLeft(started), -299);
    const quorvel::Deadline second = quorvel::DeadlineIn(0);
    EXPECT_EQ(quorvel::WaitForSignal(signals, 1200), 0);
    EXPECT_LE(quorvel::MillisecondsLeft(second), -1199);
}

// A SIGCHLD of the copy's own children is not left pending for a caller that blocks it. The
// caller has a handler: with the default action, putting the action back would discard a
// pending SIGCHLD by itself.
static void IgnoreChildSignal(int) {}

TEST(TerminationSignalGuard, LeavesNoChildSignalPending) {
    const int status = InChild([] {
        std::signal(SIGCHLD, IgnoreChildSignal);
        sigset_t child_signal;
        sigemptyset(&child_signal);
        sigaddset(&child_signal, SIGCHLD);
        pthread_sigmask(SIG_BLOCK, &child_signal, nullptr);
        {
            const quorvel::TerminationSignalGuard signals;
            const pid_t child = fork();
            if (child == 0) {
                _exit(0);
            }
            waitpid(child, nullptr, 0);
        }
        sigset_t pending;
        sigpending(&pending);
        return sigismember(&pending, SIGCHLD) == 1 ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
}

TEST(Deadline, SoonerAndLeft) {
    const quorvel::Deadline start = quorvel::DeadlineIn(0);
    const quorvel::Deadline near = quorvel::DeadlineAfter(start, 100);
    const quorvel::Deadline far = quorvel::DeadlineAfter(start, 2000);
    const quorvel::Deadline just_after = quorvel::DeadlineAfter(start, 1);
    EXPECT_EQ(&quorvel::Sooner(near, far), &near);
    EXPECT_EQ(&quorvel::Sooner(far, near), &near);
    EXPECT_EQ(&quorvel::Sooner(just_after, start), &start);
    EXPECT_EQ(&quorvel::Sooner(start, just_after), &start);
    EXPECT_GT(quorvel::MillisecondsLeft(far), 1900);
    EXPECT_LE(quorvel::MillisecondsLeft(far), 2000);
    EXPECT_LE(quorvel::MillisecondsLeft(start), 0);
    // 1999 ms carry into the seconds.
    const quorvel::Deadline carried =
        quorvel::DeadlineAfter(quorvel::DeadlineAfter(start, 999), 1000);
    EXPECT_EQ(&quorvel::Sooner(carried, quorvel::DeadlineAfter(start, 2000)), &carried);
    EXPECT_GT(quorvel::MillisecondsLeft(carried), 1900);
}

// The guard sets SIGCHLD to its default action for the copy and puts the caller's back.
TEST(TerminationSignalGuard, PutsBackTheCallersChildAction) {
    const int status = InChild([] {
        std::signal(SIGCHLD, SIG_IGN);
        {
            const quorvel::TerminationSignalGuard signals;
            if (std::signal(SIGCHLD, SIG_DFL) != SIG_DFL) {
                return 1;
            }
        }
        return std::signal(SIGCHLD, SIG_DFL) == SIG_IGN ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
}

// A wl-copy file made as wl-copy makes it: a private folder /tmp/wl-copy-buffer-XXXXXX with
// the file "stdin" in it.
struct BufferRow {
    const char *name;
    const char *folder_template;
    mode_t folder_mode;
    const char *content;
    bool removed;
};

class RemoveWlCopyFile : public testing::TestWithParam<BufferRow> {};

TEST_P(RemoveWlCopyFile, OnlyOurs) {
    const BufferRow &row = GetParam();
    char folder[64];
    std::snprintf(folder, sizeof folder, "%s", row.folder_template);
    ASSERT_NE(mkdtemp(folder), nullptr);
    chmod(folder, row.folder_mode);
    const std::string path = std::string(folder) + "/stdin";
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, row.content, std::strlen(row.content)),
              static_cast<ssize_t>(std::strlen(row.content)));
    close(file);

    quorvel::RemoveWlCopyFile(path.c_str(), "1P14MzK%");
    const bool removed = access(folder, F_OK) != 0;
    EXPECT_EQ(removed, row.removed);
    unlink(path.c_str());
    rmdir(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RemoveWlCopyFile,
    testing::Values(
        BufferRow{"Ours", "/tmp/wl-copy-buffer-XXXXXX", 0700, "1P14MzK%", true},
        BufferRow{"AnotherText", "/tmp/wl-copy-buffer-XXXXXX", 0700, "1P14MzK!", false},
        BufferRow{"TheStartOfOurs", "/tmp/wl-copy-buffer-XXXXXX", 0700, "1P14", true},
        BufferRow{"ALongerText", "/tmp/wl-copy-buffer-XXXXXX", 0700, "1P14MzK%%", false},
        BufferRow{"AnOpenFolder", "/tmp/wl-copy-buffer-XXXXXX", 0755, "1P14MzK%", false},
        BufferRow{"NotAWlCopyFolder", "/tmp/wl-copy-bufferXXXXXXX", 0700, "1P14MzK%", false},
        BufferRow{"AnotherPrefix", "/tmp/wl-paste-buffer-XXXXXX", 0700, "1P14MzK%", false},
        BufferRow{"ALongerName", "/tmp/wl-copy-buffer-XXXXXXX", 0700, "1P14MzK%", false}),
    RowName());

// A path that only looks like wl-copy's: the folder's random part holds a '/', which mkdtemp
// never makes. Made under a folder of the test's own (skipped if that name is taken).
TEST(RemoveWlCopyFileNamed, NotWithASlashInTheName) {
    const char outer[] = "/tmp/wl-copy-buffer-Q";
    if (mkdir(outer, 0700) != 0) {
        GTEST_SKIP() << outer << " exists";
    }
    const std::string folder = std::string(outer) + "/abcd";
    const std::string path = folder + "/stdin";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, "1P14MzK%", 8), 8);
    close(file);
    quorvel::RemoveWlCopyFile(path.c_str(), "1P14MzK%");
    EXPECT_EQ(access(path.c_str(), F_OK), 0);
    unlink(path.c_str());
    rmdir(folder.c_str());
    rmdir(outer);
}

// A tool that, as wl-copy does, has a child cat copy its input into the file: the file is found
// while the text is being handed over, and it is the one removed.
TEST(StartTool, FindsTheFileItsCatWrites) {
    char folder[] = "/tmp/wl-copy-buffer-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/stdin";
    const char *const command[] = {"/bin/sh", "-c", "cat > \"$0\"; exec sleep 30", file.c_str(),
                                   nullptr};
    char buffer[quorvel::WlCopyFileRoom] = "stale";
    const pid_t tool = quorvel::StartTool(command, "1P14MzK%", buffer);
    ASSERT_GT(tool, 0);
    EXPECT_STREQ(buffer, file.c_str());
    quorvel::EndTool(tool);
    quorvel::RemoveWlCopyFile(buffer, "1P14MzK%");
    EXPECT_NE(access(folder, F_OK), 0);
    unlink(file.c_str());
    rmdir(folder);
}

// A tool whose cat writes elsewhere, or that reads the text itself, keeps no file to remove.
TEST(StartTool, NoFileWhenItsCatWritesNone) {
    for (const char *script : {"cat > /dev/null; exec sleep 30", "read -r text; exec sleep 30"}) {
        const char *const command[] = {"/bin/sh", "-c", script, nullptr};
        char buffer[quorvel::WlCopyFileRoom] = "stale";
        const pid_t tool = quorvel::StartTool(command, "1P14MzK%\n", buffer);
        ASSERT_GT(tool, 0);
        EXPECT_STREQ(buffer, "") << script;
        quorvel::EndTool(tool);
    }
}

// What a tool prints is read into the room given and no further, however much it prints (a
// clipboard read back may hold anything another program copied), with guards either side.
TEST(RunToolToEnd, KeepsWithinTheRoomGiven) {
    const char *const command[] = {"/bin/sh", "-c", "head -c 9000 /dev/zero | tr '\\0' x", nullptr};
    constexpr std::size_t Room = 100;
    char buffer[Room + 16];
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_TRUE(quorvel::RunToolToEnd(command, buffer + 8, Room, 5000));
    EXPECT_EQ(std::string(buffer + 8), std::string(Room - 1, 'x'));
    EXPECT_EQ(std::string(buffer, 8), std::string(8, '#'));
    EXPECT_EQ(std::string(buffer + 8 + Room, 8), std::string(8, '#'));
}

// A tool still running when its time is up has not ended well, whatever it printed by then.
TEST(RunToolToEnd, ATimedOutToolFails) {
    const char *const command[] = {"/bin/sh", "-c", "printf 1P14MzK%; exec sleep 30", nullptr};
    char buffer[64];
    EXPECT_FALSE(quorvel::RunToolToEnd(command, buffer, sizeof buffer, 300));
}

// The children a process of ours started are found (how wl-copy's cat is found, and how a
// tool's server is ended with it), and a process that has gone has none.
TEST(ChildrenOf, ListsTheChildrenStarted) {
    pid_t started[3] = {};
    for (pid_t &child : started) {
        child = fork();
        if (child == 0) {
            pause();
            _exit(0);
        }
        ASSERT_GT(child, 0);
    }
    pid_t found[quorvel::MaxChildren];
    const int count = quorvel::ChildrenOf(getpid(), found);
    for (const pid_t child : started) {
        EXPECT_NE(std::find(found, found + count, child), found + count) << child;
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    EXPECT_EQ(quorvel::ChildrenOf(started[0], found), 0);
}

TEST(RemoveWlCopyFile, NoPathNoHarm) {
    quorvel::RemoveWlCopyFile(nullptr, "1P14MzK%");
    quorvel::RemoveWlCopyFile("", "1P14MzK%");
    quorvel::RemoveWlCopyFile("/tmp/wl-copy-buffer-../stdin", "1P14MzK%");
}

} // namespace
