/*
 * Closes the owned descriptor; the -1 left makes repeated calls harmless.
 */
#include "FileDescriptor.h"

#include <unistd.h>

void TFd::Close()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}
