#include "DaemonFixture.h"

#include "Console.h"
#include "DateUtils.h"
#include "LocalTime.h"
#include "TextFiles.h"
#include "UReports.h"
#include "UVelkoBase.h"
#include "Uerror.h"
#include "Ulog.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

EnvRestore::EnvRestore(std::string name)
    : name_(std::move(name))
{
    // A variable that is set but empty is stored as an empty string, while an unset one leaves
    // old_ without a value; the destructor needs that difference to choose between setenv and
    // unsetenv.
    if (const char* value = std::getenv(name_.c_str()))
        old_ = value;
}

EnvRestore::~EnvRestore()
{
    if (old_)
        setenv(name_.c_str(), old_->c_str(), 1);
    else
        unsetenv(name_.c_str());
    if (name_ == "TZ")
        ReadZoneAgain();
}

void DaemonFixture::SetUp()
{
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    clock_.Set(EncodeDate(2024, 3, 20) + EncodeTime(10, 0, 0));
    SetClock(&clock_);
    SetCountry(TCountrySettings {});
    Con().UseMemoryBackend();
    Con().SetMode(25);
    paths_.WorkDir = dir_.string();
    paths_.CfgPathName = "velkodar.cfg";
    paths_.LogPathName = PathOf("velkodar.log");
    paths_.PIDPathName = PathOf("velkodar.pid");
    paths_.MissPathName = PathOf("velkodar.mis");
    DebugTrace().DebugLevel = 0;
    // TraceOf() redirects the handle of this object, so it must exist before a test body runs.
    DebugTrace().StdErr = std::make_unique<TStdErr>();
    bool ok = false;
    daemon_.Log.LogFile = std::make_unique<TLogfile>(paths_.LogPathName, "VKD", ok);
    daemon_.Log.LoggingEnabled = true;
    daemon_.CheckBreak = [this] { CheckBreak(daemon_); };
}

void DaemonFixture::TearDown()
{
    // Start and mail threads end before the daemon and the directory they use go.
    daemon_.Threads.WaitAll(TThreadKind::Start);
    daemon_.Threads.WaitAll(TThreadKind::Mail);
    DebugTrace().StdErr.reset();
    DebugTrace().DebugLevel = 0;
    // clock_ is a member of the fixture, so the global pointer to it must be dropped before the
    // fixture goes.
    SetClock(nullptr);
    std::filesystem::current_path(oldCwd_);
}

std::string DaemonFixture::PathOf(const std::string& name) const
{
    return (dir_ / name).string();
}

void DaemonFixture::WriteFile(const std::string& name, const std::string& content) const
{
    WriteText(PathOf(name), content);
}

std::string DaemonFixture::ReadFile(const std::string& name) const
{
    return ReadText(PathOf(name));
}

std::vector<std::string> DaemonFixture::LogTexts() const
{
    std::vector<std::string> texts;
    std::istringstream in(ReadFile("velkodar.log"));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The prefix is 2 + 3 + 4 + 9 + 4 = 22 characters for kind, day, month, time and tag, each
        // with its blank. Lines no longer than that are kept whole.
        texts.push_back(line.size() > 22 ? line.substr(22) : line);
    }
    return texts;
}

std::vector<std::string> DaemonFixture::ScreenLines() const
{
    std::vector<std::string> lines;
    for (int y = 1; y <= Con().Lines(); ++y) {
        std::string text = Con().LineText(y);
        // On an all-blank line the search gives npos, and npos + 1 wraps to 0, so the whole line
        // is erased.
        text.erase(text.find_last_not_of(' ') + 1);
        lines.push_back(text);
    }
    return lines;
}

bool DaemonFixture::ScreenShows(const std::string& text) const
{
    for (const auto& line : ScreenLines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// The pipe is read only after the body has returned, so the trace must fit into the pipe's buffer.
std::string DaemonFixture::TraceOf(const std::function<void()>& body)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    DebugTrace().StdErr->Handle = fds[1];
    body();
    DebugTrace().StdErr->Handle = 2;
    // The write end has to be closed first; otherwise read() would never report the end and the
    // loop would block.
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    return out;
}

void DaemonFixture::WithRealClock(const std::function<void()>& body)
{
    TSystemClock real;
    SetClock(&real);
    try {
        body();
    } catch (...) {
        // real dies with this function, so the test clock must be back in place on an exception
        // too, such as the EControlC that break tests expect.
        SetClock(&clock_);
        throw;
    }
    SetClock(&clock_);
}
