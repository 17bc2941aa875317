/*
 * Repeats write until the buffer is empty or a call fails, and lets two signals surface as plain
 * write errors.
 */
#include "WriteAll.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

int WriteAll(int fd, const char* data, std::size_t length) noexcept
{
    while (length > 0) {
        const ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // Without this return, a write that makes no progress would loop forever.
        if (n == 0)
            return ENOSPC;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return 0;
}

void IgnoreWriteSignals()
{
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}
