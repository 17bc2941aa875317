// Test support: the real vkdsetup run offscreen in a temporary directory of its own, with its
// boxes answered, its actions given and its dialog log and dumps read back.
#pragma once

#include "TempDir.h"

#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct TSetupRun {
    int ExitCode = -1; // -1 when the program was still running at the time limit
    std::vector<std::vector<std::string>> Log; // the dialog log, each line split at its tabs
    std::string Stderr;
};

class TDesktop;

struct TRunOptions {
    std::optional<std::string> Etc; // ETC for the program; unset when empty
    std::string Cwd; // current directory; the case's "work" directory when empty
    bool Unprivileged = false; // run as a user who may not write where root may
    const TDesktop* Desktop = nullptr; // on this desktop's display instead of offscreen
    bool Answers = true; // VKDSETUP_DIALOGS set; without it every box is a real one
};

class SetupProgram : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // "work" is the program's directory, "out" holds the answers, actions, log and dumps.
    std::string Work(const std::string& name = {}) const;
    std::string Out(const std::string& name = {}) const;
    static void WriteText(const std::string& path, const std::string& text);
    static std::string ReadText(const std::string& path);
    static bool Exists(const std::string& path);

    TSetupRun Run(const std::vector<std::string>& answers, const std::vector<std::string>& actions,
        const TRunOptions& options = {});
    // Run in two halves, for a test that works with the program while it runs: Start returns
    // once it runs (false when it cannot start), Finish waits for its end (a time limit kills it).
    bool Start(const std::vector<std::string>& answers, const std::vector<std::string>& actions,
        const TRunOptions& options = {});
    TSetupRun Finish(int seconds = 120);
    // True once the started program has ended, waiting up to the seconds.
    bool Ended(int seconds);
    // The dump's lines, keyed "FORM.NAME" for controls and "FORM" for the forms.
    std::map<std::string, QJsonObject> ReadDump(const std::string& path) const;

    TTempDir dir_ { "vkdsetup-test-" };
    QProcess process_;
};

// False when the unprivileged user cannot run the program (a build under a private directory).
bool CanRunUnprivileged();

// The text of a log line's fields as the log writes them (for messages in expectations).
std::string LogLine(const std::vector<std::string>& fields);
