#include "ufieldlimit.h"

#include "uconfig.h"
#include "utext.h"

#include <QLineEdit>

namespace {

bool IsLineBreak(QChar ch)
{
    // Without the range test the cast would cut U+010A down to 0x0A, and that letter would be
    // dropped as a line feed.
    return ch.unicode() < 0x80 && ::IsLineBreak(static_cast<char>(ch.unicode()));
}

} // namespace

TFieldValidator::TFieldValidator(std::size_t maxBytes, QObject* parent)
    : QValidator(parent)
    , maxBytes_(maxBytes)
{
}

QValidator::State TFieldValidator::validate(QString& input, int& pos) const
{
    QString kept;
    kept.reserve(input.size());
    int keptPos = pos;
    for (int i = 0; i < input.size(); ++i) {
        if (!IsLineBreak(input[i]))
            kept += input[i];
        else if (i < pos)
            --keptPos;
    }
    input = kept;
    pos = keptPos;
    return BytesOfText(input).size() > maxBytes_ ? Invalid : Acceptable;
}

void LimitField(QLineEdit* field, const std::string& key)
{
    LimitFieldBytes(field, FieldMaxLength(key));
}

void LimitFieldBytes(QLineEdit* field, std::size_t maxBytes)
{
    field->setValidator(new TFieldValidator(maxBytes, field));
}

bool FitsField(const QLineEdit* field, const QString& text)
{
    const QValidator* validator = field->validator();
    if (!validator)
        return true;
    QString copy = text;
    int pos = static_cast<int>(copy.size());
    // The comparison is needed because validate accepts a text after dropping its breaks.
    return validator->validate(copy, pos) != QValidator::Invalid && copy == text;
}
