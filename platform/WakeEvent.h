// A mark that a wait can block on: its descriptor is readable while the mark is set.
#pragma once

#include "FileDescriptor.h"

class TWakeEvent {
public:
    // Raises EInOutError when the descriptor cannot be made.
    TWakeEvent();
    TWakeEvent(const TWakeEvent&) = delete;
    TWakeEvent& operator=(const TWakeEvent&) = delete;

    void Set();
    void Clear();
    // Readable while set; for TWaitSource.
    int Fd() const { return fd_.Get(); }

private:
    TFd fd_;
};
