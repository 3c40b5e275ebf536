#include "VellXmlInput.h"

#include "VellXmlWriter.h"

#include <QStringConverter>
#include <QStringDecoder>

#include <optional>

namespace {

// True when data is valid UTF-8 holding only characters XML 1.0 allows.
bool isCleanUtf8(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype n = data.size();
    qsizetype i = 0;
    while (i < n) {
        const uchar c = p[i];
        if (c < 0x80) {
            if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D)
                return false;
            ++i;
            continue;
        }
        int extra;
        uchar lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0; // no overlong forms
            else if (c == 0xED)
                hi = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F; // nothing above U+10FFFF
        } else {
            return false;
        }
        if (i + extra >= n)
            return false;
        if (p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (int k = 2; k <= extra; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        // U+FFFE and U+FFFF are not XML characters.
        if (c == 0xEF && p[i + 1] == 0xBF && (p[i + 2] == 0xBE || p[i + 2] == 0xBF))
            return false;
        i += extra + 1;
    }
    return true;
}

// The encoding named by an XML declaration at the very start, or empty.
QByteArray declaredEncoding(const QByteArray &data)
{
    if (!data.startsWith("<?xml"))
        return QByteArray();
    const qsizetype end = data.indexOf("?>");
    if (end < 0)
        return QByteArray();
    const QByteArray decl = data.left(end);
    qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return QByteArray();
    at += 8;
    auto skipBlanks = [&decl](qsizetype i) {
        while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t' || decl[i] == '\r' || decl[i] == '\n'))
            ++i;
        return i;
    };
    at = skipBlanks(at);
    if (at >= decl.size() || decl[at] != '=')
        return QByteArray();
    at = skipBlanks(at + 1);
    if (at >= decl.size() || (decl[at] != '"' && decl[at] != '\''))
        return QByteArray();
    const char quote = decl[at];
    const qsizetype close = decl.indexOf(quote, at + 1);
    if (close < 0)
        return QByteArray();
    return decl.mid(at + 1, close - at - 1).trimmed();
}

bool isUtf8Name(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    return lower == "utf-8" || lower == "utf8";
}

QString withoutBom(QString text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

QString VellXmlInput::cleanText(QString text)
{
    return VellXml::xmlChars(text);
}

VellXmlInput::VellXmlInput(const QByteArray &data)
{
    const std::optional<QStringConverter::Encoding> detected =
        QStringConverter::encodingForData(data, u'<');
    if (detected && *detected != QStringConverter::Utf8) {
        // UTF-16 or UTF-32, by byte order mark or by the shape of "<".
        QStringDecoder decoder(*detected);
        m_text = cleanText(withoutBom(decoder.decode(data)));
        m_isText = true;
        return;
    }

    if (!detected) {
        const QByteArray declared = declaredEncoding(data);
        if (!declared.isEmpty() && !isUtf8Name(declared)) {
            QStringDecoder decoder(declared.constData());
            // A UTF-16 name over 8-bit bytes, or an unknown name: UTF-8.
            const bool wide = declared.toLower().startsWith("utf-16")
                || declared.toLower().startsWith("utf-32");
            m_text = cleanText(withoutBom(decoder.isValid() && !wide
                                              ? QString(decoder.decode(data))
                                              : QString::fromUtf8(data)));
            m_isText = true;
            return;
        }
    }

    if (isCleanUtf8(data)) {
        m_bytes = data;
        return;
    }
    m_text = cleanText(withoutBom(QString::fromUtf8(data)));
    m_isText = true;
}
