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

#include <algorithm>
#include <cstdio>

namespace {

// Where a person clicks a control: a check box or radio button on its indicator.
QPoint ClickPoint(const QWidget* w)
{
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
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        return combo->lineEdit();
    return w;
}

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
    const int blank = text.indexOf(' ');
    rest = blank < 0 ? QString() : text.mid(blank + 1);
    return blank < 0 ? text : text.left(blank);
}

// True when a person can type every character of the text: none is a control character.
bool Typeable(const QString& text)
{
    const QList<uint> chars = text.toUcs4();
    return std::all_of(chars.begin(), chars.end(), [](uint c) { return QChar::isPrint(char32_t(c)); });
}

// Types the text key by key: ASCII with its own key, any other character as the text of a key
// that has no code of its own (as a keyboard layout or an input method gives it).
void TypeText(QWidget* target, const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80)
            QTest::keyClick(target, static_cast<char>(c));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString::fromUcs4(&c, 1), Qt::NoModifier);
    }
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
    for (QString& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    lines.removeAll(QString());
    return lines;
}

void TActionRunner::Start()
{
    if (!actions_.isEmpty())
        QTimer::singleShot(0, this, [this] { Step(); });
}

void TActionRunner::Step()
{
    if (next_ >= actions_.size())
        return;
    const QString line = actions_[next_++];
    // The next action is due before this one runs: an action that opens a modal window runs a
    // nested event loop, and the actions go on inside it.
    QString rest;
    int delay = 0;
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

bool TActionRunner::Run(const QString& line)
{
    QString args;
    const QString verb = Word(line, args);
    QString text;
    const QString name = Word(args, text);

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
        if (!bar || !ToInt(name, page) || page < 0 || page >= bar->count()) {
            Skip(line, "no such page");
            return false;
        }
        QApplication::setActiveWindow(main_);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        return true;
    }
    if (verb == "dump") {
        if (!WriteDump(forms_, args)) {
            Skip(line, "cannot write the dump");
            return false;
        }
        return true;
    }
    if (verb != "click" && verb != "keys" && verb != "key" && verb != "pick" && verb != "focus" && verb != "drop") {
        Skip(line, "unknown action");
        return false;
    }

    QWidget* w = Usable(line, name);
    if (!w)
        return false;
    // A person's click goes to the window under the mouse and makes it the active one.
    if (verb == "click" || verb == "pick")
        QApplication::setActiveWindow(w->window());
    if (verb == "click") {
        QTest::mouseClick(w, Qt::LeftButton, {}, ClickPoint(w));
    } else if (verb == "focus") {
        Focus(w);
    } else if (verb == "keys") {
        if (!Typeable(text)) {
            Skip(line, "a character that cannot be typed");
            return false;
        }
        Focus(w);
        QWidget* target = KeyTarget(w);
        SelectAll(target);
        if (text.isEmpty())
            QTest::keyClick(target, Qt::Key_Delete);
        else
            TypeText(target, text);
    } else if (verb == "key") {
        const QKeySequence sequence(text.trimmed());
        if (sequence.isEmpty()) {
            Skip(line, "unknown key");
            return false;
        }
        Focus(w);
        QWidget* target = QApplication::focusWidget();
        if (!target || (target != w && !w->isAncestorOf(target)))
            target = KeyTarget(w);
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
            list->scrollToItem(list->item(index));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(index)).center());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (index < 0 || index >= combo->count()) {
                Skip(line, "no such item");
                return false;
            }
            // A person's click on the combo takes the focus and opens its list.
            Focus(combo);
            combo->showPopup();
            QAbstractItemView* view = combo->view();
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
        if (mode.trimmed() == "internal")
            data.setData(kInternalDragFormat, "1");
        const QPoint at = w->rect().center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &enter);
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
