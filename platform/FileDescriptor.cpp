#include "FileDescriptor.h"

#include <unistd.h>

bool TFd::Close()
{
    if (fd_ < 0)
        return true;
    const int fd = Release();
    return close(fd) == 0;
}
