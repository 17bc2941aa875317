// A note made in the editor and started by the real daemon: the editor writes the note event,
// the daemon (headless, in its own directory, the same country settings) starts the note
// program found along PATH on the event's semaphore, with exactly the intended arguments.
#include "Clock.h"
#include "HeadlessDaemon.h"
#include "ShellWords.h"
#include "config_support.h"
#include "udatetimelist.h"
#include "umain.h"
#include "unote.h"
#include "uscripteddialogs.h"

#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

namespace fs = std::filesystem;
using config_support::PinnedCountry;
using config_support::ReadBytes;

// Day-month-year with ".", 24-hour clock: the settings the editor is pinned to as well.
const char* const kCountry = "[PM_National]\r\nsDate=.\r\nsTime=:\r\niDate=1\r\niLzero=1\r\niTime=1\r\n";

class NoteDaemon : public HeadlessDaemon {
protected:
    void SetUp() override
    {
        HeadlessDaemon::SetUp();
        WriteText("country.ini", kCountry);
        SetCountry(PinnedCountry());
        fs::create_directories(dir_ / "my notes");
        fs::create_directories(dir_ / "bin dir");
        fs::create_directories(dir_ / "rec");
        // The stand-in note program records its arguments, each ended by a NUL byte.
        WriteText("bin dir/popup.exe",
            "#!/bin/bash\nprintf '%s\\0' \"$@\" > \"" + Path("rec") + "/$$.tmp\"\nmv \"" + Path("rec") +
                "/$$.tmp\" \"" + Path("rec") + "/$$.args\"\n");
        fs::permissions(dir_ / "bin dir/popup.exe", fs::perms::owner_all);
        setup_.WorkDir = Path("my notes");
        setup_.CfgFileName = Path("velkodar.cfg");
        InitColorList(setup_);
        main_.SetForms({ &list_, &main_, &note_, nullptr });
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (Path("bin dir") + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", oldPath_.c_str(), 1);
        HeadlessDaemon::TearDown();
    }

    // Makes a note for event n as a person would and stores it into the event.
    void MakeNote(int n, int kind, const std::string& text, QRadioButton* TFNote::*beep)
    {
        // As a pick of the event in the name combo: the shown event is stored, event n shown.
        main_.CBEName->setCurrentIndex(n - 1);
        if (setup_.CurrentEvent != n)
            main_.CBENameOnChange();
        main_.EdEParams->clear();
        QTimer::singleShot(0, &note_, [&] {
            note_.RGEType->Item(kind)->click();
            if (kind == 0)
                note_.EdNote->setText(QString::fromStdString(text));
            else
                note_.MeNote->setPlainText(QString::fromStdString(text));
            (note_.*beep)->click();
            note_.BOK->click();
        });
        main_.BMakeNoteOnClick();
        main_.StoreEvent(n);
    }

    std::set<std::vector<std::string>> Recorded() const
    {
        std::set<std::vector<std::string>> calls;
        for (const auto& entry : fs::directory_iterator(dir_ / "rec")) {
            if (entry.path().extension() != ".args")
                continue;
            const std::string bytes = ReadText("rec/" + entry.path().filename().string());
            std::vector<std::string> args;
            for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
                args.push_back(bytes.substr(start, end - start));
            calls.insert(args);
        }
        return calls;
    }

    TSetup setup_;
    TScriptedDialogs dialogs_ { QStringList {}, QString() };
    TFMain main_ { setup_, dialogs_ };
    TFDateTimeList list_ { setup_, dialogs_ };
    TFNote note_ { setup_, dialogs_ };
    std::string oldPath_;
};

TEST_F(NoteDaemon, StartsTheNoteProgramWithTheIntendedArgumentsOnASemaphore)
{
    const std::string quoted = R"(meet "Bob" at C:\work, $5 `now`)";
    const std::string long300(300, 'z');
    const struct {
        int Kind;
        std::string Text;
        QRadioButton* TFNote::*Beep;
        std::vector<std::string> Args; // "FILE" stands for "-f" + the event's note file
    } notes[] = {
        { 0, "Lunch", &TFNote::RBBeep2, { "-b2", "Lunch" } },
        { 1, "first line\nsecond \"line\"\n\\last", &TFNote::RBBeep0, { "FILE" } },
        { 0, quoted, &TFNote::RBBeep1, { "-b1", quoted } },
        { 0, long300, &TFNote::RBBeep0, { std::string(242, 'z') } },
        { 1, "in a file", &TFNote::RBBeep4, { "-b4", "FILE" } },
    };
    const int count = static_cast<int>(std::size(notes));
    TMainControls controls;
    for (int n = 1; n <= count; ++n) {
        setup_.EventTable[n] = std::make_unique<TEvent>();
        setup_.EventTable[n]->Name = "note" + std::to_string(n);
        setup_.EventTable[n]->SemPath = Path("go" + std::to_string(n) + ".sem");
        controls.CBEName.push_back("note" + std::to_string(n));
    }
    controls.CBENameIndex = 0;
    controls.EdEndSem = "end.sem";
    controls.EdShutdownKillListFile = Path("kill");
    main_.WriteControls(controls);
    std::set<std::vector<std::string>> expected;
    for (int n = 1; n <= count; ++n) {
        MakeNote(n, notes[n - 1].Kind, notes[n - 1].Text, notes[n - 1].Beep);
        std::vector<std::string> args = notes[n - 1].Args;
        for (std::string& a : args)
            if (a == "FILE")
                a = "-f" + Path("my notes") + "/e" + std::to_string(n) + "note.vkd";
        EXPECT_EQ(SplitShellWords(setup_.EventTable[n]->Parameters.str()), args) << n;
        expected.insert(args);
    }
    main_.SaveConfig();

    Start();
    ASSERT_TRUE(WaitForFile("velkodar.pid", 30)) << ReadText("stdout.txt");
    for (int n = 1; n <= count; ++n)
        WriteText("go" + std::to_string(n) + ".sem", "");
    for (int i = 0; i < 200 && Recorded().size() < expected.size(); ++i)
        SleepMs(100);
    EXPECT_EQ(Recorded(), expected) << ReadText("velkodar.log");
    EXPECT_EQ(ReadBytes(Path("my notes") + "/e2note.vkd"), "first line\r\nsecond \"line\"\r\n\\last\r\n");
    EXPECT_EQ(ReadBytes(Path("my notes") + "/e5note.vkd"), "in a file\r\n");
    WriteText("end.sem", "");
    EXPECT_EQ(Wait(20), 0) << ReadText("stdout.txt");
}

} // namespace
