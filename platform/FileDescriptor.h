// The owner of an open file descriptor: it closes the descriptor when it goes.
#pragma once

class TFd {
public:
    // Takes fd (-1: none) over.
    explicit TFd(int fd = -1)
        : fd_(fd)
    {
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    TFd(TFd&& other) noexcept
        : fd_(other.Release())
    {
    }
    // Closes the descriptor held and takes the other's over.
    TFd& operator=(TFd&& other) noexcept
    {
        if (this != &other) {
            Close();
            fd_ = other.Release();
        }
        return *this;
    }
    ~TFd() { Close(); }

    int Get() const { return fd_; }
    // Gives the descriptor up without closing it.
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the descriptor now; false when close failed (errno says why), true with none.
    bool Close();

private:
    int fd_;
};
