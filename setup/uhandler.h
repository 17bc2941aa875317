// The one error handling around every handler: an exception that leaves a handler is shown in
// the error box with its text and ends that handler; the program goes on.
#pragma once

#include "udialogs.h"

#include <QObject>

#include <exception>
#include <utility>

template <class Handler> void RunHandler(TDialogs& dialogs, Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        dialogs.ShowMessage(QString::fromStdString(e.what()));
    } catch (...) {
        dialogs.ShowMessage("Unknown error");
    }
}

// Binds a handler without arguments to a signal of a control, inside the error handling.
template <class Sender, class Signal, class Form>
void Bind(Sender* sender, Signal signal, Form* form, void (Form::*handler)())
{
    QObject::connect(
        sender, signal, form, [form, handler] { RunHandler(form->Dialogs(), [&] { (form->*handler)(); }); });
}
