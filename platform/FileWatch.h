// Notification of files that appear or change, for waits that block until one does (inotify).
#pragma once

#include "FileDescriptor.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

class TFileWatch {
public:
    TFileWatch();
    ~TFileWatch();
    TFileWatch(const TFileWatch&) = delete;
    TFileWatch& operator=(const TFileWatch&) = delete;

    // Watches the directories of the names (wildcards allowed, also in the directory part); a
    // file or directory whose name matches one of them and that is created, written, moved in
    // or touched makes Fd readable. The same names again, in any order, change nothing;
    // directories that could not be watched (missing, gone since) are tried again at the next call.
    void Watch(const std::vector<std::string>& names);
    // Readable while notifications wait; -1 when inotify is not available.
    int Fd() const { return fd_.Get(); }
    // Reads every waiting notification; true when one of them was about a watched name.
    bool TakeChange();

private:
    void Clear();
    void AddDirectory(const std::string& dir, const std::vector<std::string>& patterns);

    struct TNamesKey {
        std::size_t Count = 0;
        std::size_t Sum = 0;
        std::size_t Xor = 0;
        bool operator==(const TNamesKey&) const = default;
    };

    TFd fd_;
    TNamesKey key_ { static_cast<std::size_t>(-1), 0, 0 };
    bool incomplete_ = false;
    std::map<int, std::vector<std::string>> patterns_; // watch descriptor -> file name patterns
};
