// Keeps an entry field's text fit for one line of the configuration file.
#pragma once

#include <QValidator>

#include <cstddef>
#include <string>

class QLineEdit;

// Takes no CR, LF or Ctrl-Z (they are dropped from typed, pasted and set text) and refuses an
// input whose UTF-8 bytes exceed the limit.
class TFieldValidator : public QValidator {
public:
    TFieldValidator(std::size_t maxBytes, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    std::size_t maxBytes_;
};

// Limits the field so that the line key=value fits the store's 255 characters.
void LimitField(QLineEdit* field, const std::string& key);
// Limits the field to that many bytes of text.
void LimitFieldBytes(QLineEdit* field, std::size_t maxBytes);
// Whether the text fits the field as it is: nothing to drop and not too long.
bool FitsField(const QLineEdit* field, const QString& text);
