// The start-up form: created hidden at start, never shown; its creation builds the colour list.
#pragma once

#include "udef.h"
#include "udialogs.h"

#include <QWidget>

class QLabel;
class QPushButton;
class TFMain;

class TFEntry : public QWidget {
public:
    TFEntry(TSetup& setup, TDialogs& dialogs, TFMain& main);
    TDialogs& Dialogs() { return dialogs_; }

    void FEntryOnCreate();
    void BOkOnClick();

    QLabel* Label1;
    QPushButton* BOk;

private:
    TSetup& setup_;
    TDialogs& dialogs_;
    TFMain& main_;
};
