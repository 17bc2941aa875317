// The main form inside the process: notebook hints, handlers bound to user events only, the
// name combo's traps, and the exit events of fields.
#include "ucontrols.h"
#include "umain.h"
#include "uscripteddialogs.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The form is never shown here: its first show runs the start-up.
class Forms : public ::testing::Test {
protected:
    TSetup setup_;
    TScriptedDialogs dialogs_ { QStringList {}, QString() };
    TFMain main_ { setup_, dialogs_ };
};

TEST_F(Forms, NotebookPagesCarryTheirHints)
{
    const char* const hints[] = { "General settings", "Paths and shutdown feature", "Velkodar's email feature",
        "Events base configuration", "Event advanced configuration" };
    ASSERT_EQ(main_.TBN->count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(main_.TBN->tabToolTip(i), hints[i]);
    // The form description selects the last page; start-up shows the first.
    EXPECT_EQ(main_.TBN->currentIndex(), 4);
}

TEST_F(Forms, ATickSetByCodeRunsNoClickHandler)
{
    main_.ChbSignTime->setChecked(true);
    EXPECT_FALSE(main_.EdSignTime->isEnabled());
    main_.ChbSignTime->setChecked(false);
    QTest::mouseClick(main_.ChbSignTime, Qt::LeftButton, {}, QPoint(8, main_.ChbSignTime->height() / 2));
    EXPECT_TRUE(main_.ChbSignTime->isChecked());
    EXPECT_TRUE(main_.EdSignTime->isEnabled());
}

TEST_F(Forms, TheNameComboTakesNoEntryOnEnterAndCompletesNothing)
{
    main_.CBEName->addItem("Backup");
    main_.CBEName->addItem("backup two");
    main_.CBEName->lineEdit()->selectAll();
    QTest::keyClicks(main_.CBEName->lineEdit(), "back");
    QTest::keyClick(main_.CBEName->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(main_.CBEName->count(), 2);
    EXPECT_EQ(main_.CBEName->currentText(), "back");
    EXPECT_EQ(main_.CBEName->completer(), nullptr);
}

TEST(ExitEvent, RunsWhenTheFocusLeavesButNotForAWindowChange)
{
    TScriptedDialogs dialogs(QStringList {}, QString());
    QWidget form;
    auto* field = new QLineEdit(&form);
    auto* other = new QLineEdit(&form);
    other->move(0, 40);
    int runs = 0;
    BindExit(field, dialogs, [&] { ++runs; });
    form.show();
    QApplication::setActiveWindow(&form);
    field->setFocus(Qt::MouseFocusReason);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(runs, 1);
    for (Qt::FocusReason reason : { Qt::ActiveWindowFocusReason, Qt::PopupFocusReason }) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(field, &out);
    }
    EXPECT_EQ(runs, 1);
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(field, &out);
    EXPECT_EQ(runs, 2);
}

TEST(ExitEvent, DoesNotRunAgainWhileItRuns)
{
    TScriptedDialogs dialogs(QStringList {}, QString());
    QLineEdit field;
    int runs = 0;
    BindExit(&field, dialogs, [&] {
        ++runs;
        // The error box takes the focus away while the handler is still running.
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(&field, &out);
    });
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&field, &out);
    EXPECT_EQ(runs, 1);
}

} // namespace
