// Notification of files that appear, change or go, for waits that block until one does (inotify).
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
    // file or directory whose name matches one of them and that is created, written, moved in or
    // out, touched or deleted makes Fd readable. A watched directory that goes (moved away or
    // deleted) and a directory that comes and matches a directory part (or is one) make it readable
    // too, and the next call watches anew. The same names again, in any order, change nothing;
    // directories that could not be watched are tried again at the next call. True when the
    // watches were made anew: what changed before this call was not seen.
    bool Watch(const std::vector<std::string>& names);
    // Readable while notifications wait; -1 when inotify is not available.
    int Fd() const { return fd_.Get(); }
    // Reads every waiting notification; true when one of them was about a watched name or
    // directory.
    bool TakeChange();
    // True when notifications come for every name of the last Watch: each directory is watched,
    // or, when it is missing, its parent is, so that its coming is seen.
    bool Complete() const { return fd_.Get() >= 0 && !incomplete_; }
    // True once notifications could not be had because the system's inotify instances or
    // watches were used up.
    bool Exhausted() const { return exhausted_; }

private:
    void Clear();
    // Whether the directory could be watched, the patterns noted for its descriptor.
    bool AddDirectory(
        const std::string& dir, const std::vector<std::string>& files, const std::vector<std::string>& subdirectories);
    bool MatchesAny(const std::vector<std::string>& patterns, const char* name) const;

    struct TNamesKey {
        std::size_t Count = 0;
        std::size_t Sum = 0;
        std::size_t Xor = 0;
        bool operator==(const TNamesKey&) const = default;
    };
    // What one watch descriptor stands for.
    struct TWatched {
        std::vector<std::string> Files; // file name patterns
        std::vector<std::string> Subdirectories; // names of directories whose coming calls for a new watch
    };

    TFd fd_;
    TNamesKey key_ { static_cast<std::size_t>(-1), 0, 0 };
    bool incomplete_ = false;
    bool exhausted_ = false;
    std::map<int, TWatched> watched_; // watch descriptor -> what it stands for
};
