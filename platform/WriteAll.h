// The one loop that writes a whole buffer to a descriptor.
#pragma once

#include <cstddef>

// Writes the length bytes to fd, going on after partial and interrupted writes. Safe in a
// signal handler: no allocation, no lock, errno left as the last write set it. 0 when every
// byte was written, else the errno value (ENOSPC for a write that wrote nothing).
int WriteAll(int fd, const char* data, std::size_t length) noexcept;
// Ignores SIGPIPE and SIGXFSZ for the process: a write to a closed pipe, or one that would grow
// a file past its size limit, fails with an error instead of ending the program.
void IgnoreWriteSignals();
