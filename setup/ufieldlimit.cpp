#include "ufieldlimit.h"

#include <QLineEdit>

namespace {

bool IsLineBreak(QChar c)
{
    return c == '\r' || c == '\n' || c == QChar(0x1a);
}

std::size_t Utf8Size(const QString& text)
{
    return static_cast<std::size_t>(text.toUtf8().size());
}

// Removes the character (one or two UTF-16 units) that ends before index end; its size.
int RemoveCharBefore(QString& text, int end)
{
    const int units = end >= 2 && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate() ? 2 : 1;
    text.remove(end - units, units);
    return units;
}

} // namespace

TFieldLimit::TFieldLimit(std::size_t maxBytes, QObject* parent)
    : QValidator(parent)
    , maxBytes_(maxBytes)
{
}

QValidator::State TFieldLimit::validate(QString& input, int& pos) const
{
    Limit(input, pos, maxBytes_);
    return Acceptable;
}

void TFieldLimit::Limit(QString& text, int& pos, std::size_t maxBytes)
{
    for (int i = text.size() - 1; i >= 0; --i) {
        if (IsLineBreak(text[i])) {
            text.remove(i, 1);
            if (i < pos)
                --pos;
        }
    }
    while (Utf8Size(text) > maxBytes && pos > 0)
        pos -= RemoveCharBefore(text, pos);
    while (Utf8Size(text) > maxBytes && !text.isEmpty())
        RemoveCharBefore(text, text.size());
    pos = std::min<int>(pos, text.size());
}

void LimitField(QLineEdit* field, std::size_t maxBytes)
{
    field->setValidator(new TFieldLimit(maxBytes, field));
}

bool FitsField(const QLineEdit* field, const QString& text)
{
    const auto* limit = dynamic_cast<const TFieldLimit*>(field->validator());
    if (!limit)
        return true;
    QString copy = text;
    int pos = copy.size();
    limit->validate(copy, pos);
    return copy == text;
}
