// SPDX-License-Identifier: MIT
// Standard output that reports what it lost: the error number of a failed write, and the
// stream's error flag when no number names the loss, whatever errno held before.
#include "app/output.h"
#include "app/run_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace quorvel {
namespace {

// Standard output's descriptor pointed elsewhere for a while; the stream stays the same, with
// its buffer and its error flag, as the program's would.
class StdoutRedirect {
  public:
    StdoutRedirect() : saved_(dup(STDOUT_FILENO)) { std::fflush(stdout); }
    ~StdoutRedirect() {
        std::clearerr(stdout);
        std::fflush(stdout);
        std::clearerr(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    bool To(int fd) {
        const bool moved = fd >= 0 && dup2(fd, STDOUT_FILENO) >= 0;
        if (fd >= 0) {
            close(fd);
        }
        return moved;
    }

  private:
    int saved_;
};

TEST(Output, ReportsTheLostWriteThenTheErrorFlag) {
    int lost = 0;
    int flush_after_loss = 0;
    int print_after_loss = 0;
    char kept_path[] = "/tmp/quorvel-output-test-XXXXXX";
    const int kept = mkstemp(kept_path);
    ASSERT_GE(kept, 0);
    {
        StdoutRedirect redirect;
        if (!redirect.To(open("/dev/full", O_WRONLY))) {
            close(kept);
            std::remove(kept_path);
            GTEST_SKIP() << "no /dev/full";
        }
        // Buffered or not, the print or the flush meets the full device.
        errno = EINTR;
        const int printed = Print("%s\n", "lost line");
        lost = LastError(printed, FlushOutput());

        // Writes succeed again, but the stream keeps its error flag: output was lost, and no
        // error number from before may stand for it.
        ASSERT_TRUE(redirect.To(kept));
        errno = EINTR;
        flush_after_loss = FlushOutput();
        errno = EINTR;
        print_after_loss = Print("%s\n", "line after the loss");
    }
    std::remove(kept_path);
    EXPECT_EQ(lost, ENOSPC);
    EXPECT_EQ(flush_after_loss, OutputLost);
    EXPECT_EQ(print_after_loss, OutputLost);
}

} // namespace
} // namespace quorvel
