// Texts between the records (bytes, as the files hold them) and the controls (Qt's strings).
#pragma once

#include <QString>

#include <string>

// The bytes as text: valid UTF-8 as its characters; each other byte, and each byte of a
// character from U+F780 to U+F7FF, as the character U+F700 plus the byte (U+F780 to U+F7FF,
// private use), so that BytesOfText gives the same bytes back.
QString TextOfBytes(const std::string& bytes);
// The text as bytes: U+F780 to U+F7FF as the byte they stand for, every other character in
// UTF-8 (a lone surrogate as U+FFFD).
std::string BytesOfText(const QString& text);
