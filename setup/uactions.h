// The actions of the test interface: user input read from the file named by VKDSETUP_ACTIONS,
// carried out after start-up as real input events, one after the other from the event loop (so
// they go on while a modal window of the program is open).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

class TActionRunner : public QObject {
public:
    // forms: every form of the program, the main window among them; main: the main window.
    TActionRunner(std::vector<QWidget*> forms, QWidget* main, QStringList actions);
    // The actions of VKDSETUP_ACTIONS, or none when it is not set.
    static QStringList FromEnvironment();
    // Begins with the first action once the event loop runs.
    void Start();

    // Runs one action line now. An action on a control that is missing, hidden or disabled, and
    // a line that cannot be read, are reported on standard error and skipped; false then.
    bool Run(const QString& line);
    // The control named NAME or FORM.NAME: a bare name in the active window first, then in main.
    QWidget* FindControl(const QString& name) const;

private:
    void Step();
    void Skip(const QString& line, const QString& why) const;
    // A control that a person could use now, or none (after reporting why).
    QWidget* Usable(const QString& line, const QString& name) const;
    QWidget* Form(const QString& name) const;

    std::vector<QWidget*> forms_;
    QWidget* main_;
    QStringList actions_;
    int next_ = 0;
};
