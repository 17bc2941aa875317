/*
 * Turns live forms into text for the test interface, one compact JSON object per line. A recursive
 * walk gathers the named controls, each is looked up in the form's tab chain and flattened to one
 * set of keys whatever its kind, and the form's own record closes its group. Writing to disk is a
 * thin loop over those lines.
 */
#include "udump.h"

#include "ucontrols.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTabWidget>

namespace {

// A container without a control name is left out itself but still searched, so named controls
// inside it are found.
void Collect(QWidget* container, std::vector<QWidget*>& out)
{
    for (QWidget* widget : ContainerChildren(container)) {
        if (IsControlName(widget->objectName()))
            out.push_back(widget);
        if (IsContainer(widget))
            Collect(widget, out);
    }
}

QJsonArray Texts(const QStringList& texts)
{
    QJsonArray array;
    for (const QString& text : texts)
        array.append(text);
    return array;
}

// A kind that has no check state, index or items keeps the defaults false, -1 and an empty list,
// so a reader finds the same keys on each line.
QJsonObject DumpControl(QWidget* form, QWidget* w, int tab)
{
    QString text;
    bool checked = false;
    int index = -1;
    QStringList items;
    // The first match wins, so a radio group that is also a group box must be tested here, or its
    // item index and item texts would be lost.
    if (auto* group = dynamic_cast<TRadioGroup*>(w)) {
        text = group->title();
        index = group->ItemIndex();
        for (int i = 0; i < group->Count(); ++i)
            items << group->Item(i)->text();
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        text = box->title();
        checked = box->isChecked();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        text = button->text();
        checked = button->isChecked();
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        text = label->text();
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        text = edit->text();
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
        text = memo->toPlainText();
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        text = combo->currentText();
        index = combo->currentIndex();
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        index = list->currentRow();
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        // A notebook without pages has index -1, for which tabText gives an empty text.
        index = tabs->currentIndex();
        text = tabs->tabText(index);
        for (int i = 0; i < tabs->count(); ++i)
            items << tabs->tabText(i);
    }
    // These coordinates count from the direct parent: a control in a group box is placed relative
    // to that box, not to the form.
    const QRect r = w->geometry();
    // Visibility is taken relative to the form, so controls of a hidden form can still read true,
    // while those on a notebook page that is not in front read false.
    return QJsonObject {
        { "form", form->objectName() },
        { "name", w->objectName() },
        { "class", w->metaObject()->className() },
        { "x", r.x() },
        { "y", r.y() },
        { "w", r.width() },
        { "h", r.height() },
        { "text", text },
        { "enabled", w->isEnabled() },
        { "visible", w->isVisibleTo(form) },
        { "checked", checked },
        { "index", index },
        { "items", Texts(items) },
        { "tab", tab },
        { "focus", w->hasFocus() },
    };
}

// Compact output has no line breaks and JSON escapes those inside strings, so a memo of several
// lines still takes one line.
QString Line(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

std::vector<QWidget*> NamedControls(QWidget* form)
{
    std::vector<QWidget*> out;
    Collect(form, out);
    return out;
}

QStringList DumpForm(QWidget* form)
{
    const std::vector<QWidget*> chain = TabChain(form);
    QStringList lines;
    for (QWidget* w : NamedControls(form)) {
        // Stays -1 for a control that is not in the tab chain.
        int tab = -1;
        for (std::size_t i = 0; i < chain.size(); ++i)
            if (chain[i] == w)
                tab = static_cast<int>(i);
        lines << Line(DumpControl(form, w, tab));
    }
    // pos() includes the window frame, width() and height() below do not.
    const QPoint frame = form->pos();
    lines << Line(QJsonObject {
        { "form", form->objectName() },
        { "title", form->windowTitle() },
        { "x", frame.x() },
        { "y", frame.y() },
        { "w", form->width() },
        { "h", form->height() },
        { "visible", form->isVisible() },
    });
    return lines;
}

bool WriteDump(const std::vector<QWidget*>& forms, const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (QWidget* form : forms)
        for (const QString& line : DumpForm(form))
            file.write((line + '\n').toUtf8());
    return file.error() == QFile::NoError;
}
