// Files, paths, environment and process facts: the stand-ins for the system's file services.
#pragma once

#include "Errors.h"
#include "FileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Codes a failed file or start routine gives where its callers tell these cases apart; every
// other failure gives its errno value.
constexpr int kErrFileNotFound = 2;
constexpr int kErrPathNotFound = 3;
constexpr int kErrInvalidHandle = 6;

// True when at least one existing file or directory matches the name (wildcards * ? [...]).
// A name that cannot be searched (empty, missing directory, bad pattern) counts as no file.
bool PathMatches(const std::string& pattern);

struct TFileInfo {
    bool Found = false;
    std::int64_t MTimeNs = 0; // last write, nanoseconds since the epoch
    std::int64_t Size = 0;
};
TFileInfo StatFile(const std::string& path);

// 0 on success, else kErrFileNotFound, kErrPathNotFound or the errno value.
int DeleteFileCode(const std::string& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// True when a file, directory or link (one to nothing too) has the name; a link is not followed.
bool NameTaken(const std::string& path);

// The process's current directory; the root "/" gives the empty text.
std::string GetCurrentDir();
std::optional<std::string> GetEnv(const std::string& name);
std::uint32_t GetProcessId();

// Writes all bytes to a file descriptor; false when a write failed (errno tells why).
bool WriteFd(int fd, const std::string& bytes);

enum class TAppendResult { Ok, CannotOpen, WriteError };
// Appends the bytes to the file, creating a missing file (an existing one is never
// replaced); error gets the errno value of a failure.
TAppendResult AppendToFile(const std::string& path, const std::string& bytes, int& error);

// The operating system's version, as major and minor number.
void GetSystemVersion(int& major, int& minor);
// Ends the process at once with the code, after flushing the standard streams.
[[noreturn]] void ProcessExit(int code);

enum class TReadResult { Ok, CannotOpen, ReadError };
// Whole file content, telling a file that cannot be opened from a read error of an open one.
TReadResult ReadFileContent(const std::string& path, std::string& content);
// Whole file content; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& content);
// Lines split at CR LF, CR or LF; false when the file cannot be read.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines);
// Creates the file or empties an existing one (following a link) and writes the bytes; false when
// it cannot be opened or a write or the close fails. A regular file that a write or the close
// failed on is deleted (the name, a link included), so that no part of it is left.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// Creates a new file that no one else can read (mode 0600), never following or replacing an
// existing file or link; false when that fails.
bool CreatePrivateFile(const std::string& path, const std::string& content);

// Replaces a file's content safely: an unnamed temporary file in the same directory (a named one
// where the file system has none), flushed and synced, with the old file's permission bits (a new
// file: rw-rw-rw- less the umask), named only just before it is renamed over the name. Temporary
// files of the name's pattern ("<name>.tmp<pid>-<n>") left by a process that no longer runs are
// removed first. Raises EInOutError (with the errno value as its code) when any step fails or the old
// file may not be written; the old file then stays whole.
void WriteFileAtomic(const std::string& path, const std::string& content);

// Replaces several files' contents, each as safely as WriteFileAtomic, for the cost of about one
// disk sync: every temporary is written first, all are synced together, then each is named and
// renamed over its name in the order added, and each directory is synced once. At every moment
// each file holds its old bytes or its new ones.
class TAtomicFileBatch {
public:
    struct TFailure {
        std::size_t Index; // the file's place in the order added, from 0
        EInOutError Error;
    };
    TAtomicFileBatch() = default;
    TAtomicFileBatch(const TAtomicFileBatch&) = delete;
    TAtomicFileBatch& operator=(const TAtomicFileBatch&) = delete;
    // Removes the temporaries of files not committed.
    ~TAtomicFileBatch();
    // Writes the file's temporary and returns its index. Raises EInOutError, leaving nothing
    // behind and taking no index, when that fails or the old file may not be written.
    std::size_t Add(const std::string& path, const std::string& content);
    // Syncs and renames every file added; a file whose sync or rename fails keeps its old content
    // and is listed with its error. The batch is empty afterwards.
    std::vector<TFailure> Commit();

private:
    struct TPending {
        std::string Path; // the file replaced (a link's target)
        std::string Tmp; // the temporary's name; empty while it is an unnamed file
        TFd Fd;
        std::size_t Index;
        std::string Content; // kept to write it again when an unnamed file cannot be named
        unsigned Mode; // creation mode of the temporary
        bool KeepBits; // a replaced file's mode bits go to the temporary
        unsigned Bits;
    };
    // Closes and removes the temporary.
    static void Discard(TPending& pending);
    std::vector<TPending> pending_;
    std::size_t added_ = 0;
};
// Tests whether a file of that name can be created: creates it, closes and deletes it.
bool CanCreateFile(const std::string& path);
