// The break signal ends every wait of the main thread at once and leaves through EControlC:
// countdowns, timed input, pauses, the idle wait, made-up starts, mail waits, and the programs
// the daemon waits for (kill and shutdown programs, the editor).
#include "DaemonFixture.h"

#include "Console.h"
#include "DateText.h"
#include "Errors.h"
#include "UDaemon.h"
#include "UEnd.h"
#include "UEventTable.h"
#include "UKeys.h"
#include "UMail.h"
#include "UMainLoop.h"
#include "UMissed.h"
#include "UPrompts.h"
#include "UReports.h"
#include "UUtils.h"
#include "UVelkoBase.h"
#include "UWaits.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const TDateTime kNow = EncodeDate(2024, 3, 20) + EncodeTime(10, 0, 0);

class BreakDuringWaits : public DaemonFixture {
protected:
    void SetUp() override
    {
        DaemonFixture::SetUp();
        clock_.Set(kNow);
        InstallSignalHandlers(); // stays installed for the rest of this program
        while (TakeBreakSignal()) { }
    }

    // Simulated milliseconds until the wait raised EControlC for a SIGTERM sent 1 s into it;
    // -1 when it did not raise.
    std::int64_t SimulatedBreak(const std::function<void()>& wait)
    {
        const auto start = clock_.NowMs();
        clock_.At(kNow + 1.0 / 86400, [] { std::raise(SIGTERM); });
        try {
            wait();
        } catch (const EControlC&) {
            return clock_.NowMs() - start;
        }
        return -1;
    }

    // Real milliseconds until the wait raised EControlC for a SIGTERM sent by another thread
    // 300 ms into it; -1 when it did not raise.
    static std::int64_t RealBreak(const std::function<void()>& wait)
    {
        using namespace std::chrono;
        const auto start = steady_clock::now();
        std::thread sender([] {
            std::this_thread::sleep_for(milliseconds(300));
            kill(getpid(), SIGTERM);
        });
        std::int64_t took = -1;
        try {
            wait();
        } catch (const EControlC&) {
            took = duration_cast<milliseconds>(steady_clock::now() - start).count();
        }
        sender.join();
        return took;
    }

    std::string Script(const std::string& name, const std::string& body) const
    {
        WriteFile(name, "#!/bin/sh\n" + body + "\n");
        fs::permissions(PathOf(name), fs::perms::owner_all);
        return PathOf(name);
    }
};

struct TSimulatedWait {
    const char* Kind;
    std::function<void()> Wait;
};

TEST_F(BreakDuringWaits, SimulatedWaitsEndAtTheSignal)
{
    const std::vector<TSimulatedWait> waits = {
        { "countdown", [this] { Countdown(daemon_.CheckBreak, 30); } },
        { "timed input",
            [this] {
                std::string text;
                ReadLineTimed(daemon_.CheckBreak, text, 10);
            } },
        { "pause", [this] { Pause(daemon_.CheckBreak, 60000); } },
        { "message with a pause", [this] { ShowMessageWait(daemon_.CheckBreak, "x", 5000); } },
        { "idle wait", [this] { ShowActivity(daemon_); } },
    };
    for (const auto& wait : waits) {
        clock_.Set(kNow);
        EXPECT_EQ(SimulatedBreak(wait.Wait), 1000) << wait.Kind;
    }
}

TEST_F(BreakDuringWaits, MadeUpStartsStopAtTheSignal)
{
    TEventSlots table;
    std::ofstream missed(paths_.MissPathName, std::ios::binary);
    for (int n = 1; n <= 5; ++n) {
        auto event = std::make_unique<TEvent>();
        event->Name = "m" + std::to_string(n);
        event->Type = "k";
        event->Program = event->Name;
        event->Unmissable = true;
        missed << event->Name << ";" << DaemonDateTimeText(kNow - 1.0 / 24) << "\r\n";
        table[static_cast<std::size_t>(n)] = std::move(event);
    }
    missed.close();
    daemon_.EventTable.Replace(std::move(table), 5);
    EXPECT_EQ(SimulatedBreak([this] {
        ProofUnmissableEvents(StartsOf(daemon_), daemon_.Settings, daemon_.Paths.MissPathName, daemon_.CheckBreak);
    }),
        1000);
    const auto texts = LogTexts();
    EXPECT_EQ(
        std::count(texts.begin(), texts.end(), "cannot kill event: no session ID."), 1); // the first, not all five
}

TEST_F(BreakDuringWaits, KillAndShutdownProgramsAreNotWaitedForAfterTheSignal)
{
    settings_.KillObj.KillProgram = Script("slowkill.sh", "sleep 4");
    EXPECT_LT(RealBreak([this] { settings_.KillObj.Kill("x.exe", daemon_.CheckBreak); }), 2000);
    settings_.ShutdownProgram = Script("slowdown.sh", "sleep 4");
    settings_.KillList.clear();
    EXPECT_LT(RealBreak([this] { ShutdownOS2(daemon_); }), 2000);
}

TEST_F(BreakDuringWaits, TheEditorIsEndedAndTheDaemonLeaves)
{
    settings_.Editor = Script("editor.sh",
        "echo started > \"" + PathOf("editor.ran") + "\"; sleep 4; echo done >> \"" + PathOf("editor.ran") + "\"");
    paths_.CfgPathName = PathOf("velkodar.cfg");
    WriteFile("velkodar.cfg", "[Events]\r\nNoOfEvents=0\r\n");
    EXPECT_LT(RealBreak([this] {
        char key = 'c';
        HandleKey(daemon_, key);
    }),
        2500);
    EXPECT_EQ(ReadFile("editor.ran"), "started\n"); // ended by SIGTERM, not run to its end
}

} // namespace
