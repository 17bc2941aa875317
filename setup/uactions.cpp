/*
 * Plays a script of user actions against the program's forms, one line per action. FromEnvironment
 * reads the lines, Start queues the first Step, and each Step queues its successor before it hands
 * its own line to Run. Run splits off the verb, finds the control through Usable and sends mouse,
 * key or drag events to it, so the widgets react as they do to a person. An action that cannot be
 * done is reported on stderr by Skip, and the script goes on.
 */
#include "uactions.h"

#include "Files.h"
#include "ucontrols.h"
#include "udump.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeySequence>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

// Where a person clicks a control: a check box or radio button on its indicator.
QPoint ClickPoint(const QWidget* w)
{
    // The indicator sits at the left edge; the centre of a wide control may lie beyond its label,
    // where a click does not count.
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return { 8, w->height() / 2 };
    return w->rect().center();
}

void Focus(QWidget* w)
{
    QApplication::setActiveWindow(w->window());
    w->setFocus(Qt::MouseFocusReason);
}

// The widget that takes the keys typed into the control.
QWidget* KeyTarget(QWidget* w)
{
    // An editable combo box types into its inner line edit, so selecting and typing must address
    // that one.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        return combo->lineEdit();
    return w;
}

// Controls other than line edits and plain text edits are left as they are.
void SelectAll(QWidget* w)
{
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        memo->selectAll();
}

// The first word of the text, and the rest after one blank.
QString Word(const QString& text, QString& rest)
{
    // Called twice by Run: "keys EdName two words" gives the verb keys, then the name EdName with
    // the text "two words". Only one blank is removed, so further leading blanks belong to the
    // text.
    const int blank = text.indexOf(' ');
    rest = blank < 0 ? QString() : text.mid(blank + 1);
    return blank < 0 ? text : text.left(blank);
}

bool ToInt(const QString& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

} // namespace

TActionRunner::TActionRunner(std::vector<QWidget*> forms, QWidget* main, QStringList actions)
    : forms_(std::move(forms))
    , main_(main)
    , actions_(std::move(actions))
{
}

// An unset variable or an unreadable file gives an empty list, with which Start does nothing.
QStringList TActionRunner::FromEnvironment()
{
    const auto name = GetEnv("VKDSETUP_ACTIONS");
    if (!name)
        return {};
    QFile file(QString::fromStdString(*name));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "vkdsetup: cannot read the actions file %s\n", name->c_str());
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // Lines ending in CR LF lose the CR too, which would otherwise become part of the last
    // argument.
    for (QString& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    // Drops empty lines, including the one after a final line break.
    lines.removeAll(QString());
    return lines;
}

void TActionRunner::Start()
{
    // The zero timer lets the first action run from the event loop and not inside this call.
    if (!actions_.isEmpty())
        QTimer::singleShot(0, this, [this] { Step(); });
}

void TActionRunner::Step()
{
    if (next_ >= actions_.size())
        return;
    // The index moves on before anything runs, so a Step in a nested event loop takes the
    // following line and not this one again.
    const QString line = actions_[next_++];
    // The next action is due before this one runs: an action that opens a modal window runs a
    // nested event loop, and the actions go on inside it.
    QString rest;
    int delay = 0;
    // A wait delays only the timer of the next action: "wait 500" gives 500 ms, a missing or
    // malformed number 0. Other verbs keep the delay 0.
    if (Word(line, rest) == "wait" && !ToInt(rest.trimmed(), delay))
        delay = 0;
    if (next_ < actions_.size())
        QTimer::singleShot(delay, this, [this] { Step(); });
    Run(line);
}

void TActionRunner::Skip(const QString& line, const QString& why) const
{
    std::fprintf(stderr, "vkdsetup: action skipped: %s (%s)\n", line.toUtf8().constData(), why.toUtf8().constData());
}

QWidget* TActionRunner::Form(const QString& name) const
{
    for (QWidget* form : forms_)
        if (form->objectName() == name)
            return form;
    return nullptr;
}

// "Form.Control" searches just the named form. A bare name is searched in the active modal window,
// or else the active window, if that is one of the forms, and then in the main form. So the same
// name can reach different controls depending on which window is open.
QWidget* TActionRunner::FindControl(const QString& name) const
{
    const int dot = name.indexOf('.');
    if (dot > 0) {
        QWidget* form = Form(name.left(dot));
        return form ? form->findChild<QWidget*>(name.mid(dot + 1)) : nullptr;
    }
    QWidget* active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    for (QWidget* form : forms_) {
        if (form == active)
            if (QWidget* w = form->findChild<QWidget*>(name))
                return w;
    }
    return main_->findChild<QWidget*>(name);
}

// Gives the control only if a person could use it now, else reports the first obstacle. A control
// on a tab page that is not the current one counts as hidden, so a page action has to come first.
QWidget* TActionRunner::Usable(const QString& line, const QString& name) const
{
    QWidget* w = FindControl(name);
    if (!w)
        Skip(line, "no control " + name);
    else if (!w->isVisible())
        Skip(line, name + " is hidden");
    else if (!w->isEnabled())
        Skip(line, name + " is disabled");
    else
        return w;
    return nullptr;
}

// True when the action was carried out, false when it was skipped; Step ignores the result. Verbs
// without a control are handled first, the others share the lookup below.
bool TActionRunner::Run(const QString& line)
{
    QString args;
    const QString verb = Word(line, args);
    QString text;
    const QString name = Word(args, text);

    // Step has already turned the number into the delay of the next action.
    if (verb == "wait")
        return true;
    if (verb == "close") {
        main_->close();
        return true;
    }
    if (verb == "hide") {
        main_->hide();
        main_->show();
        return true;
    }
    if (verb == "move") {
        int x = 0, y = 0;
        if (!ToInt(name, x) || !ToInt(text.trimmed(), y)) {
            Skip(line, "move needs X and Y");
            return false;
        }
        main_->move(x, y);
        return true;
    }
    if (verb == "page") {
        int page = 0;
        auto* tabs = main_->findChild<QTabWidget*>("TBN");
        QTabBar* bar = tabs ? tabs->findChild<QTabBar*>() : nullptr;
        // Pages count from 0, so with three tabs 0 to 2 are accepted. The tab bar is clicked, so
        // the page changes the way it does for a user.
        if (!bar || !ToInt(name, page) || page < 0 || page >= bar->count()) {
            Skip(line, "no such page");
            return false;
        }
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        return true;
    }
    if (verb == "dump") {
        // The whole rest of the line is passed on, blanks included.
        if (!WriteDump(forms_, args)) {
            Skip(line, "cannot write the dump");
            return false;
        }
        return true;
    }
    // Tested before the control is looked up, so that a misspelt verb is reported as such and not
    // as a missing control.
    if (verb != "click" && verb != "keys" && verb != "key" && verb != "pick" && verb != "focus" && verb != "drop") {
        Skip(line, "unknown action");
        return false;
    }

    QWidget* w = Usable(line, name);
    if (!w)
        return false;
    if (verb == "click") {
        QTest::mouseClick(w, Qt::LeftButton, {}, ClickPoint(w));
    } else if (verb == "focus") {
        Focus(w);
    } else if (verb == "keys") {
        Focus(w);
        QWidget* target = KeyTarget(w);
        // The old content is selected so that the first key typed replaces it; with no text given,
        // Delete removes the selection and leaves the field empty.
        SelectAll(target);
        if (text.isEmpty())
            QTest::keyClick(target, Qt::Key_Delete);
        else
            QTest::keyClicks(target, text);
    } else if (verb == "key") {
        const QKeySequence sequence(text.trimmed());
        if (sequence.isEmpty()) {
            Skip(line, "unknown key");
            return false;
        }
        Focus(w);
        QWidget* target = QApplication::focusWidget();
        // Focus may have landed on a widget inside the control, which then gets the key. If it is
        // elsewhere, for instance because the control takes no focus, the key goes to the
        // control's own target.
        if (!target || (target != w && !w->isAncestorOf(target)))
            target = KeyTarget(w);
        // Only the first combination is sent: of "Ctrl+K, Ctrl+C" just Ctrl+K.
        const QKeyCombination key = sequence[0];
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    } else if (verb == "pick") {
        int index = 0;
        if (!ToInt(text.trimmed(), index)) {
            Skip(line, "pick needs an index");
            return false;
        }
        if (auto* group = dynamic_cast<TRadioGroup*>(w)) {
            QRadioButton* item = group->Item(index);
            // A radio group can have single items disabled while the group itself is enabled, so
            // Usable's test does not cover them.
            if (!item || !item->isEnabled()) {
                Skip(line, "no usable item");
                return false;
            }
            QTest::mouseClick(item, Qt::LeftButton, {}, ClickPoint(item));
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            if (index < 0 || index >= list->count()) {
                Skip(line, "no such item");
                return false;
            }
            // The item's rectangle is in viewport coordinates, so the item must be scrolled into
            // view before the rectangle is taken, or the click could fall outside.
            list->scrollToItem(list->item(index));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(index)).center());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (index < 0 || index >= combo->count()) {
                Skip(line, "no such item");
                return false;
            }
            // The list must be open before its item is clicked, since the click goes to the
            // popup's view.
            combo->showPopup();
            QAbstractItemView* view = combo->view();
            // The combo box may show another column or a subtree of its model, so the index is
            // built from its own column and root.
            const QModelIndex item = combo->model()->index(index, combo->modelColumn(), combo->rootModelIndex());
            view->scrollTo(item);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
        } else {
            Skip(line, name + " has no items");
            return false;
        }
    } else if (verb == "drop") {
        QString mode;
        const QString url = Word(text, mode);
        QMimeData data;
        data.setUrls({ QUrl(url) });
        // The extra format marks the drag as internal; its presence is added beside the URL, which
        // stays in the data.
        if (mode.trimmed() == "internal")
            data.setData(kInternalDragFormat, "1");
        const QPoint at = w->rect().center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent returns after the event is handled, so the mime data on the stack outlives all
        // the events that point to it.
        QApplication::sendEvent(w, &enter);
        // A refused drag ends with a leave event and no drop. The action still counts as carried
        // out, because refusing is a valid answer of the control.
        if (!enter.isAccepted()) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(w, &leave);
            return true;
        }
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &drop);
    }
    return true;
}
