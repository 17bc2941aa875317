// The setup editor of the scheduler's configuration: creates the forms in their order, shows the
// main window and runs the event loop; the program ends in EndSetup.
#include "uactions.h"
#include "udatetimelist.h"
#include "udef.h"
#include "uentry.h"
#include "umain.h"
#include "unote.h"
#include "uscreendialogs.h"
#include "uscripteddialogs.h"

#include "Files.h"
#include "WriteAll.h"

#include <QApplication>

#include <memory>

namespace {

// The boxes a person answers, or with VKDSETUP_DIALOGS the answers a test gives in advance; each
// box shown is logged to VKDSETUP_DIALOG_LOG when it is set.
std::unique_ptr<TDialogs> DialogsFromEnvironment()
{
    const auto log = GetEnv("VKDSETUP_DIALOG_LOG");
    QString logFile = log ? QString::fromStdString(*log) : QString();
    if (const auto answers = GetEnv("VKDSETUP_DIALOGS"))
        return std::make_unique<TScriptedDialogs>(
            TScriptedDialogs::ReadAnswers(QString::fromStdString(*answers)), std::move(logFile));
    return std::make_unique<TScreenDialogs>(std::move(logFile));
}

} // namespace

int main(int argc, char** argv)
{
    // A save past the file-size limit fails with its error box; the edits stay.
    IgnoreWriteSignals();
    QApplication app(argc, argv);
    const auto dialogs = DialogsFromEnvironment();
    TSetup setup;
    // The main window is created first; the others follow in the order of the form list.
    TFMain FMain(setup, *dialogs);
    TFDateTimeList FDateTimeList(setup, *dialogs);
    TFNote FNote(setup, *dialogs);
    TFEntry FEntry(setup, *dialogs, FMain);
    FMain.SetForms({ &FDateTimeList, &FMain, &FNote, &FEntry });

    TActionRunner actions({ &FDateTimeList, &FMain, &FNote, &FEntry }, &FMain, TActionRunner::FromEnvironment());
    FMain.show();
    actions.Start();
    return app.exec();
}
