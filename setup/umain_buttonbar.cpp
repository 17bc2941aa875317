// The button bar under the notebook: page buttons, save, load and quit.
#include "uhandler.h"
#include "umain.h"

// Sets up the five buttons under the notebook and carries out their clicks. Two of them step
// through the pages of TBN; the other three ask the user first and then act on the config file or
// close the window. Saving, alone or on quitting, calls StoreEvent first, since edits on the event
// pages stay in the widgets until StoreEvent copies them into setup_.EventTable.
void TFMain::BuildButtonBar()
{
    BPrev = MakeBarButton(Panel1, "BPrev", "&-", { 8, 7, 73, 33 }, "go-previous", QStyle::SP_ArrowLeft);
    BNext = MakeBarButton(Panel1, "BNext", "&+", { 84, 7, 69, 33 }, "go-next", QStyle::SP_ArrowRight);
    BSave = MakeBarButton(Panel1, "BSave", "&Save", { 264, 7, 89, 33 }, "document-save", QStyle::SP_DialogSaveButton);
    BLoad = MakeBarButton(Panel1, "BLoad", "&Load", { 364, 7, 89, 33 }, "document-open", QStyle::SP_DialogOpenButton);
    BQuit =
        MakeBarButton(Panel1, "BQuit", "&Quit", { 464, 7, 89, 33 }, "application-exit", QStyle::SP_DialogCloseButton);

    Bind(BPrev, &QToolButton::clicked, this, &TFMain::BPrevOnClick);
    Bind(BNext, &QToolButton::clicked, this, &TFMain::BNextOnClick);
    Bind(BSave, &QToolButton::clicked, this, &TFMain::BSaveOnClick);
    Bind(BLoad, &QToolButton::clicked, this, &TFMain::BLoadOnClick);
    Bind(BQuit, &QToolButton::clicked, this, &TFMain::BQuitOnClick);
}

void TFMain::BPrevOnClick()
{
    // Index 0 is the first page and -1 means no page at all; both fail the test, so there is no
    // wrap to the end.
    if (TBN->currentIndex() > 0)
        TBN->setCurrentIndex(TBN->currentIndex() - 1);
}

void TFMain::BNextOnClick()
{
    // With 3 pages the last index is 2, and 2 < 2 fails, so the click does nothing there.
    if (TBN->currentIndex() < TBN->count() - 1)
        TBN->setCurrentIndex(TBN->currentIndex() + 1);
}

void TFMain::BSaveOnClick()
{
    // Runs before the question: after a No the file is untouched, but the record in memory already
    // has the edits.
    StoreEvent(setup_.CurrentEvent);
    const TMsgButton answer = dialogs_.MessageBox(TMsgKind::Information,
        QString::fromStdString(
            "This saves all changes to the actual config file." + setup_.LineBreak + "There's no undo for that, okay?"),
        { TMsgButton::Yes, TMsgButton::No });
    if (answer == TMsgButton::Yes)
        SaveConfig();
}

void TFMain::BLoadOnClick()
{
    const TMsgButton answer = dialogs_.MessageBox(TMsgKind::Information,
        "Reread the actual config and loose all changed made?", { TMsgButton::Yes, TMsgButton::No });
    if (answer == TMsgButton::Yes)
        LoadConfig();
}

void TFMain::BQuitOnClick()
{
    const TMsgButton answer = dialogs_.MessageBox(
        TMsgKind::Information, "Should I save all changes?", { TMsgButton::Yes, TMsgButton::No, TMsgButton::Cancel });
    // Cancel must leave before close(); No skips the save and still closes.
    if (answer == TMsgButton::Cancel)
        return;
    if (answer == TMsgButton::Yes) {
        StoreEvent(setup_.CurrentEvent);
        // A save that raises (nothing written) ends this handler: the program goes on.
        SaveConfig();
    }
    close();
}
