#include "Files.h"

#include "Errors.h"
#include "WriteAll.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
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

// The names of temporary files beside a path: the path, ".tmp", the process id, "-", a counter.
std::string TempStem(const std::string& path)
{
    return path + ".tmp" + std::to_string(getpid()) + "-";
}

std::atomic<unsigned> tempCounter { 0 };

// The process id in a temporary file name of the path's pattern, or 0 when the name is none.
pid_t TempFileOwner(const std::string& base, const std::string& entry)
{
    const std::string prefix = base + ".tmp";
    if (entry.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const std::string rest = entry.substr(prefix.size());
    const auto dash = rest.find('-');
    const auto digits = [](const std::string& t) {
        return !t.empty() && t.size() <= 10 && t.find_first_not_of("0123456789") == std::string::npos;
    };
    if (dash == std::string::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)))
        return 0;
    return static_cast<pid_t>(std::stol(rest.substr(0, dash)));
}

// Removes the temporary files of the path's pattern that a process no longer running left.
void RemoveStaleTempFiles(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* dir = opendir(DirOf(path).c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const pid_t owner = TempFileOwner(base, entry->d_name);
        if (owner > 0 && owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH)
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

// Creates a file of a new name beside the path, open for writing with the mode (less the umask).
int CreateFileBeside(const std::string& path, mode_t mode, std::string& created)
{
    const std::string stem = TempStem(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = stem + std::to_string(tempCounter++);
        const int fd = open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// An unnamed file in the directory, open for writing with the mode (less the umask); -1 when the
// file system has none.
int OpenUnnamedFile(const std::string& dir, mode_t mode)
{
    return open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

// Gives an unnamed file a new name beside the path (through /proc, so no privilege is needed).
bool NameUnnamedFile(int fd, const std::string& path, std::string& created)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = TempStem(path) + std::to_string(tempCounter++);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, created.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    created.clear();
    return false;
}

// Mode bits to give a file once its content is in.
struct TKeptMode {
    bool Set = false;
    mode_t Bits = 0;
};

TKeptMode KeptModeOf(bool set, unsigned bits)
{
    return { set, static_cast<mode_t>(bits) };
}

// Writes the whole content and sets the kept mode bits; 0 or the errno value.
int WriteContent(int fd, const std::string& content, TKeptMode mode)
{
    if (const int error = WriteAll(fd, content.data(), content.size()))
        return error;
    if (mode.Set && fchmod(fd, mode.Bits) != 0)
        return errno;
    return 0;
}

// Writes the whole content, sets the kept mode bits and syncs; 0 or the errno value.
int FillFile(int fd, const std::string& content, TKeptMode mode)
{
    if (const int err = WriteContent(fd, content, mode); err != 0)
        return err;
    return fsync(fd) != 0 ? errno : 0;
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

bool NameTaken(const std::string& path)
{
    struct stat st { };
    return lstat(path.c_str(), &st) == 0;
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

bool WriteFd(int fd, const std::string& bytes)
{
    if (const int error = WriteAll(fd, bytes.data(), bytes.size())) {
        errno = error;
        return false;
    }
    return true;
}

TAppendResult AppendToFile(const std::string& path, const std::string& bytes, int& error)
{
    error = 0;
    TFd fd(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (fd.Get() < 0) {
        error = errno;
        return TAppendResult::CannotOpen;
    }
    bool written = WriteFd(fd.Get(), bytes);
    if (!written)
        error = errno;
    if (!fd.Close() && written) {
        written = false;
        error = errno;
    }
    return written ? TAppendResult::Ok : TAppendResult::WriteError;
}

TReadResult ReadFileContent(const std::string& path, std::string& content)
{
    content.clear();
    const TFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        return TReadResult::CannotOpen;
    struct stat st { };
    if (fstat(fd.Get(), &st) != 0 || S_ISDIR(st.st_mode))
        return TReadResult::CannotOpen;
    // Straight into the text, with room for the size the file has now and one byte more, so
    // that the read that finds the end needs no more room.
    content.resize(static_cast<size_t>(std::max<off_t>(st.st_size, 0)) + 1);
    size_t length = 0;
    for (;;) {
        if (length == content.size())
            content.resize(2 * content.size() + 4096);
        const ssize_t n = read(fd.Get(), content.data() + length, content.size() - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            content.clear();
            return TReadResult::ReadError;
        }
        if (n == 0)
            break;
        length += static_cast<size_t>(n);
    }
    content.resize(length);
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

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    TFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.Get() < 0)
        return false;
    struct stat st { };
    const bool regular = fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode);
    const bool written = WriteAll(fd.Get(), bytes.data(), bytes.size()) == 0;
    const bool ok = fd.Close() && written;
    // A file emptied or cut short by a full disk holds nothing worth keeping.
    if (!ok && regular)
        unlink(path.c_str());
    return ok;
}

bool CreatePrivateFile(const std::string& path, const std::string& content)
{
    TFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Get() < 0)
        return false;
    bool ok = WriteAll(fd.Get(), content.data(), content.size()) == 0;
    if (!fd.Close())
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
    for (TPending& p : pending_)
        Discard(p);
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
    RemoveStaleTempFiles(path);
    // A replaced file keeps its mode bits (set once the content is in); a new one gets what
    // the umask leaves of rw-rw-rw-, as any newly created file.
    TPending pending { path, {}, TFd(), added_, content, replacing ? 0600u : 0666u, replacing,
        static_cast<unsigned>(st.st_mode & 07777) };
    // The content goes into an unnamed file that gets its name only just before the rename, so a
    // process killed on the way leaves nothing behind; without unnamed files, a named one.
    pending.Fd = TFd(OpenUnnamedFile(DirOf(path), pending.Mode));
    if (pending.Fd.Get() < 0) {
        pending.Fd = TFd(CreateFileBeside(path, pending.Mode, pending.Tmp));
        if (pending.Fd.Get() < 0)
            throw EInOutError("cannot create " + path + ": " + std::strerror(errno), errno);
    }
    if (const int err = WriteContent(pending.Fd.Get(), content, KeptModeOf(pending.KeepBits, pending.Bits)); err != 0) {
        Discard(pending);
        throw EInOutError("cannot write " + path + ": " + std::strerror(err), err);
    }
    // Starts the write-out now, so that the syncs of the commit find the data on its way.
    sync_file_range(pending.Fd.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    pending_.push_back(std::move(pending));
    return added_++;
}

std::vector<TAtomicFileBatch::TFailure> TAtomicFileBatch::Commit()
{
    std::vector<TPending> pending;
    pending.swap(pending_);
    std::vector<TFailure> failures;
    const auto fail = [&](TPending& p, const char* what, int err) {
        Discard(p);
        failures.push_back({ p.Index, EInOutError(std::string(what) + p.Path + ": " + std::strerror(err), err) });
    };
    // Every temporary is on disk before the first name changes.
    for (TPending& p : pending) {
        if (fsync(p.Fd.Get()) != 0)
            fail(p, "cannot write ", errno);
    }
    std::vector<std::string> dirs;
    for (TPending& p : pending) {
        if (p.Fd.Get() < 0)
            continue;
        // An unnamed file that cannot be named (no /proc) is written again under a name.
        if (p.Tmp.empty() && !NameUnnamedFile(p.Fd.Get(), p.Path, p.Tmp)) {
            p.Fd.Close();
            p.Fd = TFd(CreateFileBeside(p.Path, p.Mode, p.Tmp));
            if (p.Fd.Get() < 0) {
                fail(p, "cannot create ", errno);
                continue;
            }
            if (const int err = FillFile(p.Fd.Get(), p.Content, KeptModeOf(p.KeepBits, p.Bits)); err != 0) {
                fail(p, "cannot write ", err);
                continue;
            }
        }
        if (!p.Fd.Close()) {
            fail(p, "cannot write ", errno);
            continue;
        }
        if (rename(p.Tmp.c_str(), p.Path.c_str()) != 0) {
            fail(p, "cannot replace ", errno);
            continue;
        }
        const std::string dir = DirOf(p.Path);
        if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end())
            dirs.push_back(dir);
    }
    for (const std::string& dir : dirs) {
        const TFd dfd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dfd.Get() >= 0)
            fsync(dfd.Get());
    }
    return failures;
}

void TAtomicFileBatch::Discard(TPending& pending)
{
    pending.Fd.Close();
    if (!pending.Tmp.empty())
        unlink(pending.Tmp.c_str());
    pending.Tmp.clear();
}

bool CanCreateFile(const std::string& path)
{
    if (TFd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)).Get() < 0)
        return false;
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
