// Helpers of the INI store tests: a fresh temporary directory and whole-file bytes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A new empty directory, removed with everything in it when the object goes.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path of a name inside the directory, as text.
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // Names of everything in the directory, sorted.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path path_;
};

// The whole content of a file; fails the test when it cannot be read.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// The text split at CR LF; a CR LF at the very end gives no empty last line.
std::vector<std::string> CrLfLines(const std::string& text);
