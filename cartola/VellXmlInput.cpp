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

// The value of the character reference whose digits start at i (after "&#"
// and any "x"), or -1 when there is none; *end is set past its ';'.
template <typename Char>
qint64 charRefValue(const Char *p, qsizetype n, qsizetype i, bool hex, qsizetype *end)
{
    qint64 value = 0;
    const qsizetype start = i;
    for (; i < n && p[i] != ';'; ++i) {
        const int c = int(p[i]);
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return -1;
        value = value * (hex ? 16 : 10) + digit;
        if (value > 0x10FFFF)
            value = 0x110000; // keeps it out of range without overflowing
    }
    if (i >= n || i == start)
        return -1;
    *end = i + 1;
    return value;
}

bool isXmlCharValue(qint64 v)
{
    if (v < 0x20)
        return v == 0x09 || v == 0x0A || v == 0x0D;
    if (v >= 0xD800 && v <= 0xDFFF)
        return false;
    return v != 0xFFFE && v != 0xFFFF && v <= 0x10FFFF;
}

// Whether some "&#...;" names a character that XML forbids (wherever it
// stands; a false alarm only costs the slower path).
bool hasBadCharRef(const QByteArray &data)
{
    const char *p = data.constData();
    const qsizetype n = data.size();
    for (qsizetype at = data.indexOf("&#"); at >= 0; at = data.indexOf("&#", at + 2)) {
        qsizetype i = at + 2;
        const bool hex = i < n && p[i] == 'x';
        qsizetype end = 0;
        const qint64 v = charRefValue(p, n, hex ? i + 1 : i, hex, &end);
        if (v >= 0 && !isXmlCharValue(v))
            return true;
    }
    return false;
}

// Drops character references to characters that XML forbids, outside
// comments, CDATA sections and processing instructions, where they are
// plain text.
QString withoutBadCharRefs(const QString &text)
{
    if (!text.contains(QLatin1String("&#")))
        return text;
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    auto copyThrough = [&](QLatin1String close, qsizetype from) {
        const qsizetype at = text.indexOf(close, from);
        const qsizetype end = at < 0 ? n : at + close.size();
        out.append(p + i, end - i);
        i = end;
    };
    while (i < n) {
        const QStringView rest = QStringView(text).mid(i);
        if (p[i] == QLatin1Char('<')) {
            if (rest.startsWith(QLatin1String("<!--"))) {
                copyThrough(QLatin1String("-->"), i + 4);
                continue;
            }
            if (rest.startsWith(QLatin1String("<![CDATA["))) {
                copyThrough(QLatin1String("]]>"), i + 9);
                continue;
            }
            if (rest.startsWith(QLatin1String("<?"))) {
                copyThrough(QLatin1String("?>"), i + 2);
                continue;
            }
        } else if (p[i] == QLatin1Char('&') && i + 1 < n && p[i + 1] == QLatin1Char('#')) {
            const bool hex = i + 2 < n && p[i + 2] == QLatin1Char('x');
            qsizetype end = 0;
            const qint64 v = charRefValue(reinterpret_cast<const char16_t *>(p), n,
                                          hex ? i + 3 : i + 2, hex, &end);
            if (v >= 0 && !isXmlCharValue(v)) {
                i = end;
                continue;
            }
        }
        out.append(p[i]);
        ++i;
    }
    return out;
}

struct Declaration
{
    bool present = false;
    QByteArray version;
    QByteArray encoding;
};

QByteArray pseudoAttribute(const QByteArray &decl, const char *name)
{
    qsizetype at = decl.indexOf(name);
    if (at < 0)
        return QByteArray();
    at += qstrlen(name);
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

// The XML declaration at the very start of 8-bit data.
Declaration declarationOf(const QByteArray &data)
{
    Declaration d;
    if (!data.startsWith("<?xml"))
        return d;
    const qsizetype end = data.indexOf("?>");
    if (end < 0)
        return d;
    const QByteArray decl = data.left(end);
    d.present = true;
    d.version = pseudoAttribute(decl, "version");
    d.encoding = pseudoAttribute(decl, "encoding");
    return d;
}

// Text handed to the reader as a string is already decoded; its declaration
// (encoding, and a version the reader may not support) has nothing left to
// say.
QString withoutDeclaration(QString text)
{
    if (text.startsWith(QLatin1String("<?xml"))) {
        const qsizetype end = text.indexOf(QLatin1String("?>"));
        if (end >= 0)
            text.remove(0, end + 2);
    }
    return text;
}

bool isUtf8Name(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    return lower == "utf-8" || lower == "utf8";
}

} // namespace

QString VellXmlInput::cleanText(QString text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return withoutDeclaration(withoutBadCharRefs(VellXml::xmlChars(text)));
}

VellXmlInput::VellXmlInput(const QByteArray &data)
{
    const std::optional<QStringConverter::Encoding> detected =
        QStringConverter::encodingForData(data, u'<');
    if (detected && *detected != QStringConverter::Utf8) {
        // UTF-16 or UTF-32, by byte order mark or by the shape of "<".
        QStringDecoder decoder(*detected);
        m_text = cleanText(decoder.decode(data));
        m_isText = true;
        return;
    }

    // A UTF-8 byte order mark outweighs a declared encoding.
    const Declaration decl = declarationOf(detected ? data.mid(3) : data);
    if (!detected && !decl.encoding.isEmpty() && !isUtf8Name(decl.encoding)) {
        QStringDecoder decoder(decl.encoding.constData());
        // A UTF-16 name over 8-bit bytes, or an unknown name: UTF-8.
        const QByteArray name = decl.encoding.toLower();
        const bool wide = name.startsWith("utf-16") || name.startsWith("utf-32");
        m_text = cleanText(decoder.isValid() && !wide ? QString(decoder.decode(data))
                                                      : QString::fromUtf8(data));
        m_isText = true;
        return;
    }

    if (isCleanUtf8(data) && (!decl.present || decl.version == "1.0")
        && (decl.encoding.isEmpty() || isUtf8Name(decl.encoding))
        && !(data.contains("&#") && hasBadCharRef(data))) {
        m_bytes = data;
        return;
    }
    m_text = cleanText(QString::fromUtf8(data));
    m_isText = true;
}
