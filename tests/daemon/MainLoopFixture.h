// The main loop's fixture: an idle configuration read, the header drawn, the clock at 20 March
// 2024, 10:00, and the log mail counted instead of started.
#pragma once

#include "DaemonFixture.h"

#include "Clock.h"
#include "Console.h"
#include "Files.h"
#include "UDaemon.h"
#include "UMainLoop.h"
#include "UScreens.h"
#include "UStartup.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

inline const std::string kIdleConfig = "[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=idle\r\n"
                                       "RunSemOnly=True\r\nSemPath=never.sem\r\n";

inline TDateTime Today(int hour, int minute, int second = 0)
{
    return EncodeDate(2024, 3, 20) + EncodeTime(hour, minute, second);
}

// Starts of the log mail, counted instead of made.
inline int mailStarts = 0;
inline void CountMailStart(const TMailer&)
{
    ++mailStarts;
}

inline TDateTime AtMs(TDateTime moment, int milliseconds)
{
    return moment + milliseconds / 86400000.0;
}

class MainLoopTest : public DaemonFixture {
protected:
    void SetUp() override
    {
        DaemonFixture::SetUp();
        state_.StartLogMail = CountMailStart;
        mailStarts = 0;
        status_.SignHour = 10;
        ReadConfig(kIdleConfig);
        WriteHeader(daemon_.Settings, daemon_.EventTable, daemon_.Log);
        state_.PreviousPassMs = RealNowMs();
    }
    void TearDown() override
    {
        daemon_.Threads.WaitAll(TThreadKind::Start);
        clock_.OnSleep({});
        DaemonFixture::TearDown();
    }

    // Writes the configuration file, reads it and takes its time stamp as the one seen last.
    void ReadConfig(const std::string& text)
    {
        WriteFile("velkodar.cfg", text);
        ReadFirstConfig(daemon_);
        TakeConfigStamp();
    }
    void TakeConfigStamp()
    {
        const TFileInfo info = StatFile(paths_.CfgPathName);
        status_.CfgFileInfo = { info.MTimeNs, info.Size, info.Found };
    }

    // Runs the whole loop until the simulated clock reaches the moment; a q then ends it.
    void RunLoopUntil(TDateTime end)
    {
        const auto mainThread = std::this_thread::get_id();
        bool pushed = false;
        clock_.OnSleep([&, mainThread](TTestClock& c) {
            if (!pushed && std::this_thread::get_id() == mainThread && c.Now() >= end) {
                pushed = true;
                Con().PushKey('q');
            }
        });
        Schedule(daemon_, state_);
        clock_.OnSleep({});
    }

    // Passes of RunPass, the clock moved on by the step after each.
    void RunPasses(int passes, std::int64_t stepMs)
    {
        for (int i = 0; i < passes; ++i) {
            RunPass(daemon_, state_);
            clock_.Advance(stepMs);
        }
    }

    // Exit code of the pass's end, or -1 when the pass returned.
    int EndCodeOfPass()
    {
        try {
            RunPass(daemon_, state_);
        } catch (const TProgramExit& exit) {
            return exit.Code;
        }
        return -1;
    }

    // Whole log lines that end with the text.
    std::vector<std::string> RawLogLines(const std::string& text) const
    {
        std::vector<std::string> found;
        const std::string all = ReadFile("velkodar.log");
        size_t start = 0;
        while (start < all.size()) {
            size_t end = all.find("\r\n", start);
            if (end == std::string::npos)
                end = all.size();
            const std::string line = all.substr(start, end - start);
            if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
                found.push_back(line);
            start = end + 2;
        }
        return found;
    }
    int CountLog(const std::string& text) const
    {
        const auto texts = LogTexts();
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }

    TLoopState state_;
};
