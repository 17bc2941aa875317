// The button bar under the notebook: page buttons, save, load and quit.
#include "uhandler.h"
#include "umain.h"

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
}

void TFMain::BNextOnClick()
{
}

void TFMain::BSaveOnClick()
{
}

void TFMain::BLoadOnClick()
{
}

void TFMain::BQuitOnClick()
{
}
