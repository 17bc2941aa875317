#include "ucontrols.h"

#include "uhandler.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QIcon>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

template <class W> W* Place(W* widget, const QString& name, const QRect& rect)
{
    widget->setObjectName(name);
    widget->setGeometry(rect);
    return widget;
}

class TExitFilter : public QObject {
public:
    TExitFilter(QWidget* control, TDialogs& dialogs, std::function<void()> handler)
        : QObject(control)
        , dialogs_(dialogs)
        , handler_(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && !running_) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // After a window change or a popup the user comes back to the same field, so its text
            // is not final yet.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                running_ = true;
                RunHandler(dialogs_, handler_);
                running_ = false;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TDialogs& dialogs_;
    std::function<void()> handler_;
    // One check at a time in the program: the focus that a check's box takes and gives back is
    // no exit of another field.
    static bool running_;
};

bool TExitFilter::running_ = false;

// Walks depth first, a widget ahead of its descendants. Radio group items have no object name, so
// groupItem lets them in; dynamic_cast is used because TRadioGroup declares no Q_OBJECT, which
// qobject_cast needs.
void CollectTabStops(QWidget* container, std::vector<QWidget*>& stops)
{
    for (QWidget* widget : ContainerChildren(container)) {
        const bool groupItem = qobject_cast<QRadioButton*>(widget) && dynamic_cast<TRadioGroup*>(container);
        if ((IsControlName(widget->objectName()) || groupItem) && (widget->focusPolicy() & Qt::TabFocus))
            stops.push_back(widget);
        if (IsContainer(widget))
            CollectTabStops(widget, stops);
    }
}

} // namespace

TRadioGroup::TRadioGroup(QWidget* parent, const QString& name, const QString& caption, const QRect& rect,
    const QStringList& items, int itemHeight)
    : QGroupBox(caption, parent)
    , Group(new QButtonGroup(this))
{
    Place(this, name, rect);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        // With the default height of 24, item 2 starts at 20 + 2 * 24 = 68.
        button->setGeometry(8, 20 + i * itemHeight, rect.width() - 14, 20);
        Group->addButton(button, i);
    }
}

int TRadioGroup::ItemIndex() const
{
    return Group->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton* button = Group->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while the
    // ticks are cleared.
    Group->setExclusive(false);
    for (QAbstractButton* button : Group->buttons())
        button->setChecked(false);
    Group->setExclusive(true);
}

QRadioButton* TRadioGroup::Item(int index) const
{
    return static_cast<QRadioButton*>(Group->button(index));
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& rect)
{
    auto* label = Place(new QLabel(caption, parent), name, rect);
    // A label may show a file name: never as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

namespace {

class TPathLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideLeft, area.width());
        style()->drawItemText(&painter, area, alignment(), palette(), isEnabled(), shown, foregroundRole());
    }
};

} // namespace

QLabel* MakePathLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& rect)
{
    auto* label = Place(new TPathLabel(caption, parent), name, rect);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void CentreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    QRect area(QPoint(), window->size());
    area.moveCenter(screen->availableGeometry().center());
    window->setGeometry(area);
}

QLineEdit* MakeEdit(QWidget* parent, const QString& name, const QRect& rect, const QString& text)
{
    auto* edit = Place(new QLineEdit(text, parent), name, rect);
    edit->setAcceptDrops(false);
    return edit;
}

QCheckBox* MakeCheckBox(QWidget* parent, const QString& name, const QString& caption, const QRect& rect, bool checked)
{
    auto* box = Place(new QCheckBox(caption, parent), name, rect);
    box->setChecked(checked);
    return box;
}

QRadioButton* MakeRadioButton(QWidget* parent, const QString& name, const QString& caption, const QRect& rect)
{
    return Place(new QRadioButton(caption, parent), name, rect);
}

QComboBox* MakeComboBox(
    QWidget* parent, const QString& name, const QRect& rect, bool editable, const QStringList& items)
{
    auto* combo = Place(new QComboBox(parent), name, rect);
    combo->setEditable(editable);
    if (editable) {
        // Enter would append the text as an entry, and the completer completes case-blind.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        combo->lineEdit()->setAcceptDrops(false);
    }
    // Filling an empty combo selects its first item. An editable one is therefore reset to -1 and
    // starts blank, while a fixed list keeps item 0.
    combo->addItems(items);
    if (editable)
        combo->setCurrentIndex(-1);
    return combo;
}

QListWidget* MakeListBox(QWidget* parent, const QString& name, const QRect& rect)
{
    auto* list = Place(new QListWidget(parent), name, rect);
    list->setSortingEnabled(false);
    return list;
}

QPlainTextEdit* MakeMemo(QWidget* parent, const QString& name, const QRect& rect)
{
    auto* memo = Place(new QPlainTextEdit(parent), name, rect);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setAcceptDrops(false);
    return memo;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& rect)
{
    auto* button = Place(new QPushButton(caption, parent), name, rect);
    // An auto-default button takes over Enter when it has the focus in a dialog; with this off,
    // the button given setDefault(true) keeps it.
    button->setAutoDefault(false);
    return button;
}

QIcon GlyphIcon(const QWidget* widget, const QString& iconName, QStyle::StandardPixmap fallback)
{
    // SP_CustomBase stands for "no standard icon". fromTheme returns the standard icon when the
    // theme lacks iconName; with neither given, the icon is null.
    const QIcon standard = fallback == QStyle::SP_CustomBase ? QIcon() : widget->style()->standardIcon(fallback);
    return iconName.isEmpty() ? standard : QIcon::fromTheme(iconName, standard);
}

QPushButton* MakeBitButton(QWidget* parent, const QString& name, const QString& caption, const QRect& rect,
    const QString& iconName, QStyle::StandardPixmap fallback)
{
    auto* button = MakeButton(parent, name, caption, rect);
    if (!iconName.isEmpty() || fallback != QStyle::SP_CustomBase)
        button->setIcon(GlyphIcon(button, iconName, fallback));
    return button;
}

QToolButton* MakeBarButton(QWidget* parent, const QString& name, const QString& caption, const QRect& rect,
    const QString& iconName, QStyle::StandardPixmap fallback)
{
    auto* button = Place(new QToolButton(parent), name, rect);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Tool buttons take focus by Tab alone by default. Taking it on a click as well makes the
    // field being left lose focus, so its exit handler runs.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setIcon(GlyphIcon(button, iconName, fallback));
    return button;
}

QGroupBox* MakeGroupBox(QWidget* parent, const QString& name, const QString& caption, const QRect& rect)
{
    return Place(new QGroupBox(caption, parent), name, rect);
}

QLabel* MakeImage(
    QWidget* parent, const QString& name, const QRect& rect, const QString& iconName, QStyle::StandardPixmap fallback)
{
    auto* image = Place(new QLabel(parent), name, rect);
    image->setAlignment(Qt::AlignCenter);
    image->setPixmap(GlyphIcon(image, iconName, fallback).pixmap(32, 32));
    return image;
}

void SetRadioChecked(QRadioButton* button, bool checked)
{
    QButtonGroup* const group = button->group();
    // A checked button in an exclusive set ignores setChecked(false). Exclusivity belongs to the
    // button group if there is one, else to the button itself, so the matching switch is read,
    // turned off and put back.
    const bool exclusive = group ? group->exclusive() : button->autoExclusive();
    if (group)
        group->setExclusive(false);
    else
        button->setAutoExclusive(false);
    button->setChecked(checked);
    if (group)
        group->setExclusive(exclusive);
    else
        button->setAutoExclusive(exclusive);
}

void BindExit(QWidget* control, TDialogs& dialogs, std::function<void()> handler)
{
    control->installEventFilter(new TExitFilter(control, dialogs, std::move(handler)));
}

bool IsControlName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith("qt_");
}

bool IsContainer(const QWidget* widget)
{
    // The last two tests want the exact class: QLabel and QListWidget derive from QFrame, and a
    // qobject_cast would take them for containers. A TRadioGroup passes as a QGroupBox.
    return qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QTabWidget*>(widget) ||
        widget->metaObject() == &QWidget::staticMetaObject || widget->metaObject() == &QFrame::staticMetaObject;
}

std::vector<QWidget*> ContainerChildren(QWidget* container)
{
    std::vector<QWidget*> out;
    // A tab widget's direct children are its internal stack and tab bar, so the pages are fetched
    // by index.
    if (auto* tabs = qobject_cast<QTabWidget*>(container)) {
        for (int i = 0; i < tabs->count(); ++i)
            out.push_back(tabs->widget(i));
        return out;
    }
    // children() is in creation order unless a widget was raised or lowered; ApplyCreationTabOrder
    // relies on that.
    for (QObject* child : container->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow())
            out.push_back(widget);
    }
    return out;
}

bool IsFormControl(const QWidget* form, const QWidget* widget)
{
    if (!IsControlName(widget->objectName()) || !form->isAncestorOf(widget))
        return false;
    // Climbs towards the form; one parent that is no container, such as a combo box around its
    // line edit, rules the widget out.
    for (const QWidget* parent = widget->parentWidget(); parent && parent != form; parent = parent->parentWidget()) {
        // A notebook's page lies inside its stack.
        if (!IsContainer(parent) && !qobject_cast<const QStackedWidget*>(parent))
            return false;
    }
    return true;
}

void ApplyCreationTabOrder(QWidget* form)
{
    std::vector<QWidget*> stops;
    CollectTabStops(form, stops);
    // The pairs must go in order: for A, B, C this links A to B, then B to C. Fewer than two stops
    // change nothing.
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

std::vector<QWidget*> TabChain(QWidget* form)
{
    std::vector<QWidget*> chain;
    // The focus chain is a ring, so meeting the form again ends the walk.
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !form->isAncestorOf(w))
            continue;
        // The items of a radio group are one stop: the group's.
        QWidget* stop = w;
        if (auto* group = dynamic_cast<TRadioGroup*>(w->parentWidget()); group && qobject_cast<QRadioButton*>(w))
            stop = group;
        // Neighbouring repeats are dropped: three items of one group in a row give one entry.
        if (IsFormControl(form, stop) && (chain.empty() || chain.back() != stop))
            chain.push_back(stop);
    }
    return chain;
}

TDropEdit::TDropEdit(QWidget* parent, const QString& name, const QRect& rect)
    : QLineEdit(parent)
{
    Place(this, name, rect);
    setAcceptDrops(true);
}

void TDropEdit::mousePressEvent(QMouseEvent* event)
{
    // Asked at each press and before the base class sees it, because QLineEdit decides during the
    // press whether selected text may be dragged. Without OnCanDrag no drag starts.
    setDragEnabled(OnCanDrag && OnCanDrag());
    QLineEdit::mousePressEvent(event);
}

void TDropEdit::dragEnterEvent(QDragEnterEvent* event)
{
    // Entry is judged like a move, so accepted_ is already set if the drop follows without further
    // movement.
    dragMoveEvent(event);
}

void TDropEdit::dragMoveEvent(QDragMoveEvent* event)
{
    event->ignore();
    if (OnDragOver)
        OnDragOver(event);
    accepted_ = event->isAccepted();
}

void TDropEdit::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void TDropEdit::dropEvent(QDropEvent* event)
{
    // What a drop brings is taken while it is dragged over; the drop itself adds nothing.
    if (accepted_) {
        // Copy is reported even if the source proposed a move, so the source has no cause to
        // remove its original.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    accepted_ = false;
}

bool IsInternalDrag(const QDropEvent* event)
{
    // source() is null for a drag from another program; the format also marks drags that have no
    // source widget.
    return event->source() != nullptr || event->mimeData()->hasFormat(kInternalDragFormat);
}
