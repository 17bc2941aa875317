#include "Files.h"

#include "Errors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

std::string DirOf(const std::string& path)
{
    const auto pos = path.find_last_of('/');
    if (pos == std::string::npos)
        return ".";
    return pos == 0 ? "/" : path.substr(0, pos);
}

// Creates a file of a new name beside the path, open for writing with the mode (less the umask).
int CreateFileBeside(const std::string& path, mode_t mode, std::string& created)
{
    static std::atomic<unsigned> counter { 0 };
    const std::string stem = path + ".tmp" + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = stem + std::to_string(counter++);
        const int fd = open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

bool PathMatches(const std::string& pattern)
{
    if (pattern.empty())
        return false;
    glob_t g {};
    bool found = false;
    if (glob(pattern.c_str(), GLOB_NOSORT | GLOB_NOESCAPE, nullptr, &g) == 0) {
        for (size_t i = 0; i < g.gl_pathc && !found; ++i) {
            struct stat st { };
            found = stat(g.gl_pathv[i], &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
        }
    }
    globfree(&g);
    return found;
}

TFileInfo StatFile(const std::string& path)
{
    TFileInfo info;
    struct stat st { };
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return info;
    info.Found = true;
    info.MTimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    info.Size = static_cast<std::int64_t>(st.st_size);
    return info;
}

int DeleteFileCode(const std::string& path)
{
    if (unlink(path.c_str()) == 0)
        return 0;
    const int err = errno;
    if (err == ENOENT)
        return DirectoryExists(DirOf(path)) ? kErrFileNotFound : kErrPathNotFound;
    if (err == ENOTDIR)
        return kErrPathNotFound;
    return err;
}

bool FileExists(const std::string& path)
{
    struct stat st { };
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat st { };
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string GetCurrentDir()
{
    std::string buf(4096, '\0');
    if (!getcwd(buf.data(), buf.size()))
        return {};
    buf.resize(std::strlen(buf.c_str()));
    if (buf == "/")
        return {};
    return buf;
}

std::optional<std::string> GetEnv(const std::string& name)
{
    const char* v = std::getenv(name.c_str());
    if (!v)
        return std::nullopt;
    return std::string(v);
}

std::uint32_t GetProcessId()
{
    return static_cast<std::uint32_t>(getpid());
}

void WriteFd(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

TReadResult ReadFileContent(const std::string& path, std::string& content)
{
    content.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return TReadResult::CannotOpen;
    struct stat st { };
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return TReadResult::CannotOpen;
    }
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return TReadResult::ReadError;
        }
        if (n == 0)
            break;
        content.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return TReadResult::Ok;
}

bool ReadWholeFile(const std::string& path, std::string& content)
{
    return ReadFileContent(path, content) == TReadResult::Ok;
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines)
{
    std::string content;
    if (!ReadWholeFile(path, content))
        return false;
    lines.clear();
    std::string line;
    for (size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return true;
}

bool CreatePrivateFile(const std::string& path, const std::string& content)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    bool ok = true;
    while (done < content.size()) {
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0)
        ok = false;
    if (!ok)
        unlink(path.c_str());
    return ok;
}

void WriteFileAtomic(const std::string& name, const std::string& content)
{
    TAtomicFileBatch batch;
    batch.Add(name, content);
    const std::vector<TAtomicFileBatch::TFailure> failures = batch.Commit();
    if (!failures.empty())
        throw failures.front().Error;
}

TAtomicFileBatch::~TAtomicFileBatch()
{
    for (const TPending& p : pending_) {
        close(p.Fd);
        unlink(p.Tmp.c_str());
    }
}

std::size_t TAtomicFileBatch::Add(const std::string& name, const std::string& content)
{
    // A link keeps pointing at the file: the file it names is the one replaced.
    std::string path = name;
    if (char* target = realpath(name.c_str(), nullptr)) {
        struct stat lst { };
        if (lstat(name.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode))
            path = target;
        free(target);
    }
    struct stat st { };
    const bool replacing = stat(path.c_str(), &st) == 0;
    // The rename would replace a file that we may not write: refuse, as opening it would.
    if (replacing && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        throw EInOutError("cannot write " + path + ": " + std::strerror(errno), errno);
    // A replaced file keeps its mode bits (set once the content is in); a new one gets what
    // the umask leaves of rw-rw-rw-, as any newly created file.
    std::string tmp;
    const int fd = CreateFileBeside(path, replacing ? 0600 : 0666, tmp);
    if (fd < 0)
        throw EInOutError("cannot create " + path + ": " + std::strerror(errno), errno);
    auto fail = [&](int err) {
        close(fd);
        unlink(tmp.c_str());
        throw EInOutError("cannot write " + path + ": " + std::strerror(err), err);
    };
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(n < 0 ? errno : ENOSPC);
        done += static_cast<size_t>(n);
    }
    if (replacing && fchmod(fd, st.st_mode & 07777) != 0)
        fail(errno);
    // Starts the write-out now, so that the syncs of the commit find the data on its way.
    sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    pending_.push_back({ path, tmp, fd, added_ });
    return added_++;
}

std::vector<TAtomicFileBatch::TFailure> TAtomicFileBatch::Commit()
{
    std::vector<TPending> pending;
    pending.swap(pending_);
    std::vector<TFailure> failures;
    // Every temporary is on disk before the first name changes.
    std::vector<bool> synced(pending.size(), false);
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const TPending& p = pending[i];
        int err = fsync(p.Fd) != 0 ? errno : 0;
        if (close(p.Fd) != 0 && err == 0)
            err = errno;
        if (err != 0) {
            unlink(p.Tmp.c_str());
            failures.push_back({ p.Index, EInOutError("cannot write " + p.Path + ": " + std::strerror(err), err) });
        }
        synced[i] = err == 0;
    }
    std::vector<std::string> dirs;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (!synced[i])
            continue;
        const TPending& p = pending[i];
        if (rename(p.Tmp.c_str(), p.Path.c_str()) != 0) {
            const int err = errno;
            unlink(p.Tmp.c_str());
            failures.push_back({ p.Index, EInOutError("cannot replace " + p.Path + ": " + std::strerror(err), err) });
            continue;
        }
        const std::string dir = DirOf(p.Path);
        if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end())
            dirs.push_back(dir);
    }
    for (const std::string& dir : dirs) {
        const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            fsync(dfd);
            close(dfd);
        }
    }
    return failures;
}

bool CanCreateFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    close(fd);
    unlink(path.c_str());
    return true;
}

void GetSystemVersion(int& major, int& minor)
{
    major = minor = 0;
    struct utsname u { };
    if (uname(&u) == 0)
        std::sscanf(u.release, "%d.%d", &major, &minor);
}

void ProcessExit(int code)
{
    std::fflush(nullptr);
    _exit(code);
}
