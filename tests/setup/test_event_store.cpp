// The event pages inside the process: each fixture event shown, stored and saved; edits that a
// store reads; the event commands and what the next save writes; drops and field limits.
#include "IniFiles.h"
#include "event_support.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <functional>

namespace {

using TKeys = std::map<std::string, std::string>;

// Drives the event pages inside the process: a test loads a configuration, picks events by their
// place in the name combo, changes fields on the form and saves, then compares the sections
// written to disk. Picking another event stores the one shown before, and Save stores the one
// still shown, so an edit needs one of the two before the file can be checked. Combo places count
// from 0 while sections and the event table count from 1, so place 3 is "Event 4".
class EventStore : public InProcessEditor {
protected:
    void LoadFixture(const QStringList& answers = {}) { Load(FixtureText("events/velkodar.cfg"), answers); }
    // Shows every event in turn, so each is stored by the next pick, then saves.
    void ShowAllAndSave()
    {
        // The last event has no pick after it; the Save below stores that one.
        for (int k = 0; k < main_->CBEName->count(); ++k)
            Pick(k);
        Save();
    }
};

TEST_F(EventStore, EachEventShownAndStoredGivesItsKeys)
{
    LoadFixture();
    ShowAllAndSave();
    // A row lists just the keys it cares about, so further keys in the section do not fail it. A
    // listed key that is missing makes at() throw, which fails the test instead of comparing with
    // an empty text.
    const struct {
        int Event;
        TKeys Expected;
    } cases[] = {
        { 1, { { "Type", "K" }, { "Program", "/bin/k" } } },
        { 2, { { "Sa", "True" }, { "Su", "True" }, { "RunDaily", "True" } } },
        { 3, { { "RunEveryXMin", "0" }, { "RunEveryXHour", "3" }, { "RunEveryXDay", "0" } } },
        { 4, { { "RunEveryXDay", "2" }, { "RunEveryXMin", "0" }, { "RunEveryXMon", "0" } } },
        // Semaphore-only as read: the time and date stay as the file held them.
        { 5, { { "RunSemOnly", "True" }, { "Time", "10:00:00" }, { "Date", "05/06/2025" } } },
        { 6,
            { { "DoNotRunFrom", "22:00:00" }, { "DoNotRunUntil", "06:00:00" }, { "Time", "08:30:00" },
                { "Date", "01/02/2026" } } },
        { 7, { { "DoNotRunFrom", "00:00:00" }, { "DoNotRunUntil", "00:00:00" } } },
        { 8, { { "DenyPath", "/tmp/deny.sem" }, { "SemPath", "" } } },
        { 9, { { "SemPath", "/tmp/go.sem" }, { "DelSemAfterStart", "True" }, { "SemDelay", "7" } } },
        { 10, { { "RunEveryXMin", "10" }, { "Su", "False" } } },
        // A counter beyond the setup's 16 bits is written back as it was read.
        { 11, { { "RunEveryXHour", "70000" } } },
    };
    for (const auto& c : cases) {
        const TKeys saved = Section("Event " + std::to_string(c.Event));
        for (const auto& [key, value] : c.Expected)
            EXPECT_EQ(saved.at(key), value) << "event " << c.Event << " key " << key;
    }
    EXPECT_EQ(Section("Events").at("NoOfEvents"), "11");
}

// Each event shown and stored without an edit, then saved: the keys hold the bytes they were read
// with (texts that are not UTF-8, a whole long name, times and dates the daemon cannot read).
TEST_F(EventStore, AnUntouchedShowAndStoreWritesBackWhatWasRead)
{
    // 29 letters and the blank after them make exactly the 30 characters the combo shows, so the
    // shown name ends in a blank. The whole name has 49 characters, and a store that took the
    // combo's text would lose the last 19.
    const std::string longName = std::string(29, 'a') + " tail of a long name";
    // A hex escape swallows every hex digit that follows it, so the character after each one here
    // must not be 0-9 or a-f. Event 4 has a Time but no Date, which is why its saved Date is
    // checked below.
    Load("[internet]\r\nEmailTo=m\xfcller@example.org\r\n[Events]\r\nNoOfEvents=4\r\n"
         "[Event 1]\r\nName=caf\xe9\r\nProgram=/opt/m\xfcller/run.sh\r\nParameters=--dir \xff\xfe \xef\x9e\x80\r\n"
         "SemPath=/tmp/\xe9.sem\r\n"
         "[Event 2]\r\nName=" +
        longName +
        "\r\nTime=10:00 foo\r\nDate=02/30/2024\r\n"
        "[Event 3]\r\nName=window\r\nDoNotRunFrom=25:61\r\nDoNotRunUntil=06:00\r\n"
        "[Event 4]\r\nName=day zero\r\nRunEveryXDay=5\r\nTime=08:00\r\n");
    // The kill list is written after Load, so the configuration is loaded once more to bring it
    // in. The name that stands twice shows that neither order nor duplicates are changed by a
    // save.
    WriteText("kill", "m\xfcller.exe\r\nzz.exe\r\nm\xfcller.exe\r\n");
    main_->LoadConfig();
    EXPECT_EQ(main_->CBEName->itemText(1).size(), 30) << "the name as it counts";
    ShowAllAndSave();

    const auto saved = TAsciiIniFile::FromText(ReadText("velkodar.cfg"), TIniVariant::Daemon);
    // The "?" default tells a missing key from one that is there but empty.
    const auto key = [&](const char* section, const char* name) { return saved.ReadString(section, name, "?"); };
    EXPECT_EQ(key("internet", "EmailTo"), "m\xfcller@example.org");
    EXPECT_EQ(key("Event 1", "Name"), "caf\xe9");
    EXPECT_EQ(key("Event 1", "Program"), "/opt/m\xfcller/run.sh");
    EXPECT_EQ(key("Event 1", "Parameters"), "--dir \xff\xfe \xef\x9e\x80");
    EXPECT_EQ(key("Event 1", "SemPath"), "/tmp/\xe9.sem");
    EXPECT_EQ(key("Event 2", "Name"), longName);
    EXPECT_EQ(key("Event 2", "Time"), "10:00 foo");
    EXPECT_EQ(key("Event 2", "Date"), "02/30/2024");
    EXPECT_EQ(key("Event 3", "DoNotRunFrom"), "25:61");
    EXPECT_EQ(key("Event 3", "DoNotRunUntil"), "06:00");
    EXPECT_EQ(key("Event 4", "Date"), "12/30/1899") << "the daemon's day 0";
    EXPECT_EQ(key("Event 4", "Time"), "08:00");
    EXPECT_EQ(ReadText("kill"), "m\xfcller.exe\r\nzz.exe\r\nm\xfcller.exe\r\n");
}

TEST_F(EventStore, EditsAreReadByTheStore)
{
    // Rows use click() for ticks and radio items because the form's handlers are bound to user
    // events: setChecked() would change the tick without running them. Fields that have no such
    // need are filled with setText().
    const struct {
        const char* What;
        int Event;
        // Runs after the pick, so it works on the event already shown; the Save that follows is
        // what reads the fields.
        std::function<void(TFMain&)> Edit;
        TKeys Expected;
    } cases[] = {
        { "item disabled", 4, [](TFMain& m) { m.RGERunEveryX->Item(0)->click(); },
            { { "RunEveryXDay", "0" }, { "RunEveryXMin", "0" } } },
        { "Hour, then 4 typed", 10,
            [](TFMain& m) {
                // Item 0 is "disabled", so item 2 is Hour. The event came with 10 minutes; after
                // the store the chosen unit holds 4 and the minutes are 0, as one unit at a time
                // is kept.
                m.RGERunEveryX->Item(2)->click();
                // Selecting first makes the typed digit replace the old text; otherwise it would
                // be added to it.
                m.EdXHour->selectAll();
                QTest::keyClicks(m.EdXHour, "4");
            },
            { { "RunEveryXHour", "4" }, { "RunEveryXMin", "0" } } },
        { "minutes not a number", 10,
            [](TFMain& m) {
                m.EdXMinute->selectAll();
                QTest::keyClicks(m.EdXMinute, "abc");
            },
            { { "RunEveryXMin", "10" }, { "RunEveryXHour", "0" } } },
        { "delay unticked", 9, [](TFMain& m) { m.ChBESemDelay->click(); }, { { "SemDelay", "0" } } },
        { "start semaphore unticked", 9, [](TFMain& m) { m.ChBESemPath->click(); }, { { "SemPath", "" } } },
        { "date error", 7, [](TFMain& m) { m.EdEDate->setText("error"); }, { { "Date", "12/31/0000" } } },
        { "bad from", 6, [](TFMain& m) { m.EdEDoNotRunFrom->setText("25:99"); },
            { { "DoNotRunFrom", "22:00:00" }, { "DoNotRunUntil", "06:00:00" } } },
        { "bad until", 6,
            [](TFMain& m) {
                // The two ends are judged apart: the new start is taken as 21:00:00, while the end
                // that cannot be read falls back to the stored 06:00:00.
                m.EdEDoNotRunFrom->setText("21:00");
                m.EdEDoNotRunUntil->setText("later");
            },
            { { "DoNotRunFrom", "21:00:00" }, { "DoNotRunUntil", "06:00:00" } } },
        { "type picked", 1, [](TFMain& m) { m.RGEType->Item(6)->click(); }, { { "Type", "s" } } },
        { "semaphore only", 6, [](TFMain& m) { m.ChBERunOnSemOnly->click(); },
            { { "Time", "00:00:00" }, { "Date", "12/31/0000" }, { "RunSemOnly", "True" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        LoadFixture();
        Pick(c.Event - 1);
        c.Edit(*main_);
        Save();
        const TKeys saved = Section("Event " + std::to_string(c.Event));
        for (const auto& [key, value] : c.Expected)
            EXPECT_EQ(saved.at(key), value) << key;
        // Drops the form before the next row loads the fixture again, so no edit carries over from
        // one row to the next.
        main_.reset();
    }
}

// The saved key becomes empty when the box is unticked, but the field must keep its text, and the
// dependent tick is disabled without being cleared. The text is checked after the save to show
// that storing does not empty the field either.
TEST_F(EventStore, StartSemaphoreUntickedKeepsItsTextInTheField)
{
    LoadFixture();
    Pick(8);
    main_->ChBESemPath->click();
    EXPECT_FALSE(main_->ChBEDelSemAfterStart->isEnabled());
    EXPECT_TRUE(main_->ChBEDelSemAfterStart->isChecked());
    Save();
    EXPECT_EQ(main_->EdESemPath->text(), "/tmp/go.sem");
}

class EventCommands : public InProcessEditor {
protected:
    // Builds numbered events whose values carry their own number, so a test can see which one has
    // moved: Events(2) ends with event2, /bin/p2 and Keep2=mine. The Keep keys stand for entries
    // the setup does not know.
    static std::string Events(int count)
    {
        std::string text = "[Events]\r\nNoOfEvents=" + std::to_string(count) + "\r\n";
        for (int n = 1; n <= count; ++n)
            text += "[Event " + std::to_string(n) + "]\r\nName=event" + std::to_string(n) + "\r\nProgram=/bin/p" +
                std::to_string(n) + "\r\nKeep" + std::to_string(n) + "=mine\r\n";
        return text;
    }
};

// Deleting place 1 moves the third event into section 2, together with its list file. The count
// falls to 2, and the old section 3 and its list stay on disk unchanged; NoOfEvents decides how
// many sections are events.
TEST_F(EventCommands, DeleteOfTheSecondOfThreeLeavesTheThirdSectionAndItsListFile)
{
    WriteText("e1list.vkd", "01/01/2027 10:00:00\r\n");
    WriteText("e2list.vkd", "02/02/2027 10:00:00\r\n");
    WriteText("e3list.vkd", "03/03/2027 10:00:00\r\n");
    Load(Events(3), { "Yes", "Yes" });
    // This first save puts section 3 into the form the setup writes, so the copy taken next can be
    // compared with the file after the delete.
    Save();
    const TKeys third = Section("Event 3");
    const std::string thirdList = ReadText("e3list.vkd");
    Pick(1);
    main_->BEDelete->click();
    EXPECT_EQ(Entries(), QStringList({ "event1", "event3" }));
    EXPECT_EQ(main_->CBEName->currentIndex(), 1);
    // The event table counts from 1, so combo place 1 goes with CurrentEvent 2; 0 means that no
    // event is shown.
    EXPECT_EQ(setup_.CurrentEvent, 2);
    EXPECT_EQ(main_->EdEProgram->text(), "/bin/p3");
    Save();
    EXPECT_EQ(Section("Events").at("NoOfEvents"), "2");
    EXPECT_EQ(Section("Event 2").at("Name"), "event3");
    EXPECT_EQ(Section("Event 2").at("Program"), "/bin/p3");
    // Keys the setup does not know stay with the section number.
    EXPECT_EQ(Section("Event 2").at("Keep2"), "mine");
    EXPECT_EQ(Section("Event 3"), third);
    EXPECT_EQ(ReadText("e3list.vkd"), thirdList);
    EXPECT_EQ(ReadText("e2list.vkd"), "03/03/2027 10:00:00\r\n");
}

// The answers are used up in order: event3 goes, the second delete is cancelled, then event2 and
// event1 go. The fifth click has no answer left for it, because it must not ask.
TEST_F(EventCommands, DeleteOfTheLastShowsTheNewLastAndOfTheOnlyLeavesDefaults)
{
    Load(Events(3), { "Yes", "Cancel", "Yes", "Yes" });
    Pick(2);
    main_->BEDelete->click();
    EXPECT_EQ(setup_.CurrentEvent, 2);
    EXPECT_EQ(main_->EdEProgram->text(), "/bin/p2");
    main_->BEDelete->click(); // answered Cancel
    EXPECT_EQ(Entries(), QStringList({ "event1", "event2" }));
    main_->BEDelete->click();
    main_->BEDelete->click();
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_EQ(setup_.CurrentEvent, 0);
    EXPECT_EQ(main_->CBEName->currentText(), "");
    EXPECT_EQ(main_->EdEProgram->text(), "<default>");
    EXPECT_EQ(main_->EdEParams->text(), "<default>");
    EXPECT_TRUE(main_->ChBERunDaily->isChecked());
    EXPECT_EQ(main_->RGEType->ItemIndex(), 0);
    for (QCheckBox* day :
        { main_->ChBEMo, main_->ChBETu, main_->ChBEWe, main_->ChBETh, main_->ChBEFr, main_->ChBESa, main_->ChBESu })
        EXPECT_TRUE(day->isChecked());
    // No question when no event is shown.
    main_->BEDelete->click();
    Save();
    EXPECT_EQ(Section("Events").at("NoOfEvents"), "0");
}

// Six clicks use seven answers, since the refused name needs an extra "Ok" for its error box. An
// answer added or removed shifts all later ones to the wrong dialog.
TEST_F(EventCommands, NewKeepsTheShownEventsEditsAndTakesThePagesOver)
{
    const std::string longName(40, 'n');
    Load(Events(1),
        { "Ok:second", "Ok:" + QString::fromStdString(longName), "Ok:second", "Ok", "Ok:Second", "Ok:", "Cancel" });
    // Set on the form without a store. New must first store it in event1 and then leave it on the
    // pages for the new event, so both sections end up with 07:45:00.
    main_->EdETime->setText("07:45:00");
    main_->BENew->click();
    EXPECT_EQ(Entries(), QStringList({ "event1", "second" }));
    EXPECT_EQ(setup_.CurrentEvent, 2);
    EXPECT_EQ(main_->CBEName->currentText(), "second");
    EXPECT_EQ(main_->EdEProgram->text(), "<program for event>");
    EXPECT_EQ(main_->EdEParams->text(), "");
    EXPECT_EQ(main_->EdETime->text(), "07:45:00");
    main_->BENew->click();
    main_->BENew->click(); // a name taken: refused
    main_->BENew->click(); // other letter case: accepted
    main_->BENew->click(); // the empty name: accepted
    main_->BENew->click(); // cancelled
    EXPECT_EQ(
        Entries(), QStringList({ "event1", "second", QString::fromStdString(longName.substr(0, 30)), "Second", "" }))
        << "a name is cut to what a save writes";
    Save();
    EXPECT_EQ(Section("Events").at("NoOfEvents"), "5");
    EXPECT_EQ(Section("Event 1").at("Time"), "07:45:00");
    EXPECT_EQ(Section("Event 2").at("Time"), "07:45:00");
    EXPECT_EQ(Section("Event 2").at("Program"), "<program for event>");
    EXPECT_EQ(Section("Event 3").at("Name"), longName.substr(0, 30));
    EXPECT_EQ(Section("Event 5").at("Name"), "");
    const std::string log = ReadText("dialog.log");
    EXPECT_NE(
        log.find("input\tNew Event\tPlease give a name for the new event.\tOk,Cancel\tOk:second\t-\t<Event name>"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("error\tError\talready have an event with this name\tOk\tOk\tbeep"), std::string::npos) << log;
}

// A name loses its line break and is accepted, but a file name may not be changed silently, as it
// would then point to another file. The second answer for the file is just what the first would
// become without its break.
TEST_F(EventCommands, NamesAndFileNamesHoldNoLineBreak)
{
    Load(Events(1), { "Ok:line\nbreak", "File:/opt/a\nb.sh", "Ok", "File:/opt/ab.sh" });
    main_->BENew->click();
    EXPECT_EQ(Entries(), QStringList({ "event1", "linebreak" }));
    // A file name that the field would have to change is refused with a box.
    main_->BEProgram->click();
    EXPECT_EQ(main_->EdEProgram->text(), "<program for event>");
    main_->BEProgram->click();
    EXPECT_EQ(main_->EdEProgram->text(), "/opt/ab.sh");
    EXPECT_NE(ReadText("dialog.log")
                  .find("error\tError\tcannot use this file name: it is too long or holds a line break\tOk\tOk\tbeep"),
        std::string::npos);
}

TEST_F(EventCommands, NewAtNinetyNineEventsIsRefused)
{
    Load(Events(99), { "Ok" });
    main_->BENew->click();
    EXPECT_EQ(main_->CBEName->count(), 99);
    // The whole log is compared, which also shows that no dialog asked for a name before the
    // refusal.
    EXPECT_EQ(ReadText("dialog.log"), "error\tError\talready have 99 events, the most there can be\tOk\tOk\tbeep\n");
}

// Each key rewrites the combo entry, which must not move the cursor. "abc" replaces the old name,
// two steps left put the cursor behind "a", and "XY" gives "aXYbc" with the cursor at 3.
TEST_F(EventCommands, TypingInTheNameComboRenamesTheShownEventWhereTheUserTypes)
{
    Load(Events(2));
    Pick(1);
    main_->EdEProgram->setText("/bin/edited");
    QLineEdit* edit = main_->CBEName->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, "abc");
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClicks(edit, "XY");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Entries(), QStringList({ "event1", "aXYbc" }));
    EXPECT_EQ(edit->cursorPosition(), 3);
    EXPECT_EQ(setup_.CurrentEvent, 2);
    EXPECT_EQ(setup_.EventTable[2]->Name, "aXYbc");
    // Every change stored the shown event.
    EXPECT_EQ(setup_.EventTable[2]->Program, "/bin/edited");
    // A name another entry has is accepted.
    edit->selectAll();
    QTest::keyClicks(edit, "event1");
    EXPECT_EQ(Entries(), QStringList({ "event1", "event1" }));
    // Both entries now read "event1", so the pick and the save have to go by place and not by
    // name.
    Pick(0);
    Save();
    EXPECT_EQ(Section("Event 2").at("Name"), "event1");
    EXPECT_EQ(Section("Event 2").at("Program"), "/bin/edited");
}

TEST_F(EventCommands, DefaultsAskAndResetThePagesOnly)
{
    Load(FixtureText("events/velkodar.cfg"), { "Cancel", "Ok" });
    Pick(4);
    main_->BEDefaults->click();
    EXPECT_TRUE(main_->ChBERunOnSemOnly->isChecked());
    main_->BEDefaults->click();
    EXPECT_FALSE(main_->ChBERunOnSemOnly->isChecked());
    EXPECT_EQ(main_->EdEProgram->text(), "<default>");
    EXPECT_TRUE(main_->EdEDate->isEnabled());
    EXPECT_TRUE(main_->ChBEMo->isEnabled());
    EXPECT_TRUE(main_->ChBERunDaily->isChecked());
    // The defaults reach the pages alone; the table keeps the old value until the next store.
    EXPECT_EQ(setup_.EventTable[5]->RunSemOnly, true);
    EXPECT_EQ(main_->CBEName->currentText(), "semOnly");
}

class EventDrop : public EventCommands {
protected:
    // Drags the data over the program field without dropping; whether the field took it.
    bool DragOver(QMimeData& data)
    {
        // The event does not own the data, so the caller's object has to live until sendEvent()
        // returns. sendEvent() delivers at once, so the answer can be read right after it.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main_->EdEProgram, &enter);
        return enter.isAccepted();
    }
};

TEST_F(EventDrop, AFileFromOutsideFillsTheFieldWhileItIsDraggedOver)
{
    Load(Events(1));
    QMimeData outside;
    outside.setUrls({ QUrl::fromLocalFile("/opt/tools/run me.sh") });
    EXPECT_TRUE(DragOver(outside));
    EXPECT_EQ(main_->EdEProgram->text(), "/opt/tools/run me.sh");
    // The drag cancelled: the text stays.
    QDragLeaveEvent leave;
    QApplication::sendEvent(main_->EdEProgram, &leave);
    EXPECT_EQ(main_->EdEProgram->text(), "/opt/tools/run me.sh");

    // Every refused drag must leave the text of the accepted one above, so the rows rely on that
    // text. The first row is an ordinary local file that differs only by the internal format added
    // below.
    const struct {
        const char* What;
        QList<QUrl> Urls;
        bool Internal;
    } refused[] = {
        { "internal", { QUrl::fromLocalFile("/opt/other.sh") }, true },
        { "no local file", { QUrl("https://example.org/x.sh") }, false },
        { "too long for the line", { QUrl::fromLocalFile("/" + QString(300, 'a')) }, false },
        { "line break in the name", { QUrl::fromLocalFile("/opt/a\nb.sh") }, false },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.What);
        QMimeData data;
        data.setUrls(c.Urls);
        if (c.Internal)
            data.setData(kInternalDragFormat, "1");
        EXPECT_FALSE(DragOver(data));
        EXPECT_EQ(main_->EdEProgram->text(), "/opt/tools/run me.sh");
    }
}

// Key, equals sign and text together may fill 255 characters: "Program" leaves 255 - 7 - 1 = 247
// for its text, "DenyPath" 246.
TEST_F(EventCommands, EventFieldsHoldWhatOneLineCanTake)
{
    Load(Events(1));
    const struct {
        QLineEdit* Field;
        const char* Key;
    } fields[] = { { main_->EdEProgram, "Program" }, { main_->EdEParams, "Parameters" },
        { main_->EdESemPath, "SemPath" }, { main_->EdEDenySemPath, "DenyPath" } };
    // The two path fields start disabled and would ignore typed keys; the ticks enable them. An
    // unticked start semaphore would also be saved empty.
    main_->ChBESemPath->click();
    main_->ChBEDenySemPath->click();
    for (const auto& f : fields) {
        f.Field->setText("x\ny");
        EXPECT_EQ(f.Field->text(), "xy");
        f.Field->clear();
        QTest::keyClicks(f.Field, QString(300, 'z'));
        EXPECT_EQ(f.Field->text().size() + std::string(f.Key).size() + 1, 255u) << f.Key;
    }
    Save();
    EXPECT_EQ(Section("Event 1").at("Program"), std::string(247, 'z'));
    EXPECT_EQ(Section("Event 1").at("DenyPath"), std::string(246, 'z'));
}

} // namespace
