// Notes in the real program: "make note" opens the modal note dialog, and its Ok fills the
// program, parameters and type of the shown event; a long note's file is shown again.
#include "support_vkdsetup.h"

#include <filesystem>

namespace {

// A test writes a configuration, lets one run of the program work through a list of steps, and
// then judges the dumps, the note file and the dialog log. The first list given to Run answers the
// message dialogs in the order they open, the second holds the steps.
class NoteProgram : public SetupProgram {
protected:
    void WriteConfig(const std::string& dir)
    {
        WriteText(dir + "/velkodar.cfg",
            "[program]\r\nsigntime=0\r\n[Events]\r\nNoOfEvents=3\r\n[Event 1]\r\nName=one\r\n[Event 2]\r\nName=two\r\n"
            "[Event 3]\r\nName=three\r\n");
        WriteText(dir + "/kill", "");
    }
    std::string Text(const std::string& dump, const std::string& control)
    {
        // The dump is read again at each call. A control missing from it gives an empty text here,
        // not a failure.
        return ReadDump(Out(dump))[control]["text"].toString().toStdString();
    }
};

TEST_F(NoteProgram, ShortAndLongNotesFillTheShownEvent)
{
    WriteConfig(Work());
    // The pick counts from 0, so "pick CBEName 2" shows event 3 and the note file becomes
    // e3note.vkd. The dump "again" is taken while the modal dialog is still open, before the
    // Cancel.
    const TSetupRun run = Run({ "Ok" },
        { "page 3", "pick CBEName 2", "click BMakeNote", "pick FNote.RGEType 0", "click RBBeep2", "keys EdNote Lunch",
            "click FNote.BOK", "dump " + Out("short"), "click BMakeNote", "pick FNote.RGEType 1", "click RBBeep0",
            "keys MeNote memo text", "click FNote.BOK", "dump " + Out("long"), "click BMakeNote",
            "dump " + Out("again"), "click FNote.BCancel", "dump " + Out("cancelled"), "close" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    // A step on a disabled control still lets the run end with 0, so the exit code alone would not
    // show a step that did nothing.
    EXPECT_EQ(run.Stderr.find("skipped"), std::string::npos) << run.Stderr;
    // The single entry belongs to the "Ok" at the start: making notes opens no message dialog.
    EXPECT_EQ(run.Log.size(), 1u);
    EXPECT_EQ(Text("short", "FMain.EdEProgram"), Work("popup.exe"));
    EXPECT_EQ(Text("short", "FMain.EdEParams"), "-b2 \"Lunch\"");
    EXPECT_EQ(ReadDump(Out("short"))["FMain.RGEType"]["index"].toInt(), 2);
    EXPECT_FALSE(ReadDump(Out("short"))["FNote"]["visible"].toBool());
    // Beep 0 adds no "-b" word, and a path without a blank stays unquoted.
    EXPECT_EQ(Text("long", "FMain.EdEParams"), "-f" + Work("e3note.vkd"));
    EXPECT_EQ(ReadText(Work("e3note.vkd")), "memo text\r\n");
    // Opened again for the same event: the long note from its file, an empty one-line field.
    auto again = ReadDump(Out("again"));
    EXPECT_TRUE(again["FNote"]["visible"].toBool());
    EXPECT_EQ(again["FNote.MeNote"]["text"].toString(), "memo text");
    EXPECT_TRUE(again["FNote.MeNote"]["visible"].toBool());
    EXPECT_EQ(again["FNote.EdNote"]["text"].toString(), "");
    EXPECT_EQ(Text("cancelled", "FMain.EdEParams"), "-f" + Work("e3note.vkd"));
}

TEST_F(NoteProgram, ALongNoteInADirectoryWithABlankIsOneWord)
{
    const std::string dir = Work("my notes");
    std::filesystem::create_directories(dir);
    WriteConfig(dir);
    TRunOptions options;
    options.Cwd = dir;
    const TSetupRun run = Run({ "Ok" },
        { "page 3", "pick CBEName 0", "click BMakeNote", "pick FNote.RGEType 1", "click RBBeep1", "keys MeNote call",
            "click FNote.BOK", "dump " + Out("long"), "close" },
        options);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(Text("long", "FMain.EdEProgram"), dir + "/popup.exe");
    // The quotes enclose the "-f" together with the path. Without them the blank in "my notes"
    // would split the file name into two arguments.
    EXPECT_EQ(Text("long", "FMain.EdEParams"), "-b1 '-f" + dir + "/e1note.vkd'");
    EXPECT_EQ(ReadText(dir + "/e1note.vkd"), "call\r\n");
}

} // namespace
