#include "utext.h"

#include "Utf8.h"

namespace {

// Characters that stand for one byte each.
constexpr char32_t kByteBase = 0xF700;
constexpr char32_t kFirstByteChar = kByteBase + 0x80;
constexpr char32_t kLastByteChar = kByteBase + 0xFF;

bool IsByteChar(char32_t c)
{
    return c >= kFirstByteChar && c <= kLastByteChar;
}

} // namespace

QString TextOfBytes(const std::string& bytes)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[pos]);
        char32_t c = b;
        std::size_t length = b < 0x80 ? 1 : Utf8SequenceAt(bytes, pos, c);
        if (length == 0 || IsByteChar(c)) {
            c = kByteBase + b;
            length = 1;
        }
        const char32_t one[] = { c };
        out += QString::fromUcs4(one, 1);
        pos += length;
    }
    return out;
}

std::string BytesOfText(const QString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c))
            c = 0xFFFD;
        if (IsByteChar(c))
            out += static_cast<char>(c - kByteBase);
        else
            AppendUtf8(out, c);
    }
    return out;
}
