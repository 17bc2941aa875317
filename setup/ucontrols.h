// Builders for the forms' controls: each control gets its name, rectangle and caption at once,
// and the kinds the forms need beyond Qt's own (radio group, flat bar button, exit events).
#pragma once

#include "udialogs.h"
#include "utext.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QStringList>
#include <QStyle>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

// A titled group of radio buttons made from item texts; the item number is the button id.
class TRadioGroup : public QGroupBox {
public:
    // Items stand one under another from the top, itemHeight apart.
    TRadioGroup(QWidget* parent, const QString& name, const QString& caption, const QRect& rect,
        const QStringList& items, int itemHeight = 24);
    // The chosen item, -1 for none.
    int ItemIndex() const;
    // Chooses the item; -1 (or a number without an item) chooses none.
    void SetItemIndex(int index);
    QRadioButton* Item(int index) const;
    int Count() const { return static_cast<int>(Group->buttons().size()); }
    QButtonGroup* Group;
};

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& rect);
// A label that shows a path: a text too long for it is cut at its start, so that the file's name
// stays in sight; the label's text stays whole.
QLabel* MakePathLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& rect);
QLineEdit* MakeEdit(QWidget* parent, const QString& name, const QRect& rect, const QString& text = {});
QCheckBox* MakeCheckBox(
    QWidget* parent, const QString& name, const QString& caption, const QRect& rect, bool checked = false);
QRadioButton* MakeRadioButton(QWidget* parent, const QString& name, const QString& caption, const QRect& rect);
QComboBox* MakeComboBox(
    QWidget* parent, const QString& name, const QRect& rect, bool editable, const QStringList& items = {});
QListWidget* MakeListBox(QWidget* parent, const QString& name, const QRect& rect);
QPlainTextEdit* MakeMemo(QWidget* parent, const QString& name, const QRect& rect);
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& rect);
// A push button with a glyph: the theme's icon, else Qt's standard one.
QPushButton* MakeBitButton(QWidget* parent, const QString& name, const QString& caption, const QRect& rect,
    const QString& iconName = {}, QStyle::StandardPixmap fallback = QStyle::SP_CustomBase);
// A flat button of a button bar: auto-raised, text beside its glyph.
QToolButton* MakeBarButton(QWidget* parent, const QString& name, const QString& caption, const QRect& rect,
    const QString& iconName, QStyle::StandardPixmap fallback);
QGroupBox* MakeGroupBox(QWidget* parent, const QString& name, const QString& caption, const QRect& rect);
QLabel* MakeImage(
    QWidget* parent, const QString& name, const QRect& rect, const QString& iconName, QStyle::StandardPixmap fallback);
QIcon GlyphIcon(const QWidget* widget, const QString& iconName, QStyle::StandardPixmap fallback);

// Puts a window's client area in the middle of its screen, the same place at every showing
// (Qt's own placement of a dialog counts the frame only once it has seen one).
void CentreOnScreen(QWidget* window);

// Sets a radio button's tick; clearing works in an exclusive group too.
void SetRadioChecked(QRadioButton* button, bool checked);

// Runs a handler when the focus leaves the control: not for a window change or a popup, and not
// again while one run is still going on (its error box takes the focus away).
void BindExit(QWidget* control, TDialogs& dialogs, std::function<void()> handler);

// Puts the form's tab order in the order in which its controls were created: a walk of the
// containers (pages, groups), taking each control that takes the focus by Tab.
void ApplyCreationTabOrder(QWidget* form);
// The form's named controls in the order of its focus chain; the position is the tab position.
std::vector<QWidget*> TabChain(QWidget* form);
// True for names of our own controls (Qt's internal children are named "qt_...").
bool IsControlName(const QString& name);
// Pages, groups, panels and plain widgets: the widgets whose children are the form's controls.
bool IsContainer(const QWidget* widget);
// A container's child widgets in the order a person meets them (a notebook's pages by number).
std::vector<QWidget*> ContainerChildren(QWidget* container);
// A named control of the form, not a part inside another control.
bool IsFormControl(const QWidget* form, const QWidget* widget);

class QDragMoveEvent;
class QDropEvent;

// The entry field that takes a file dragged in from outside the program.
class TDropEdit : public QLineEdit {
public:
    TDropEdit(QWidget* parent, const QString& name, const QRect& rect);
    // Whether a drag may start from the field.
    std::function<bool()> OnCanDrag;
    // Each time something is dragged over the field; accepts or ignores the event (ignored first).
    std::function<void(QDragMoveEvent*)> OnDragOver;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool accepted_ = false; // the last drag over the field was accepted
};

// Format that marks a drag started inside the program (set by the test interface's internal drops).
inline constexpr const char* kInternalDragFormat = "application/x-vkdsetup-internal";
// True when the drag started inside the program.
bool IsInternalDrag(const QDropEvent* event);
