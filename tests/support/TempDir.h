// A fresh directory for a test, removed with everything in it when the object goes; and one that
// is the current directory meanwhile.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

class TTempDir {
public:
    // Makes /tmp/<prefix>XXXXXX; throws std::runtime_error when it cannot.
    explicit TTempDir(const std::string& prefix = "vkd-")
    {
        std::string pattern = "/tmp/" + prefix + "XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary directory " + pattern);
        path_ = std::filesystem::canonical(pattern);
    }
    // A test may have taken the owner's rights away from the directory: they are given back first.
    ~TTempDir()
    {
        std::error_code ignored;
        std::filesystem::permissions(
            path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path of a name inside the directory.
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // The same, as text.
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // Names of everything in the directory, sorted.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

// A fresh directory that is the current directory while the object lives.
class TWorkDir {
public:
    explicit TWorkDir(const std::string& prefix = "vkd-work-")
        : dir_(prefix)
        , old_(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir_.Path());
    }
    ~TWorkDir() { std::filesystem::current_path(old_); }
    TWorkDir(const TWorkDir&) = delete;
    TWorkDir& operator=(const TWorkDir&) = delete;

    std::string Path() const { return dir_.Path().string(); }
    std::string File(const std::string& name) const { return dir_.File(name); }

private:
    TTempDir dir_;
    std::filesystem::path old_;
};
