// Writing the password to a clipboard tool that may already have quit.
#include "clipboard/pipe_posix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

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
    EXPECT_TRUE(WriteWithoutSigpipe(fds[1], "1P14MzK%", 8));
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
    EXPECT_FALSE(WriteWithoutSigpipe(fds[1], "1P14MzK%", 8));
    EXPECT_EQ(errno, EPIPE);
    EXPECT_FALSE(SigpipePending());
    close(fds[1]);
}

} // namespace
