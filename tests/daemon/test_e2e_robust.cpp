// The real daemon, headless, against what a workstation throws at it: a closed output pipe, a
// full file system under its log and trace, rereads that cannot be done, the signal state its
// programs start with.
#include "HeadlessDaemon.h"

#include "PollUntil.h"
#include "TextFiles.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class RobustBinary : public HeadlessDaemon {
protected:
    void SetUp() override
    {
        HeadlessDaemon::SetUp();
        WriteText("mark.sh", "#!/bin/sh\necho ran >> \"$1\"\n");
        WriteText("signals.sh", "#!/bin/sh\nexec grep -E '^Sig(Ign|Blk):' /proc/self/status > \"$1\"\n");
        for (const char* script : { "mark.sh", "signals.sh" })
            fs::permissions(dir_ / script, fs::perms::owner_all);
    }
    // A configuration with end semaphore end.sem, the given program section lines and events.
    void WriteConfig(const std::string& program, const std::vector<std::string>& events)
    {
        std::string text = "[program]\r\nEndSem=end.sem\r\n" + program +
            "[Events]\r\nNoOfEvents=" + std::to_string(events.size()) + "\r\n";
        for (std::size_t n = 0; n < events.size(); ++n)
            text += "[Event " + std::to_string(n + 1) + "]\r\n" + events[n];
        WriteText("velkodar.cfg", text);
    }
    // An event that runs the script with the file as its parameter when the semaphore appears.
    std::string SemaphoreEvent(const std::string& name, const std::string& script, const std::string& file,
        bool related = true, const std::string& semaphore = "go.sem") const
    {
        return "Name=" + name + "\r\nRunSemOnly=True\r\nSemPath=" + Path(semaphore) +
            "\r\nDelSemAfterStart=True\r\nProgram=" + Path(script) + "\r\nParameters=" + Path(file) +
            "\r\nRelated=" + (related ? "True" : "False") + "\r\n";
    }
    // Creates go.sem and waits until the daemon took it and the file shows the expected runs (an
    // event starts at most once a minute).
    bool StartBySemaphore(const std::string& file, const std::string& content)
    {
        WriteText("go.sem", "");
        return PollUntil([&] { return !fs::exists(dir_ / "go.sem") && ReadText(file) == content; }, 80);
    }
    bool WaitForText(const std::string& name, const std::string& text, int seconds) const
    {
        return PollUntil([&] { return ReadText(name).find(text) != std::string::npos; }, seconds);
    }
    int EndWithCode(int code)
    {
        WriteText("end.sem", std::to_string(code) + "\r\n");
        return Wait(30);
    }
};

TEST_F(RobustBinary, AClosedOutputPipeIsDroppedAndTheSchedulingGoesOn)
{
    WriteConfig("", { SemaphoreEvent("marker", "mark.sh", "marker.txt") });
    StartShell(std::string("{ ") + VKD_VELKODAR + "; echo $? > rc; } | head -2 > head.txt");
    ASSERT_TRUE(WaitForFile("velkodar.pid", 30));
    ASSERT_TRUE(StartBySemaphore("marker.txt", "ran\n")) << ReadText("velkodar.log");
    ASSERT_TRUE(WaitForText("velkodar.log", "console output cannot be written any more", 20));
    EXPECT_EQ(ReadText("head.txt"), "\nVelkodar version 2.0beta3.\n");
    EXPECT_EQ(EndWithCode(3), 0);
    ASSERT_TRUE(WaitForFile("rc", 10));
    EXPECT_EQ(ReadText("rc"), "3\n");
    EXPECT_EQ(Occurrences(ReadText("velkodar.log"),
                  " VKD console output cannot be written any more; it is dropped from now on.\r\n"),
        1);
}

// Log and trace on a file system that is full: a tmpfs in a mount namespace of the daemon's
// own, or a file size limit that the files have reached.
struct TFullDisk {
    const char* Name;
    bool SizeLimit;
};

class FullDisk : public RobustBinary, public ::testing::WithParamInterface<TFullDisk> {
protected:
    static constexpr long kLimit = 64 * 1024;

    std::string Full(const std::string& name) const { return Path("full/" + name); }
    // A file of the full file system as the test sees it.
    std::string Seen(const std::string& name) const
    {
        return GetParam().SizeLimit ? Full(name) : "/proc/" + std::to_string(pid_) + "/root" + Full(name);
    }
    bool Prepare() const
    {
        const std::string trace = Full("trace.txt");
        if (GetParam().SizeLimit) {
            const rlimit limit { kLimit, kLimit };
            return Redirect(trace) && setrlimit(RLIMIT_FSIZE, &limit) == 0;
        }
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", Full("").c_str(), "tmpfs", 0, "size=64k") != 0)
            return false;
        if (!Redirect(trace))
            return false;
        const int filler = open(Full("filler").c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string block(4096, 'f');
        while (filler >= 0 && write(filler, block.data(), block.size()) > 0) { }
        return filler >= 0 && close(filler) == 0;
    }
    static bool Redirect(const std::string& trace)
    {
        const int fd = open(trace.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        return fd >= 0 && dup2(fd, 2) == 2;
    }
    void Free() const
    {
        if (GetParam().SizeLimit) {
            fs::resize_file(Full("velkodar.log"), 0);
            fs::resize_file(Full("trace.txt"), 0);
        } else {
            fs::remove(Seen("filler"));
        }
    }
};

TEST_P(FullDisk, LogAndTraceFailuresAreToldOnceTheStartsHappenAndTheDaemonGoesOn)
{
    fs::create_directory(dir_ / "full");
    if (GetParam().SizeLimit) {
        WriteText("full/velkodar.log", std::string(kLimit, 'l'));
        WriteText("full/trace.txt", std::string(kLimit, 't'));
    }
    WriteConfig("LogPath=" + Path("full") + "\r\n", { SemaphoreEvent("marker", "mark.sh", "marker.txt") });
    Start({ "-d1" }, [this] { return Prepare(); });
    if (Wait(1) == kCannotPrepare)
        GTEST_SKIP() << "no mount namespace for a tmpfs here";
    ASSERT_TRUE(WaitForFile("velkodar.pid", 30)) << ReadText("stdout.txt");
    ASSERT_TRUE(StartBySemaphore("marker.txt", "ran\n")) << ReadText("stdout.txt");
    std::string out = ReadText("stdout.txt");
    EXPECT_EQ(Occurrences(out, "\ncannot write log file " + Full("velkodar.log") + ": "), 1) << out;
    EXPECT_EQ(Occurrences(out, "\ncannot write debug trace: "), 1) << out;
    EXPECT_EQ(Occurrences(out, "is written again."), 0) << out;

    Free();
    ASSERT_TRUE(StartBySemaphore("marker.txt", "ran\nran\n")) << ReadText("stdout.txt");
    ASSERT_TRUE(WaitForText("stdout.txt", "\ndebug trace is written again.\n", 10)) << ReadText("stdout.txt");
    out = ReadText("stdout.txt");
    EXPECT_EQ(Occurrences(out, "\nlog file " + Full("velkodar.log") + " is written again.\n"), 1) << out;
    const std::string log = ReadText(Seen("velkodar.log"));
    EXPECT_NE(log.find(" VKD StartEvent: marker, day: "), std::string::npos) << log;
    EXPECT_NE(ReadText(Seen("trace.txt")).find("Entry: TEvent.Start, EName=marker"), std::string::npos);
    EXPECT_EQ(EndWithCode(3), 3) << ReadText("stdout.txt");
}

INSTANTIATE_TEST_SUITE_P(Kinds, FullDisk,
    ::testing::Values(TFullDisk { "SizeLimit", true }, TFullDisk { "FullTmpfs", false }),
    [](const auto& kind) { return std::string(kind.param.Name); });

// The process-id file on a full tmpfs: it is told, and no empty file is left behind.
class FullDiskPidFile : public FullDisk { };

TEST_P(FullDiskPidFile, NoPidFileThatHoldsNoPidIsLeft)
{
    fs::create_directory(dir_ / "full");
    WriteConfig("PIDPath=" + Path("full") + "\r\n", { SemaphoreEvent("marker", "mark.sh", "marker.txt") });
    Start({}, [this] { return Prepare(); });
    if (Wait(1) == kCannotPrepare)
        GTEST_SKIP() << "no mount namespace for a tmpfs here";
    ASSERT_TRUE(WaitForText("stdout.txt", "\ncannot create pid file!\n", 30)) << ReadText("stdout.txt");
    ASSERT_TRUE(StartBySemaphore("marker.txt", "ran\n")) << ReadText("stdout.txt");
    EXPECT_FALSE(fs::exists(Seen("velkodar.pid")));
    EXPECT_EQ(EndWithCode(3), 3) << ReadText("stdout.txt");
}

INSTANTIATE_TEST_SUITE_P(Kinds, FullDiskPidFile, ::testing::Values(TFullDisk { "FullTmpfs", false }),
    [](const auto& kind) { return std::string(kind.param.Name); });

TEST_F(RobustBinary, RereadsThatCannotBeDoneKeepTheConfigurationOrTheEventInError)
{
    const std::string program = "CfgReadSem=reread.sem\r\nCheckConfig=False\r\n";
    const std::string marker = SemaphoreEvent("marker", "mark.sh", "marker.txt");
    WriteConfig(program, { marker });
    Start();
    ASSERT_TRUE(WaitForFile("velkodar.pid", 30)) << ReadText("stdout.txt");

    // A month repeat that no date can hold puts its event in error; the daemon reads on.
    WriteConfig(program, { marker, "Name=huge\r\nRunEveryXMon=2147483647\r\nTime=10:00\r\n" });
    WriteText("reread.sem", "");
    ASSERT_TRUE(WaitForText("stdout.txt", "error: next start lies beyond year 9999.", 20)) << ReadText("stdout.txt");
    EXPECT_NE(ReadText("velkodar.log").find(" VKD config read.\r\n"), std::string::npos);

    // A configuration whose read fails after the open (a link to a process's memory), and one
    // gone at a reread: each keeps the one in use.
    const std::string kept = " VKD cannot open config file velkodar.cfg, keeping the configuration in use.\r\n";
    const auto keptLines = [&](std::size_t count) {
        return PollUntil([&] { return Occurrences(ReadText("velkodar.log"), kept) == count; }, 20);
    };
    fs::remove(dir_ / "velkodar.cfg");
    fs::create_symlink("/proc/self/mem", dir_ / "velkodar.cfg");
    WriteText("reread.sem", "");
    ASSERT_TRUE(keptLines(1)) << ReadText("stdout.txt");
    fs::remove(dir_ / "velkodar.cfg");
    WriteText("reread.sem", "");
    ASSERT_TRUE(keptLines(2)) << ReadText("stdout.txt");
    ASSERT_TRUE(StartBySemaphore("marker.txt", "ran\n")) << ReadText("velkodar.log");
    EXPECT_EQ(EndWithCode(4), 4) << ReadText("stdout.txt");
}

TEST_F(RobustBinary, StartedProgramsHaveNoSignalIgnoredOrBlocked)
{
    WriteConfig("",
        { SemaphoreEvent("related", "signals.sh", "related.txt", true, "go1.sem"),
            SemaphoreEvent("independent", "signals.sh", "independent.txt", false, "go2.sem") });
    // The daemon's own start may come with signals ignored and blocked.
    Start({}, [] {
        signal(SIGUSR1, SIG_IGN);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR2);
        return sigprocmask(SIG_BLOCK, &blocked, nullptr) == 0;
    });
    ASSERT_TRUE(WaitForFile("velkodar.pid", 30)) << ReadText("stdout.txt");
    WriteText("go1.sem", "");
    WriteText("go2.sem", "");
    const std::string expected = "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n";
    for (const char* file : { "related.txt", "independent.txt" }) {
        ASSERT_TRUE(WaitForText(file, "SigIgn", 20)) << file;
        EXPECT_EQ(ReadText(file), expected) << file;
    }
    EXPECT_EQ(EndWithCode(0), 0);
}

} // namespace
