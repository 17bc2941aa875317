// While saves run, a reader of the kill file and the list files sees the old bytes or the new.
#include "config_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace config_support;

// First records the bytes of each file in both states while nobody else reads, then switches
// between the states under a reading thread. Any other content seen there is a save caught half
// way.
TEST(CoreSaveConfig, ReaderNeverSeesAMissingOrPartSideFile)
{
    TWorkDir dir;
    TSetup setup = SetupIn(dir);
    TMainControls controls;
    constexpr int kEvents = 3;
    for (int n = 1; n <= kEvents; ++n) {
        setup.EventTable[n] = std::make_unique<TEvent>();
        controls.CBEName.push_back("e" + std::to_string(n));
    }
    // Two states with lists of different lengths, saved in turn.
    auto apply = [&](int round) {
        // Odd rounds give 40 names and 30 times, even rounds 3 and 2. The hour holds the event
        // number, 12:00:00 for event 2, so each list file has its own content.
        controls.LBKill.clear();
        for (int i = 0; i < (round % 2 ? 40 : 3); ++i)
            AddKillName(controls.LBKill, "prog" + std::to_string(i) + ".exe");
        for (int n = 1; n <= kEvents; ++n) {
            auto& list = setup.EventTable[n]->EDateTimeList;
            list.assign(round % 2 ? 30 : 2, "01.01.2027 1" + std::to_string(n) + ":00:00");
        }
    };
    TMessages messages;
    apply(0);
    SaveConfig(setup, controls, messages.Sink());
    std::vector<std::string> files = { dir.File("kill") };
    // Runs parallel to files: index 0 is the kill file, index n the list of event n.
    std::vector<std::set<std::string>> allowed(kEvents + 1);
    allowed[0].insert(ReadBytes(files[0]));
    for (int n = 1; n <= kEvents; ++n) {
        files.push_back(DateTimeListFileName(setup, n));
        allowed[n].insert(ReadBytes(files[n]));
    }
    apply(1);
    SaveConfig(setup, controls, messages.Sink());
    for (std::size_t i = 0; i < files.size(); ++i)
        allowed[i].insert(ReadBytes(files[i]));
    // A file with the same bytes in both states would make the test pass without showing anything.
    for (std::size_t i = 0; i < files.size(); ++i)
        ASSERT_EQ(allowed[i].size(), 2u) << files[i];

    std::atomic<bool> done { false };
    std::atomic<int> reads { 0 };
    // Only the reader writes to it and the main thread looks at it after the join, so it needs no
    // lock.
    std::vector<std::string> bad;
    std::thread reader([&] {
        while (!done.load()) {
            for (std::size_t i = 0; i < files.size(); ++i) {
                std::string bytes;
                if (!ReadWholeFile(files[i], bytes))
                    bad.push_back(files[i] + ": missing");
                else if (!allowed[i].count(bytes))
                    bad.push_back(files[i] + ": " + std::to_string(bytes.size()) + " bytes");
                ++reads;
            }
        }
    });
    // The files hold state 1 at this point and round 0 applies state 0, so every save changes all
    // the files.
    for (int round = 0; round < 200; ++round) {
        apply(round);
        SaveConfig(setup, controls, messages.Sink());
    }
    done = true;
    reader.join();
    EXPECT_TRUE(bad.empty()) << bad.size() << " bad reads, first: " << (bad.empty() ? "" : bad.front());
    // Guards against a pass in which the reader never got to read.
    EXPECT_GT(reads.load(), 0);
    EXPECT_TRUE(messages.Texts.empty());
}

} // namespace
