// The write-all loop: whole buffers through partial writes, and the errno of a failing write.
#include "WriteAll.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

TEST(WriteAll, ABufferLargerThanThePipeArrivesWhole)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // One MiB is more than a Linux pipe holds by default (64 KiB), so the writing can finish only
    // while the thread drains the other end.
    std::string sent(1 << 20, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>('a' + i % 26);
    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(n));
    });
    EXPECT_EQ(WriteAll(fds[1], sent.data(), sent.size()), 0);
    // Gives the reader its end of file; with the write end open, read would block and the join
    // would never return.
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_EQ(received, sent);
}

TEST(WriteAll, AFailingWriteGivesItsErrno)
{
    EXPECT_EQ(WriteAll(-1, "x", 1), EBADF);
    // Opening this device works, but each write to it fails with ENOSPC.
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    EXPECT_EQ(WriteAll(full, "x", 1), ENOSPC);
    close(full);
    EXPECT_EQ(WriteAll(-1, "", 0), 0); // nothing to write
}

} // namespace
