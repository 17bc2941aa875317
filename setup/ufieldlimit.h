// Entry fields whose text must fit one line of the configuration file: no CR, LF or Ctrl-Z, and
// at most a number of bytes in UTF-8 (Qt's maxLength counts characters).
#pragma once

#include <QValidator>

#include <cstddef>

class QLineEdit;

class TFieldLimit : public QValidator {
public:
    TFieldLimit(std::size_t maxBytes, QObject* parent);
    State validate(QString& input, int& pos) const override;
    // Drops CR, LF and Ctrl-Z, then, while the text is too long, the characters before pos (the
    // ones just typed or pasted), then those at the end; pos follows the text.
    static void Limit(QString& text, int& pos, std::size_t maxBytes);

private:
    std::size_t maxBytes_;
};

// Limits the field's typed, pasted and program-set text.
void LimitField(QLineEdit* field, std::size_t maxBytes);
// Whether the text fits the field as it is (the limit would not change it).
bool FitsField(const QLineEdit* field, const QString& text);
