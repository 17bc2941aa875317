// Test support: the real daemon started headless (standard output and error into files, so no
// terminal and no keys) in a temporary directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

class HeadlessDaemon : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void WriteText(const std::string& name, const std::string& text) const;
    std::string ReadText(const std::string& name) const;
    // Starts the daemon in the directory; stdout.txt and stderr.txt receive its output.
    void Start(const std::vector<std::string>& args = {});
    // Exit code (128 + signal when killed), or -1 when the daemon still runs after the seconds.
    int Wait(int seconds);
    // True once the file exists and is not empty.
    bool WaitForFile(const std::string& name, int seconds) const;

    std::filesystem::path dir_;
    pid_t pid_ = -1;
};
