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
    ~TFd() { Close(); }

    int Get() const { return fd_; }
    // Gives the descriptor up without closing it.
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Close();

private:
    int fd_;
};
