/*
 * Lays out a small fixed window whose button hides it and shows the main window.
 */
#include "uentry.h"

#include "ucontrols.h"
#include "uhandler.h"
#include "umain.h"

TFEntry::TFEntry(TSetup& setup, TDialogs& dialogs, TFMain& main)
    : setup_(setup)
    , dialogs_(dialogs)
    , main_(main)
{
    setObjectName("FEntry");
    setWindowTitle("FEntry");
    setFixedSize(379, 264);
    QFont font = this->font();
    font.setPointSize(9);
    setFont(font);
    Label1 = MakeLabel(this, "Label1", "Velkodar Setup Tool", { 100, 24, 180, 20 });
    BOk = MakeBitButton(this, "BOk", "BOk", { 147, 220, 85, 30 });
    Bind(BOk, &QPushButton::clicked, this, &TFEntry::BOkOnClick);
    ApplyCreationTabOrder(this);
    // An exception from building the list ends in an error box, and the form is still constructed.
    RunHandler(dialogs_, [this] { FEntryOnCreate(); });
}

// FMainOnShow copies the list into its combos, so this must run before the main window's first
// show.
void TFEntry::FEntryOnCreate()
{
    InitColorList(setup_);
}

void TFEntry::BOkOnClick()
{
    hide();
    main_.show();
}
