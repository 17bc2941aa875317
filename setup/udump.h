// The dump of the test interface: one JSON object per line for every named control of every
// form, then one for the form itself.
#pragma once

#include <QString>
#include <QWidget>

#include <vector>

// A form's named controls, in the order of the widget tree (a parent before its children).
std::vector<QWidget*> NamedControls(QWidget* form);
// The dump's lines of one form: its controls, then the form.
QStringList DumpForm(QWidget* form);
// Writes the lines of all forms to the file; false when it cannot be written.
bool WriteDump(const std::vector<QWidget*>& forms, const QString& fileName);
