// The setup editor of the scheduler's configuration: creates the forms in their order, shows the
// main window and runs the event loop; the program ends in EndSetup.
#include "uactions.h"
#include "udatetimelist.h"
#include "udef.h"
#include "udialogs.h"
#include "uentry.h"
#include "umain.h"
#include "unote.h"

#include "WriteAll.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // A save past the file-size limit fails with its error box; the edits stay.
    IgnoreWriteSignals();
    QApplication app(argc, argv);
    const auto dialogs = TDialogs::FromEnvironment();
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
