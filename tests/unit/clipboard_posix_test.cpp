// SPDX-License-Identifier: MIT
// Handing the password to a clipboard tool: a pipe whose reader may have quit, and no other
// descriptor passed on.
#include "clipboard/pipe_posix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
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

TEST_F(ExtraDescriptors, MarkedCloseOnExecAndStillOpen) {
    errno = 0;
    quorvel::MarkCloseOnExecFrom(3);
    EXPECT_EQ(errno, 0);
    for (const int fd : Numbers) {
        EXPECT_EQ(fcntl(fd, F_GETFD), FD_CLOEXEC) << "descriptor " << fd;
    }
    EXPECT_EQ(fcntl(STDERR_FILENO, F_GETFD) & FD_CLOEXEC, 0);
}

// In a child process: the test program's own descriptors are not the test's to close.
TEST_F(ExtraDescriptors, ClosedFromTheLowestUp) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        errno = 0;
        quorvel::CloseDescriptors(4, -1);
        const bool kept = errno == 0 && fcntl(3, F_GETFD) >= 0;
        const bool closed = fcntl(9, F_GETFD) == -1 && fcntl(1000, F_GETFD) == -1;
        _exit(kept && closed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
