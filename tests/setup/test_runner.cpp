// The action runner inside the process: actions go on while a modal window of the program is
// open, and a bare name is looked up in the active window first.
#include "uactions.h"
#include "ucontrols.h"
#include "udialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDragMoveEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(ActionRunner, GoesOnWhileAModalWindowIsOpen)
{
    QWidget main;
    main.setObjectName("FMain");
    auto* open = new QPushButton("&Open", &main);
    open->setObjectName("BOpen");
    auto* name = new QLineEdit(&main);
    name->setObjectName("EdName");
    name->move(0, 40);

    QDialog dialog;
    dialog.setObjectName("FDialog");
    auto* field = new QLineEdit(&dialog);
    field->setObjectName("EdName");
    auto* ok = new QPushButton("&OK", &dialog);
    ok->setObjectName("BOK");
    ok->move(0, 40);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);

    QString typed;
    bool returned = false;
    QObject::connect(open, &QPushButton::clicked, [&] {
        dialog.exec();
        typed = field->text();
        returned = true;
    });
    main.show();

    // The bare EdName is the dialog's while it is open, the main window's after it closed.
    TActionRunner runner({ &main, &dialog }, &main,
        { "click BOpen", "wait 10", "keys EdName in the dialog", "click BOK", "keys EdName in the main window" });
    QEventLoop loop;
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    QObject::connect(name, &QLineEdit::textChanged, &loop, [&] {
        if (name->text() == "in the main window")
            loop.quit();
    });
    runner.Start();
    loop.exec();

    EXPECT_TRUE(returned);
    EXPECT_EQ(typed, "in the dialog");
    EXPECT_EQ(name->text(), "in the main window");
    EXPECT_EQ(runner.FindControl("FDialog.EdName"), field);
}

TEST(ActionRunner, DropsReachTheFieldAsADragFromOutsideOrInside)
{
    QWidget main;
    main.setObjectName("FMain");
    auto* field = new TDropEdit(&main, "EdEProgram", { 0, 0, 200, 24 });
    QStringList seen;
    field->OnDragOver = [&](QDragMoveEvent* event) {
        seen << (IsInternalDrag(event) ? "inside:" : "outside:") + event->mimeData()->urls().value(0).toLocalFile();
        if (!IsInternalDrag(event))
            event->acceptProposedAction();
    };
    main.show();
    TActionRunner runner({ &main }, &main, {});
    EXPECT_TRUE(runner.Run("drop EdEProgram file:///opt/tools/run.sh"));
    EXPECT_TRUE(runner.Run("drop EdEProgram file:///opt/tools/other.sh internal"));
    // Enter, move and drop of the accepted drag; enter only of the refused one.
    EXPECT_EQ(
        seen, (QStringList { "outside:/opt/tools/run.sh", "outside:/opt/tools/run.sh", "inside:/opt/tools/other.sh" }));
}

} // namespace
