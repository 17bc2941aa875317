// Note events inside the process: the note dialog made from the main window, the note file it
// writes, the parameter text it puts into the event and what a save writes of it, and the
// words the daemon makes of those parameters.
#include "ShellWords.h"
#include "config_support.h"
#include "ucontrols.h"
#include "udatetimelist.h"
#include "umain.h"
#include "unote.h"
#include "unotefile.h"
#include "uscripteddialogs.h"

#include <QPlainTextEdit>
#include <QTimer>

#include <fstream>

namespace {

using namespace config_support;

struct TNoteInput {
    int Kind = 0; // 0 short, 1 long
    std::string Text; // the one-line text, or the memo's lines joined by LF
    QRadioButton* TFNote::*Beep = nullptr;
    bool Ok = true;
};

class Notes : public ::testing::Test {
protected:
    void SetUp() override
    {
        setup_ = SetupIn(dir_);
        main_.SetForms({ &list_, &main_, &note_, nullptr });
    }

    // Events named e1..en with the given parameters; event `shown` selected and on the pages.
    void Events(const std::vector<std::string>& parameters, int shown)
    {
        TMainControls controls;
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            auto e = std::make_unique<TEvent>();
            e->Name = "e" + std::to_string(i + 1);
            e->Parameters = parameters[i];
            e->Program = "prog" + std::to_string(i + 1);
            setup_.EventTable[i + 1] = std::move(e);
            controls.CBEName.push_back("e" + std::to_string(i + 1));
        }
        controls.CBENameIndex = shown - 1;
        main_.WriteControls(controls);
        Show(shown);
    }
    // Shows event n on the pages, as a pick in the name combo does.
    void Show(int n)
    {
        main_.ShowEvent(n);
        setup_.CurrentEvent = n;
    }
    void Store(int n) { main_.StoreEvent(n); }
    // "make note", with the dialog filled and closed as a person would.
    void MakeNote(const TNoteInput& in)
    {
        QTimer::singleShot(0, &note_, [&] {
            note_.RGEType->Item(in.Kind)->click();
            if (in.Kind == 0)
                note_.EdNote->setText(QString::fromStdString(in.Text));
            else
                note_.MeNote->setPlainText(QString::fromStdString(in.Text));
            if (in.Beep)
                (note_.*in.Beep)->click();
            (in.Ok ? note_.BOK : note_.BCancel)->click();
        });
        main_.BMakeNoteOnClick();
    }
    std::string Params() const { return main_.EdEParams->text().toStdString(); }
    std::vector<std::string> Words() const
    {
        return SplitShellWords(Params()).value_or(std::vector<std::string> { "?" });
    }
    std::string Messages() const
    {
        std::ifstream in(log_);
        std::string all, line;
        while (std::getline(in, line))
            all += line + "\n";
        return all;
    }

    TWorkDir dir_;
    TSetup setup_;
    std::string log_ = dir_.File("dialog.log");
    TScriptedDialogs dialogs_ { QStringList(20, "Ok"), QString::fromStdString(log_) };
    TFMain main_ { setup_, dialogs_ };
    TFDateTimeList list_ { setup_, dialogs_ };
    TFNote note_ { setup_, dialogs_ };
};

TEST_F(Notes, TheEventGetsTheNoteProgramParametersAndTypeAndASaveWritesThem)
{
    const std::string x300(300, 'x');
    const struct {
        const char* Title;
        bool Blank; // the working directory's name holds a blank
        TNoteInput Note;
        std::vector<std::string> Words; // "FILE" stands for "-f" + the note file
        std::string Params; // expected text when not empty
        const char* File; // expected bytes of the note file, when one is written
    } cases[] = {
        { "short, beep 2", false, { 0, "Lunch", &TFNote::RBBeep2 }, { "-b2", "Lunch" }, "-b2 \"Lunch\"", nullptr },
        { "long", false, { 1, "first\nsecond line", &TFNote::RBBeep0 }, { "FILE" }, "", "first\r\nsecond line\r\n" },
        { "300 characters, beep 4", false, { 0, x300, &TFNote::RBBeep4 }, { "-b4", std::string(238, 'x') },
            "-b4 \"" + std::string(238, 'x') + "\"", nullptr },
        { "quote and backslash", true, { 0, R"(say "hi" to C:\temp $HOME `x`)", &TFNote::RBBeep1 },
            { "-b1", R"(say "hi" to C:\temp $HOME `x`)" }, R"(-b1 "say \"hi\" to C:\\temp \$HOME \`x\`")", nullptr },
        { "long in a directory with a blank, beep 3", true, { 1, "a \"b\" c\n\\n", &TFNote::RBBeep3 },
            { "-b3", "FILE" }, "", "a \"b\" c\r\n\\n\r\n" },
        { "none beeps nothing", false, { 0, "quiet", &TFNote::RBBeep0 }, { "quiet" }, "\"quiet\"", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        setup_.WorkDir = dir_.File(c.Blank ? "my notes" : "plain");
        fs::create_directories(setup_.WorkDir);
        setup_.CfgFileName = setup_.WorkDir + "/velkodar.cfg";
        Events({ "", "", "" }, 3);
        MakeNote(c.Note);
        const std::string file = setup_.WorkDir + "/e3note.vkd";
        EXPECT_EQ(main_.EdEProgram->text().toStdString(), setup_.WorkDir + "/popup.exe");
        EXPECT_EQ(main_.RGEType->ItemIndex(), 2);
        std::vector<std::string> words = c.Words;
        for (std::string& w : words)
            if (w == "FILE")
                w = "-f" + file;
        EXPECT_EQ(Words(), words) << Params();
        if (!c.Params.empty()) {
            EXPECT_EQ(Params(), c.Params);
        }
        EXPECT_LE(Params().size(), FieldMaxLength("Parameters"));
        if (c.File) {
            EXPECT_EQ(ReadBytes(file), c.File);
        } else {
            EXPECT_FALSE(fs::exists(file));
        }

        Store(3);
        main_.SaveConfig();
        const std::string cfg = ReadBytes(setup_.CfgFileName);
        EXPECT_NE(cfg.find("\r\nProgram=" + setup_.WorkDir + "/popup.exe\r\n"), std::string::npos) << cfg;
        EXPECT_NE(cfg.find("\r\nParameters=" + Params() + "\r\n"), std::string::npos) << cfg;
        EXPECT_NE(cfg.find("\r\nType=p\r\n"), std::string::npos) << cfg;
        fs::remove_all(setup_.WorkDir);
    }
    EXPECT_EQ(Messages(), "");
}

TEST_F(Notes, AnEmptyShortNoteAndCancelLeaveTheEventAlone)
{
    for (const TNoteInput& in :
        { TNoteInput { 0, "" }, TNoteInput { 0, "text", nullptr, false }, TNoteInput { 1, "memo", nullptr, false } }) {
        Events({ "-x" }, 1);
        MakeNote(in);
        EXPECT_EQ(main_.EdEProgram->text(), "prog1");
        EXPECT_EQ(Params(), "-x");
        EXPECT_EQ(main_.RGEType->ItemIndex(), 0);
    }
    EXPECT_EQ(note_.NoteKind, -1);
    EXPECT_FALSE(fs::exists(dir_.File("e1note.vkd")));
}

TEST_F(Notes, ReopeningShowsTheLongNoteAndKeepsKindAndBeep)
{
    Events({ "" }, 1);
    MakeNote({ 1, "line one\nline two", &TFNote::RBBeep3 });
    EXPECT_EQ(Words(), (std::vector<std::string> { "-b3", "-f" + dir_.File("e1note.vkd") }));
    QString memo, field = "unset";
    bool memoShown = false, beep3 = false;
    QTimer::singleShot(0, &note_, [&] {
        memo = note_.MeNote->toPlainText();
        field = note_.EdNote->text();
        memoShown = note_.MeNote->isVisible();
        beep3 = note_.RBBeep3->isChecked();
        note_.BCancel->click();
    });
    main_.BMakeNoteOnClick();
    EXPECT_EQ(memo, "line one\nline two");
    EXPECT_EQ(field, "");
    EXPECT_TRUE(memoShown);
    EXPECT_TRUE(beep3);
    // After Cancel the kind shown counts again.
    MakeNote({ 0, "short now" });
    EXPECT_EQ(Words(), (std::vector<std::string> { "-b3", "short now" }));
}

TEST_F(Notes, WithNoEventSelectedTheNoteIsNumberOne)
{
    setup_.WorkDir = dir_.Path();
    MakeNote({ 1, "alone" });
    EXPECT_EQ(setup_.CurrentEvent, 1);
    EXPECT_EQ(ReadBytes(dir_.File("e1note.vkd")), "alone\r\n");
    EXPECT_EQ(Params(), "-f" + dir_.File("e1note.vkd"));
}

TEST_F(Notes, ANoteFileThatCannotBeWrittenIsToldAndStillNamed)
{
    Events({ "" }, 1);
    setup_.WorkDir = dir_.File("missing");
    MakeNote({ 1, "lost" });
    const std::string file = dir_.File("missing") + "/e1note.vkd";
    EXPECT_NE(Messages().find("\tcannot save note to file " + file + "\t"), std::string::npos) << Messages();
    EXPECT_EQ(Params(), "-f" + file);
}

TEST_F(Notes, AfterADeleteANewNoteOverwritesNoOtherEventsNote)
{
    // Three events with long notes.
    Events({ "", "", "" }, 1);
    for (int n = 1; n <= 3; ++n) {
        main_.CBEName->setCurrentIndex(n - 1);
        Show(n);
        MakeNote({ 1, "note of event " + std::to_string(n) });
        Store(n);
    }
    std::vector<std::string> before;
    for (int n = 1; n <= 3; ++n)
        before.push_back(ReadBytes(dir_.File("e" + std::to_string(n) + "note.vkd")));
    // Delete the first event: the others move down one position.
    for (int p = 1; p < 3; ++p)
        setup_.EventTable[p] = std::move(setup_.EventTable[p + 1]);
    main_.CBEName->removeItem(0);
    // A long note for the new second event (the old third) writes its own file again.
    main_.CBEName->setCurrentIndex(1);
    Show(2);
    MakeNote({ 1, "third, new" });
    EXPECT_EQ(Params(), "-f" + dir_.File("e3note.vkd"));
    EXPECT_EQ(ReadBytes(dir_.File("e1note.vkd")), before[0]);
    EXPECT_EQ(ReadBytes(dir_.File("e2note.vkd")), before[1]);
    EXPECT_EQ(ReadBytes(dir_.File("e3note.vkd")), "third, new\r\n");
    // A note for an event without one takes the first name no other event names.
    Store(2);
    setup_.EventTable[3] = std::make_unique<TEvent>();
    main_.CBEName->addItem("new");
    main_.CBEName->setCurrentIndex(2);
    Show(3);
    MakeNote({ 1, "fresh" });
    EXPECT_EQ(Params(), "-f" + dir_.File("e4note.vkd"));
    EXPECT_EQ(ReadBytes(dir_.File("e2note.vkd")), before[1]);
}

TEST_F(Notes, ALongNoteReplacesItsFileWholeInsteadOfRewritingIt)
{
    Events({ "" }, 1);
    WriteBytes(dir_.File("e1note.vkd"), "old note\r\n");
    // A second name of the old file shows whether the bytes were rewritten in place.
    fs::create_hard_link(dir_.File("e1note.vkd"), dir_.File("old-name"));
    MakeNote({ 1, "new note", &TFNote::RBBeep0 });
    EXPECT_EQ(ReadBytes(dir_.File("e1note.vkd")), "new note\r\n");
    EXPECT_EQ(ReadBytes(dir_.File("old-name")), "old note\r\n");
    EXPECT_EQ(Messages(), "");
}

TEST(NoteFiles, AreNamedOnlyByANoteEventsParameters)
{
    const struct {
        const char* Params;
        std::optional<std::string> File;
    } cases[] = {
        { "-f/w/e3note.vkd", "/w/e3note.vkd" },
        { "-b2 '-f/my dir/e12note.vkd'", "/my dir/e12note.vkd" },
        { "-b2 -f/w/e3note.vkd extra", std::nullopt },
        { "-f/w/notes.txt", std::nullopt },
        { "-f/w/e3note.vkd.bak", std::nullopt },
        { "\"-f/w/e3note.vkd", std::nullopt },
        { "-b2 \"text\"", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamedNoteFile(c.Params), c.File) << c.Params;
}

TEST(NoteFiles, ReadBackSplitsLinesAtEveryLineEndAndAfter255Characters)
{
    TWorkDir dir;
    const std::string file = dir.File("e1note.vkd");
    WriteBytes(file, "a\r\nb\rc\n\r\n" + std::string(300, 'y') + "\r\n");
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadNoteFile(file, lines));
    EXPECT_EQ(lines, (std::vector<std::string> { "a", "b", "c", "", std::string(255, 'y'), std::string(45, 'y') }));
    EXPECT_FALSE(ReadNoteFile(dir.File("none"), lines));
}

TEST(NoteParameters, ACutShortNoteKeepsItsClosingQuoteAndWholeCharacters)
{
    // Two-byte characters and quotes that need escapes, past the line's room.
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "\xc3\xa4\"";
    const std::string params = ShortNoteParameters(text, 1);
    EXPECT_LE(params.size(), FieldMaxLength("Parameters"));
    EXPECT_EQ(params.back(), '"');
    const auto words = SplitShellWords(params);
    ASSERT_TRUE(words.has_value()) << params;
    ASSERT_EQ(words->size(), 2u);
    EXPECT_EQ(text.rfind((*words)[1], 0), 0u);
    // No character is split: the word is whole UTF-8.
    EXPECT_EQ(QString::fromStdString((*words)[1]).toStdString(), (*words)[1]);
}

} // namespace
