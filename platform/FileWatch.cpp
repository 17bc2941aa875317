#include "FileWatch.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <fnmatch.h>
#include <functional>
#include <glob.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// A file created empty and then written is seen once it is closed, so its content is there.
constexpr std::uint32_t kMask = IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB | IN_ONLYDIR;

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

// Whether an event is worth a look: a directory created counts as a semaphore too, a plain file
// only once it is written and closed, moved in or touched.
bool Counts(const inotify_event& event)
{
    if ((event.mask & IN_Q_OVERFLOW) != 0)
        return true;
    if ((event.mask & IN_CREATE) != 0)
        return (event.mask & IN_ISDIR) != 0;
    return (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB)) != 0;
}

} // namespace

TFileWatch::TFileWatch()
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
}

TFileWatch::~TFileWatch() = default;

void TFileWatch::Watch(const std::vector<std::string>& names)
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
        return;
    Clear();
    key_ = key;
    std::map<std::string, std::vector<std::string>> byDirectory;
    for (const auto& name : names) {
        if (name.empty())
            continue;
        const auto slash = name.find_last_of('/');
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
        const std::string pattern = slash == std::string::npos ? name : name.substr(slash + 1);
        const auto dirs = DirectoriesOf(dir);
        if (dirs.empty())
            incomplete_ = true;
        for (const auto& d : dirs)
            byDirectory[d].push_back(pattern);
    }
    for (const auto& [dir, patterns] : byDirectory)
        AddDirectory(dir, patterns);
}

void TFileWatch::AddDirectory(const std::string& dir, const std::vector<std::string>& patterns)
{
    const int wd = inotify_add_watch(fd_.Get(), dir.c_str(), kMask);
    if (wd < 0) {
        incomplete_ = true;
        return;
    }
    auto& watched = patterns_[wd];
    watched.insert(watched.end(), patterns.begin(), patterns.end());
}

void TFileWatch::Clear()
{
    for (const auto& entry : patterns_)
        inotify_rm_watch(fd_.Get(), entry.first);
    patterns_.clear();
    incomplete_ = false;
    TakeChange();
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
            const auto patterns = patterns_.find(event->wd);
            if ((event->mask & IN_IGNORED) != 0 && patterns != patterns_.end()) {
                // The directory went away: watch it again once it is back.
                patterns_.erase(patterns);
                incomplete_ = true;
                continue;
            }
            if (!Counts(*event))
                continue;
            if ((event->mask & IN_Q_OVERFLOW) != 0 || event->len == 0) {
                changed = true;
                continue;
            }
            if (patterns == patterns_.end())
                continue;
            for (const auto& pattern : patterns->second)
                if (fnmatch(pattern.c_str(), event->name, FNM_PERIOD) == 0)
                    changed = true;
        }
    }
}
