// The global fields inside the process: no line break or Ctrl-Z gets in, by typing, pasting or
// a file dialog, and no value outgrows its configuration line; the mail Find leaves the shared
// dialog as it found it.
#include "uconfig.h"
#include "umain.h"
#include "uscripteddialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The form is never shown here: its first show runs the start-up.
class PageFields : public ::testing::Test {
protected:
    TSetup setup_;
    TScriptedDialogs dialogs_ { QStringList { "File:/usr/bin/mailer" }, QString() };
    TFMain main_ { setup_, dialogs_ };
};

TEST_F(PageFields, TakeNoLineBreakOrCtrlZ)
{
    for (QLineEdit* field : { main_.EdEmailTo, main_.EdLogPath, main_.CBEditor->lineEdit() }) {
        SCOPED_TRACE(field->objectName().toStdString());
        field->setText("ab");
        QApplication::clipboard()->setText("c\nd\r\x1a"
                                           "e");
        field->end(false);
        field->paste();
        EXPECT_EQ(field->text(), "abcde");
        field->setText("x\r\ny");
        EXPECT_EQ(field->text(), "xy");
    }
}

TEST_F(PageFields, KeepEveryLineWithinItsLength)
{
    // "EmailPrg=" and the value fill 255 bytes; "ä" takes two.
    const std::size_t room = FieldMaxLength("EmailPrg");
    ASSERT_EQ(room, 246u);
    QLineEdit* field = main_.EdEmailPrg;
    field->setText(QString(int(room) - 2, 'a'));
    QTest::keyClicks(field, "bb");
    EXPECT_EQ(field->text().size(), int(room));
    QTest::keyClicks(field, "c");
    EXPECT_EQ(field->text().size(), int(room));
    field->setText(QString(int(room) - 1, 'a'));
    QKeyEvent umlaut(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("ä"));
    QApplication::sendEvent(field, &umlaut);
    EXPECT_EQ(field->text().toUtf8().size(), int(room) - 1);
    QApplication::clipboard()->setText("toolong");
    field->paste();
    EXPECT_EQ(field->text().toUtf8().size(), int(room) - 1);
}

// The event name counts with its first 30 bytes: the field takes no more.
TEST_F(PageFields, NameFieldTakesWhatASaveWrites)
{
    QLineEdit* field = main_.CBEName->lineEdit();
    field->setText(QString(int(MaxNameLength) - 1, 'a'));
    QTest::keyClicks(field, "bc");
    EXPECT_EQ(field->text(), QString(int(MaxNameLength) - 1, 'a') + "b");
    field->setText(QString(int(MaxNameLength) - 1, 'a'));
    QKeyEvent umlaut(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\u00e4"));
    QApplication::sendEvent(field, &umlaut);
    EXPECT_EQ(field->text().size(), int(MaxNameLength) - 1) << "a character of two bytes does not fit";
}

TEST_F(PageFields, MailFindSetsNoSuffixAndGivesTheFilterBack)
{
    const QStringList before = main_.OpenDialog->nameFilters();
    main_.BFindEmailPrgOnClick();
    EXPECT_EQ(main_.EdEmailPrg->text(), "/usr/bin/mailer");
    EXPECT_EQ(main_.OpenDialog->defaultSuffix(), "");
    EXPECT_EQ(main_.OpenDialog->nameFilters(), before);
}

} // namespace
