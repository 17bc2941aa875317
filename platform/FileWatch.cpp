#include "FileWatch.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <fnmatch.h>
#include <functional>
#include <glob.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file created empty and then written is seen once it is closed, so its content is there; a
// name that goes is seen too, so that a semaphore used up can count again when it comes back.
constexpr std::uint32_t kMask = IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE | IN_MOVED_FROM |
    IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;

bool HasWildcard(const std::string& text)
{
    return text.find_first_of("*?[") != std::string::npos;
}

// The directories a directory part stands for: itself, or what its wildcards match.
std::vector<std::string> DirectoriesOf(const std::string& dir)
{
    if (!HasWildcard(dir))
        return { dir };
    std::vector<std::string> found;
    glob_t matches {};
    if (glob(dir.c_str(), GLOB_ONLYDIR, nullptr, &matches) == 0)
        for (std::size_t i = 0; i < matches.gl_pathc; ++i)
            found.emplace_back(matches.gl_pathv[i]);
    globfree(&matches);
    return found;
}

// The directory part of a name and its file name pattern.
std::pair<std::string, std::string> SplitName(const std::string& name)
{
    const auto slash = name.find_last_of('/');
    if (slash == std::string::npos)
        return { ".", name };
    return { slash == 0 ? "/" : name.substr(0, slash), name.substr(slash + 1) };
}

// Whether an event about a name is worth a look: a directory created counts as a semaphore too,
// a plain file only once it is written and closed, moved in or touched; a name that goes counts.
bool Counts(const inotify_event& event)
{
    if ((event.mask & IN_CREATE) != 0)
        return (event.mask & IN_ISDIR) != 0;
    return (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE | IN_MOVED_FROM)) != 0;
}

bool Exhausting(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOSPC || error == ENOMEM;
}

using TDirectoryNames = std::map<std::string, std::vector<std::string>>;

bool IsDirectory(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The parts of a directory part whose coming calls for a new watch, each noted for the
// directories its parent stands for: from the first part with a wildcard on every part, since a
// directory that matches may come; without a wildcard only the last one, and only when that
// directory is missing. False when such a parent is missing too.
bool NoteParents(const std::string& dir, TDirectoryNames& subdirectories)
{
    if (dir == "." || dir == "/")
        return true;
    bool found = true;
    bool wildcard = false;
    std::size_t from = dir.front() == '/' ? 1 : 0;
    while (from <= dir.size()) {
        std::size_t slash = dir.find('/', from);
        if (slash == std::string::npos)
            slash = dir.size();
        const std::string part = dir.substr(from, slash - from);
        wildcard = wildcard || HasWildcard(part);
        if (!part.empty() && (wildcard || (slash == dir.size() && !IsDirectory(dir)))) {
            const std::string parent = from == 0 ? "." : from == 1 ? "/" : dir.substr(0, from - 1);
            const auto parents = DirectoriesOf(parent);
            found = found && !parents.empty();
            for (const auto& p : parents)
                subdirectories[p].push_back(part);
        }
        from = slash + 1;
    }
    return found;
}

// Whether the coming of the directory is looked out for in its parent.
bool Awaited(const TDirectoryNames& subdirectories, const std::string& dir)
{
    const auto [parent, name] = SplitName(dir);
    const auto found = subdirectories.find(parent);
    if (found == subdirectories.end())
        return false;
    for (const auto& pattern : found->second)
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0)
            return true;
    return false;
}

} // namespace

TFileWatch::TFileWatch()
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    , exhausted_(fd_.Get() < 0 && Exhausting(errno))
{
}

TFileWatch::~TFileWatch() = default;

bool TFileWatch::Watch(const std::vector<std::string>& names)
{
    // The order does not matter (the caller's table is sorted anew for each pass), so the same
    // names are told by their count and the sum and exclusive or of their hashes.
    TNamesKey key { names.size(), 0, 0 };
    for (const auto& name : names) {
        const std::size_t hash = std::hash<std::string> {}(name);
        key.Sum += hash;
        key.Xor ^= hash;
    }
    if (fd_.Get() < 0 || (key == key_ && !incomplete_))
        return false;
    Clear();
    key_ = key;
    TDirectoryNames files;
    TDirectoryNames subdirectories;
    for (const auto& name : names) {
        if (name.empty())
            continue;
        const auto [dir, pattern] = SplitName(name);
        for (const auto& d : DirectoriesOf(dir))
            files[d].push_back(pattern);
        if (!NoteParents(dir, subdirectories))
            incomplete_ = true;
    }
    for (const auto& [dir, patterns] : files)
        if (!AddDirectory(dir, patterns, {}) && !Awaited(subdirectories, dir))
            incomplete_ = true;
    for (const auto& [dir, parts] : subdirectories)
        if (!AddDirectory(dir, {}, parts))
            incomplete_ = true;
    return true;
}

bool TFileWatch::AddDirectory(
    const std::string& dir, const std::vector<std::string>& files, const std::vector<std::string>& subdirectories)
{
    const int wd = inotify_add_watch(fd_.Get(), dir.c_str(), kMask);
    if (wd < 0) {
        if (Exhausting(errno))
            exhausted_ = true;
        return false;
    }
    TWatched& watched = watched_[wd];
    watched.Files.insert(watched.Files.end(), files.begin(), files.end());
    watched.Subdirectories.insert(watched.Subdirectories.end(), subdirectories.begin(), subdirectories.end());
    return true;
}

void TFileWatch::Clear()
{
    for (const auto& entry : watched_)
        inotify_rm_watch(fd_.Get(), entry.first);
    watched_.clear();
    incomplete_ = false;
    TakeChange();
}

bool TFileWatch::MatchesAny(const std::vector<std::string>& patterns, const char* name) const
{
    for (const auto& pattern : patterns)
        if (fnmatch(pattern.c_str(), name, FNM_PERIOD) == 0)
            return true;
    return false;
}

bool TFileWatch::TakeChange()
{
    if (fd_.Get() < 0)
        return false;
    bool changed = false;
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t n = read(fd_.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return changed;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                changed = true;
                incomplete_ = true;
                continue;
            }
            const auto watched = watched_.find(event->wd);
            if (watched == watched_.end())
                continue;
            if ((event->mask & (IN_IGNORED | IN_MOVE_SELF)) != 0) {
                // The directory went away (deleted, or moved with its watch): watch anew.
                if ((event->mask & IN_MOVE_SELF) != 0)
                    inotify_rm_watch(fd_.Get(), event->wd);
                watched_.erase(watched);
                incomplete_ = true;
                changed = true;
                continue;
            }
            if (event->len == 0 || !Counts(*event))
                continue;
            if ((event->mask & IN_ISDIR) != 0 && (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0 &&
                MatchesAny(watched->second.Subdirectories, event->name)) {
                incomplete_ = true;
                changed = true;
            }
            if (MatchesAny(watched->second.Files, event->name))
                changed = true;
        }
    }
}
