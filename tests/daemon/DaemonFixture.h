// Test support for the daemon's units: a temporary working directory, a test clock, pinned
// country settings, a fresh daemon and an in-memory console.
#pragma once

#include "Clock.h"
#include "CountrySettings.h"
#include "TempDir.h"
#include "UDaemon.h"
#include "Uerror.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Restores an environment variable to what it was at construction.
class EnvRestore {
public:
    explicit EnvRestore(std::string name);
    ~EnvRestore();
    EnvRestore(const EnvRestore&) = delete;
    EnvRestore& operator=(const EnvRestore&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

class DaemonFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Path of a name inside the temporary directory.
    std::string PathOf(const std::string& name) const;
    void WriteFile(const std::string& name, const std::string& content) const;
    std::string ReadFile(const std::string& name) const;
    // The log file's lines without their kind, date and tag prefix ("K DD Mon HH:MM:SS VKD ").
    std::vector<std::string> LogTexts() const;
    // Lines of the console's screen, trailing blanks removed.
    std::vector<std::string> ScreenLines() const;
    bool ScreenShows(const std::string& text) const;
    // What the debug trace writes while the body runs.
    static std::string TraceOf(const std::function<void()>& body);
    // Runs the body on the system's clock, for waits on real programs; the test clock after it.
    void WithRealClock(const std::function<void()>& body);

    TTempDir tempDir_ { "vkdtest" };
    const std::filesystem::path& dir_ = tempDir_.Path();
    std::filesystem::path oldCwd_;
    TTestClock clock_ { 0.0 };
    TDaemon daemon_;
    TSettings& settings_ = daemon_.Settings;
    TPaths& paths_ = daemon_.Paths;
    TStatus& status_ = daemon_.Status;
};
