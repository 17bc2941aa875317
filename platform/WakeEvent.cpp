#include "WakeEvent.h"

#include "Errors.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

TWakeEvent::TWakeEvent()
    : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (fd_.Get() < 0)
        throw EInOutError("cannot create an event descriptor", errno);
}

void TWakeEvent::Set()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(fd_.Get(), &one, sizeof one);
}

// A read takes the whole count, so one Clear undoes any number of Sets.
void TWakeEvent::Clear()
{
    std::uint64_t value = 0;
    [[maybe_unused]] const ssize_t got = read(fd_.Get(), &value, sizeof value);
}
