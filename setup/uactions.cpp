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

// One action line and what it works on.
struct TAction {
    QString Args; // everything after the verb
    QString Name; // the first argument
    QString Text; // everything after the first argument
    QWidget* Main;
    const std::vector<QWidget*>& Forms;
    QWidget* Control; // the usable control NAME, for the verbs on a control
};

// Each verb returns why it skipped the action, or an empty text when it carried it out.

QString Wait(const TAction&)
{
    return {};
}

QString Close(const TAction& a)
{
    a.Main->close();
    return {};
}

QString HideAndShow(const TAction& a)
{
    a.Main->hide();
    a.Main->show();
    return {};
}

QString Move(const TAction& a)
{
    int x = 0, y = 0;
    if (!ToInt(a.Name, x) || !ToInt(a.Text.trimmed(), y))
        return "move needs X and Y";
    a.Main->move(x, y);
    return {};
}

QString Page(const TAction& a)
{
    int page = 0;
    auto* tabs = a.Main->findChild<QTabWidget*>("TBN");
    QTabBar* bar = tabs ? tabs->findChild<QTabBar*>() : nullptr;
    if (!bar || !ToInt(a.Name, page) || page < 0 || page >= bar->count())
        return "no such page";
    QApplication::setActiveWindow(a.Main);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    return {};
}

QString Dump(const TAction& a)
{
    return WriteDump(a.Forms, a.Args) ? QString() : "cannot write the dump";
}

// A person's click goes to the window under the mouse and makes it the active one.
QString Click(const TAction& a)
{
    QApplication::setActiveWindow(a.Control->window());
    QTest::mouseClick(a.Control, Qt::LeftButton, {}, ClickPoint(a.Control));
    return {};
}

QString FocusControl(const TAction& a)
{
    Focus(a.Control);
    return {};
}

QString Keys(const TAction& a)
{
    if (!Typeable(a.Text))
        return "a character that cannot be typed";
    Focus(a.Control);
    QWidget* target = KeyTarget(a.Control);
    SelectAll(target);
    if (a.Text.isEmpty())
        QTest::keyClick(target, Qt::Key_Delete);
    else
        TypeText(target, a.Text);
    return {};
}

QString Key(const TAction& a)
{
    const QKeySequence sequence(a.Text.trimmed());
    if (sequence.isEmpty())
        return "unknown key";
    Focus(a.Control);
    QWidget* target = QApplication::focusWidget();
    if (!target || (target != a.Control && !a.Control->isAncestorOf(target)))
        target = KeyTarget(a.Control);
    const QKeyCombination key = sequence[0];
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
    return {};
}

QString PickButton(TRadioGroup* group, int index)
{
    QRadioButton* item = group->Item(index);
    if (!item || !item->isEnabled())
        return "no usable item";
    QTest::mouseClick(item, Qt::LeftButton, {}, ClickPoint(item));
    return {};
}

QString PickListItem(QListWidget* list, int index)
{
    if (index < 0 || index >= list->count())
        return "no such item";
    list->scrollToItem(list->item(index));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(index)).center());
    return {};
}

QString PickComboItem(QComboBox* combo, int index)
{
    if (index < 0 || index >= combo->count())
        return "no such item";
    // A person's click on the combo takes the focus and opens its list.
    Focus(combo);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QModelIndex item = combo->model()->index(index, combo->modelColumn(), combo->rootModelIndex());
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    return {};
}

QString Pick(const TAction& a)
{
    // As a click does.
    QApplication::setActiveWindow(a.Control->window());
    int index = 0;
    if (!ToInt(a.Text.trimmed(), index))
        return "pick needs an index";
    if (auto* group = dynamic_cast<TRadioGroup*>(a.Control))
        return PickButton(group, index);
    if (auto* list = qobject_cast<QListWidget*>(a.Control))
        return PickListItem(list, index);
    if (auto* combo = qobject_cast<QComboBox*>(a.Control))
        return PickComboItem(combo, index);
    return a.Name + " has no items";
}

// A drag from outside the program (or from inside with "internal"): enter, then move and drop
// when the control accepts it, else leave.
QString Drop(const TAction& a)
{
    QString mode;
    const QString url = Word(a.Text, mode);
    QMimeData data;
    data.setUrls({ QUrl(url) });
    if (mode.trimmed() == "internal")
        data.setData(kInternalDragFormat, "1");
    const QPoint at = a.Control->rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(a.Control, &enter);
    if (!enter.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(a.Control, &leave);
        return {};
    }
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(a.Control, &move);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(a.Control, &drop);
    return {};
}

struct TVerb {
    const char* Name;
    bool OnControl; // the first argument names a control that a person can use now
    QString (*Run)(const TAction&);
};

constexpr TVerb kVerbs[] = {
    { "wait", false, Wait },
    { "close", false, Close },
    { "hide", false, HideAndShow },
    { "move", false, Move },
    { "page", false, Page },
    { "dump", false, Dump },
    { "click", true, Click },
    { "focus", true, FocusControl },
    { "keys", true, Keys },
    { "key", true, Key },
    { "pick", true, Pick },
    { "drop", true, Drop },
};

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

bool TActionRunner::Run(const QString& line)
{
    QString args;
    const QString word = Word(line, args);
    const auto verb =
        std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const TVerb& v) { return word == v.Name; });
    if (verb == std::end(kVerbs)) {
        Skip(line, "unknown action");
        return false;
    }
    QString text;
    const QString name = Word(args, text);
    QWidget* control = nullptr;
    if (verb->OnControl && !(control = Usable(line, name)))
        return false;
    const QString why = verb->Run({ args, name, text, main_, forms_, control });
    if (why.isEmpty())
        return true;
    Skip(line, why);
    return false;
}
