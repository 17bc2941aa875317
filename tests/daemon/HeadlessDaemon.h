// Test support: the real daemon started headless (standard output and error into files, so no
// terminal and no keys) in a temporary directory of its own.
#pragma once

#include "TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class HeadlessDaemon : public ::testing::Test {
protected:
    // The exit code of a child whose preparation failed (see Start).
    static constexpr int kCannotPrepare = 77;

    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return dir_.File(name); }
    void WriteText(const std::string& name, const std::string& text) const;
    std::string ReadText(const std::string& name) const;
    // Starts the daemon in the directory; stdout.txt and stderr.txt receive its output. When
    // given, prepare runs in the child just before the daemon; when it fails, the child ends with
    // kCannotPrepare.
    void Start(const std::vector<std::string>& args = {}, const std::function<bool()>& prepare = {});
    // Starts the /bin/sh command in place of the daemon, in the directory and with the daemon's
    // environment; its output is the test's own.
    void StartShell(const std::string& command);
    // Exit code (128 + signal when killed), or -1 when the daemon still runs after the seconds.
    int Wait(int seconds);
    // True once the file exists and is not empty.
    bool WaitForFile(const std::string& name, int seconds) const;

    TTempDir dir_ { "vkde2e" };
    pid_t pid_ = -1;
    // The daemon that Start runs: the shipped one, or velkodar_testclock for a test clock.
    std::string program_ = VKD_VELKODAR;

private:
    // Forks a child that enters the directory, takes the daemon's environment and runs the start;
    // the start returns only when it failed.
    void StartChild(const std::function<void()>& start);
};
