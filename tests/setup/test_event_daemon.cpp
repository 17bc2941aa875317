// End to end with the real daemon: an event made on the event pages and saved is started by a
// running velkodar when its start semaphore appears, with the saved program and parameters.
#include "event_support.h"

#include "Clock.h"

#include <QTest>

#include <csignal>
#include <sys/wait.h>

namespace {

class EventDaemon : public InProcessEditor {
protected:
    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        InProcessEditor::TearDown();
    }
    // The daemon headless in the directory, with the same country settings as the editor.
    void StartDaemon()
    {
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ != 0)
            return;
        if (chdir(dir_.c_str()) != 0)
            _exit(127);
        setenv("USER_INI", Path("country.ini").c_str(), 1);
        setenv("ETC", Path("no-etc").c_str(), 1);
        if (!freopen(Path("stdout.txt").c_str(), "w", stdout) || !freopen(Path("stderr.txt").c_str(), "w", stderr))
            _exit(127);
        char* argv[] = { const_cast<char*>(VKD_VELKODAR), nullptr };
        execv(VKD_VELKODAR, argv);
        _exit(127);
    }
    bool WaitForFile(const std::string& name, int seconds) const
    {
        const TDateTime end = Now() + seconds / 86400.0;
        while (Now() < end) {
            std::error_code ec;
            if (std::filesystem::exists(dir_ / name, ec) && std::filesystem::file_size(dir_ / name, ec) > 0)
                return true;
            SleepMs(50);
        }
        return false;
    }
    static void Type(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    pid_t pid_ = -1;
};

TEST_F(EventDaemon, ANewEventSavedIsStartedByItsSemaphore)
{
    WriteText("record.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.txt\"\n");
    std::filesystem::permissions(dir_ / "record.sh", std::filesystem::perms::owner_all);
    Load("[program]\r\nsigntime=0\r\n", { "Ok:recorder" });

    main_->BENew->click();
    Type(main_->EdEProgram, QString::fromStdString(Path("record.sh")));
    Type(main_->EdEParams, "alpha beta");
    main_->ChBERunOnSemOnly->click();
    main_->ChBESemPath->click();
    Type(main_->EdESemPath, QString::fromStdString(Path("go.sem")));
    main_->ChBEDelSemAfterStart->click();
    Save();
    const auto saved = Section("Event 1");
    ASSERT_EQ(saved.at("Name"), "recorder");
    EXPECT_EQ(saved.at("SemPath"), Path("go.sem"));
    EXPECT_EQ(saved.at("RunSemOnly"), "True");
    EXPECT_EQ(Section("Events").at("NoOfEvents"), "1");

    StartDaemon();
    // The start screen waits its seconds: no key arrives without a terminal.
    ASSERT_TRUE(WaitForFile("velkodar.pid", 30)) << ReadText("stdout.txt");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "record.sh.txt"));
    WriteText("go.sem", "go\n");
    ASSERT_TRUE(WaitForFile("record.sh.txt", 20)) << ReadText("velkodar.log");
    EXPECT_EQ(ReadText("record.sh.txt"), "alpha\nbeta\n");
    const std::string log = ReadText("velkodar.log");
    EXPECT_NE(log.find(" VKD StartEvent: recorder, day: "), std::string::npos) << log;
    // "delete after start" was saved: the daemon removed the semaphore.
    EXPECT_EQ(saved.at("DelSemAfterStart"), "True");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "go.sem"));
}

} // namespace
