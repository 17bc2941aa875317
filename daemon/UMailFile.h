// A mail's private file: deleted when its owner goes, unless the owner has handed it on to
// another by moving it.
#pragma once

#include <string>

class TMailFile {
public:
    TMailFile() = default;
    explicit TMailFile(std::string path);
    ~TMailFile();
    TMailFile(TMailFile&& other) noexcept;
    TMailFile& operator=(TMailFile&& other) noexcept;
    TMailFile(const TMailFile&) = delete;
    TMailFile& operator=(const TMailFile&) = delete;

    // The file's path; empty when this object owns no file.
    const std::string& Path() const { return path_; }

private:
    void Delete();

    std::string path_;
};
