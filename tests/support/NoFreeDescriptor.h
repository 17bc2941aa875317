// No descriptor free for the calling process: while the limit stands, every call that would make
// a descriptor (open, pipe, inotify_init) fails with EMFILE.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

class TNoFreeDescriptor {
public:
    TNoFreeDescriptor()
    {
        getrlimit(RLIMIT_NOFILE, &old_);
        rlimit none = old_;
        none.rlim_cur = LowestFree();
        setrlimit(RLIMIT_NOFILE, &none);
    }
    ~TNoFreeDescriptor() { setrlimit(RLIMIT_NOFILE, &old_); }
    TNoFreeDescriptor(const TNoFreeDescriptor&) = delete;
    TNoFreeDescriptor& operator=(const TNoFreeDescriptor&) = delete;

private:
    static rlim_t LowestFree()
    {
        const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        close(fd);
        return static_cast<rlim_t>(fd);
    }
    rlimit old_ {};
};
