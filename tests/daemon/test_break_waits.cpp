// The break signal ends every wait of the main thread at once and leaves through EControlC:
// countdowns, timed input, pauses, the idle wait, made-up starts, mail waits, and the programs
// the daemon waits for (kill and shutdown programs, the editor).
#include "DaemonFixture.h"

#include "Console.h"
#include "DateText.h"
#include "Errors.h"
#include "UEnd.h"
#include "UGlobals.h"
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
        { "countdown", [] { Countdown(30); } },
        { "timed input",
            [] {
                std::string text;
                ReadLineTimed(text, 10);
            } },
        { "pause", [] { Pause(60000); } },
        { "message with a pause", [] { ShowMessageWait("x", 5000); } },
        { "idle wait", [] { ShowActivity(); } },
    };
    for (const auto& wait : waits) {
        clock_.Set(kNow);
        EXPECT_EQ(SimulatedBreak(wait.Wait), 1000) << wait.Kind;
    }
}

TEST_F(BreakDuringWaits, MadeUpStartsStopAtTheSignal)
{
    TEventSlots table;
    std::ofstream missed(MissPathName, std::ios::binary);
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
    EventTable.Replace(std::move(table), 5);
    EXPECT_EQ(SimulatedBreak([] { ProofUnmissableEvents(); }), 1000);
    const auto texts = LogTexts();
    EXPECT_EQ(
        std::count(texts.begin(), texts.end(), "cannot kill event: no session ID."), 1); // the first, not all five
}

TEST_F(BreakDuringWaits, KillAndShutdownProgramsAreNotWaitedForAfterTheSignal)
{
    KillObj = std::make_unique<TOS2Kill>();
    KillObj->KillProgram = Script("slowkill.sh", "sleep 4");
    EXPECT_LT(RealBreak([] { KillObj->Kill("x.exe"); }), 2000);
    KillObj.reset();
    ShutdownProgram = Script("slowdown.sh", "sleep 4");
    KillList.clear();
    EXPECT_LT(RealBreak([] { ShutdownOS2(); }), 2000);
}

TEST_F(BreakDuringWaits, TheEditorIsEndedAndTheDaemonLeaves)
{
    Editor = Script("editor.sh",
        "echo started > \"" + PathOf("editor.ran") + "\"; sleep 4; echo done >> \"" + PathOf("editor.ran") + "\"");
    CfgPathName = PathOf("velkodar.cfg");
    WriteFile("velkodar.cfg", "[Events]\r\nNoOfEvents=0\r\n");
    EXPECT_LT(RealBreak([] {
        char key = 'c';
        HandleKey(key);
    }),
        2500);
    EXPECT_EQ(ReadFile("editor.ran"), "started\n"); // ended by SIGTERM, not run to its end
}

} // namespace
