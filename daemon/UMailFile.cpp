#include "UMailFile.h"

#include "Files.h"

#include <utility>

TMailFile::TMailFile(std::string path)
    : path_(std::move(path))
{
}

TMailFile::~TMailFile()
{
    Delete();
}

TMailFile::TMailFile(TMailFile&& other) noexcept
    : path_(std::exchange(other.path_, {}))
{
}

TMailFile& TMailFile::operator=(TMailFile&& other) noexcept
{
    if (this != &other) {
        Delete();
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

// A failure to delete is not reported: the mail has gone or was never sent either way.
void TMailFile::Delete()
{
    if (!path_.empty())
        DeleteFileCode(std::exchange(path_, {}));
}
