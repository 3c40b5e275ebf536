/*
 * Prepares XML of uncertain encoding and cleanliness for a reader that takes either plain UTF-8
 * bytes or decoded text. There are two routes to the same result: VellXmlInput examines a whole
 * byte array at once, while VellXmlCleanDevice reads a seekable source twice, first to choose a
 * mode and then to deliver the content. Input that is already acceptable passes through unchanged;
 * the rest is decoded, stripped of forbidden characters and references, and loses its declaration.
 * The piecewise classes mirror the whole-data helpers above them and keep state between pieces, so
 * a rule changed on one route has to change on the other.
 */
#include "VellXmlInput.h"

#include "VellXmlWriter.h"

#include <QStringConverter>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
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
            // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
            // accepts.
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
            // Lands here for a stray continuation byte (0x80 to 0xBF), for 0xC0 and 0xC1, which
            // could only start overlong forms, and for 0xF5 and above.
            return false;
        }
        // Has to come before the reads of p[i + 1] and beyond. A sequence cut off by the end of
        // the data counts as invalid.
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
        // Once capped the value stays capped, since any further digit takes 0x110000 past the
        // limit again. A reference with hundreds of digits therefore still ends as an out-of-range
        // value, not as a wrapped one that looks valid.
        if (value > 0x10FFFF)
            value = 0x110000; // keeps it out of range without overflowing
    }
    // Without a ';' or without a single digit, as in "&#;", this is not a reference at all.
    // Callers tell that case (-1) from a reference to a forbidden character, and *end is left
    // untouched.
    if (i >= n || i == start)
        return -1;
    *end = i + 1;
    return value;
}

// Applies the XML 1.0 character range to a whole code point. Zero and the capped 0x110000 both
// fail, so "&#0;" and an overlong number are treated alike.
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
    // The search resumes right after "&#", not after the reference, so in "&#&#1;" the malformed
    // first one does not hide the second.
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
    // Text without "&#" has nothing to drop, so the common case avoids the character-by-character
    // copy.
    if (!text.contains(QLatin1String("&#")))
        return text;
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    // Copies everything from i through the closing mark, or to the end of the text when there is
    // none. The search starts at from, past the opener, so that "<!-->" is not taken as a comment
    // that closes itself.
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
            // Only a well-formed reference to a forbidden character is skipped. A malformed one
            // gives -1 and is copied as it stands, leaving it to the reader to judge.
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

// The parts of an XML declaration that affect decoding. present stays false when the opener or its
// "?>" is absent, and a missing attribute leaves its string empty.
struct Declaration
{
    bool present = false;
    QByteArray version;
    QByteArray encoding;
};

// Finds the first occurrence of name, then expects '=' and a quoted value, with blanks permitted
// around the '='. For "encoding = 'latin1'" it returns latin1. Any departure from that shape gives
// an empty array, the same as an absent attribute.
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
    // The value ends at the same kind of quote that opened it, so the other kind may appear
    // inside.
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
    // The match is at offset 0 only, so a caller holding data with a byte order mark must pass
    // what follows the mark.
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
        // An unterminated declaration stays in place, because there is no telling where the
        // content would begin.
        const qsizetype end = text.indexOf(QLatin1String("?>"));
        if (end >= 0)
            text.remove(0, end + 2);
    }
    return text;
}

// Compares without regard to case and accepts the spelling without the hyphen.
bool isUtf8Name(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    return lower == "utf-8" || lower == "utf8";
}

} // namespace

// The order matters. The byte order mark goes first because the declaration is recognised only at
// index 0, and the declaration goes last because dropping references can bring one to the front:
// "&#1;<?xml ...?><a/>" ends up as "<a/>".
QString VellXmlInput::cleanText(QString text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return withoutDeclaration(withoutBadCharRefs(VellXml::xmlChars(text)));
}

// Chooses between keeping the bytes and decoding to text. The tests run from strongest evidence to
// weakest: a byte order mark or the shape of the first "<", then the declared encoding, then
// UTF-8.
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
        // The bytes have already shown themselves not to be UTF-16 or UTF-32, so a declaration
        // naming either cannot be right and is ignored in favour of UTF-8.
        const bool wide = name.startsWith("utf-16") || name.startsWith("utf-32");
        m_text = cleanText(decoder.isValid() && !wide ? QString(decoder.decode(data))
                                                      : QString::fromUtf8(data));
        m_isText = true;
        return;
    }

    // The bytes are kept only when the reader needs no help with them. Version 1.1, or a
    // declaration with no version, sends even valid UTF-8 down the text path, where the
    // declaration is removed. So does a UTF-8 byte order mark combined with a declaration of
    // another encoding, which the branch above lets through.
    if (isCleanUtf8(data) && (!decl.present || decl.version == "1.0")
        && (decl.encoding.isEmpty() || isUtf8Name(decl.encoding))
        && !(data.contains("&#") && hasBadCharRef(data))) {
        m_bytes = data;
        return;
    }
    // fromUtf8 puts replacement characters where the bytes are invalid, so damaged input still
    // yields text.
    m_text = cleanText(QString::fromUtf8(data));
    m_isText = true;
}

namespace {

// Returns -1 for anything that is not a digit in the chosen base, which is how callers detect the
// end of the number.
int digitValue(char16_t c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Applies the same cap as charRefValue(), so both routes give the same value for the same digits.
qint64 addDigit(qint64 value, int digit, bool hex)
{
    value = value * (hex ? 16 : 10) + digit;
    return value > 0x10FFFF ? 0x110000 : value;
}

// isCleanUtf8() and hasBadCharRef() over data arriving in pieces.
class ByteCheck
{
public:
    // Two independent scanners go over the same bytes. Each remembers where it stood, so a piece
    // may end in the middle of a character or of a reference.
    void feed(const char *data, qsizetype n)
    {
        feedUtf8(reinterpret_cast<const uchar *>(data), n);
        feedRefs(data, n);
    }
    // Whether everything fed was clean UTF-8 without forbidden references.
    bool clean() const { return !m_badUtf8 && m_carryLen == 0 && !m_badRef; }

private:
    // Checks whole sequences and returns how many bytes it got through:
    // less than n when the last sequence is cut off.
    static qsizetype checkUtf8(const uchar *p, qsizetype n, bool *bad)
    {
        qsizetype i = 0;
        while (i < n) {
            const uchar c = p[i];
            if (c < 0x80) {
                if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) {
                    *bad = true;
                    return i;
                }
                ++i;
                continue;
            }
            int extra;
            uchar lo = 0x80, hi = 0xBF;
            if (c >= 0xC2 && c <= 0xDF) {
                extra = 1;
            } else if (c >= 0xE0 && c <= 0xEF) {
                extra = 2;
                if (c == 0xE0)
                    lo = 0xA0;
                else if (c == 0xED)
                    hi = 0x9F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                extra = 3;
                if (c == 0xF0)
                    lo = 0x90;
                else if (c == 0xF4)
                    hi = 0x8F;
            } else {
                *bad = true;
                return i;
            }
            // A cut-off sequence is not an error here, unlike in isCleanUtf8(): the returned
            // position tells the caller which bytes to keep. If no more data comes, clean() fails
            // on the bytes still carried.
            if (i + extra >= n)
                return i;
            bool ok = p[i + 1] >= lo && p[i + 1] <= hi;
            for (int k = 2; ok && k <= extra; ++k)
                ok = (p[i + k] & 0xC0) == 0x80;
            if (!ok || (c == 0xEF && p[i + 1] == 0xBF && (p[i + 2] == 0xBE || p[i + 2] == 0xBF))) {
                *bad = true;
                return i;
            }
            i += extra + 1;
        }
        return i;
    }

    void feedUtf8(const uchar *p, qsizetype n)
    {
        // One bad sequence settles the answer for good, so later pieces are not examined.
        if (m_badUtf8 || n == 0)
            return;
        if (m_carryLen > 0) {
            // Finish the sequence cut off by the last piece.
            uchar tmp[8];
            const int have = m_carryLen;
            std::copy(m_carry, m_carry + have, tmp);
            // No sequence is longer than four bytes, so filling tmp up to four always completes
            // the one carried over.
            const int take = int(qMin<qsizetype>(n, 4 - have));
            std::copy(p, p + take, tmp + have);
            const qsizetype used = checkUtf8(tmp, have + take, &m_badUtf8);
            if (m_badUtf8)
                return;
            if (used < have) { // still cut off: all of p is in it
                std::copy(tmp, tmp + have + take, m_carry);
                m_carryLen = have + take;
                return;
            }
            // Skips only the bytes of this piece that were checked in tmp. With E2 82 carried and
            // a piece starting AC C3, tmp holds E2 82 AC C3 and used is 3, so p moves on by 1 and
            // C3 is scanned again with what follows it.
            p += used - have;
            n -= used - have;
            m_carryLen = 0;
        }
        const qsizetype used = checkUtf8(p, n, &m_badUtf8);
        if (!m_badUtf8 && used < n) {
            // What remains is the start of one sequence, three bytes at most, so it fits in
            // m_carry.
            std::copy(p + used, p + n, m_carry);
            m_carryLen = int(n - used);
        }
    }

    // Runs as a state machine because "&#1;" may be spread over several pieces. m_ref, m_hex,
    // m_value and m_digits hold the progress between calls.
    void feedRefs(const char *p, qsizetype n)
    {
        qsizetype i = 0;
        while (i < n && !m_badRef) {
            if (m_ref == RefNone) {
                // Outside a reference only '&' matters, so memchr jumps straight to the next one.
                const void *amp = std::memchr(p + i, '&', size_t(n - i));
                if (!amp)
                    return;
                i = static_cast<const char *>(amp) - p + 1;
                m_ref = RefAmp;
                continue;
            }
            const char c = p[i];
            switch (m_ref) {
            case RefAmp:
                if (c == '#') {
                    m_ref = RefHash;
                    ++i;
                } else {
                    // Leaving i alone is what makes "&&#1;" work: the second '&' is seen again as
                    // a possible start.
                    m_ref = RefNone; // c is looked at again
                }
                break;
            case RefHash:
                m_value = 0;
                m_digits = 0;
                // Only a lower-case 'x' marks a hexadecimal reference in XML. Any other character
                // is left for the digit state to judge.
                m_hex = c == 'x';
                if (m_hex)
                    ++i;
                m_ref = RefDigits;
                break;
            case RefDigits: {
                const int digit = digitValue(uchar(c), m_hex);
                if (digit >= 0) {
                    m_value = addDigit(m_value, digit, m_hex);
                    ++m_digits;
                    ++i;
                    break;
                }
                if (c == ';') {
                    // Needs at least one digit, as charRefValue() does, so "&#;" is not reported
                    // as a forbidden character.
                    m_badRef = m_digits > 0 && !isXmlCharValue(m_value);
                    ++i;
                }
                // A character that is neither a digit nor ';' ends the attempt without being
                // consumed. In "&#1&#2;" the second '&' therefore starts a new reference, which is
                // then found to be forbidden.
                m_ref = RefNone;
                break;
            }
            case RefNone:
                break;
            }
        }
    }

    uchar m_carry[4] = {};
    int m_carryLen = 0;
    bool m_badUtf8 = false;

    // RefAmp means '&' was seen, RefHash means "&#" was seen and an 'x' may follow, and RefDigits
    // means the number is being read. Ending the data in any of these states is no fault, since an
    // unfinished reference is not a reference.
    enum RefState { RefNone, RefAmp, RefHash, RefDigits };
    RefState m_ref = RefNone;
    bool m_hex = false;
    qint64 m_value = 0;
    qint64 m_digits = 0;
    bool m_badRef = false;
};

// QString::fromUtf8 over data arriving in pieces: a sequence cut off at the
// end of a piece waits for the next, and a byte order mark is dropped only
// at the very start, as fromUtf8 of the whole would do.
class LenientUtf8Decoder
{
public:
    void decode(QByteArrayView in, QString *out, bool last)
    {
        // The bytes held back last time go in front, so a split sequence is decoded in one piece.
        QByteArray data = m_carry + in.toByteArray();
        m_carry.clear();
        qsizetype cut = data.size();
        if (!last) {
            const qsizetype n = data.size();
            // Looks for a lead byte among the last three whose sequence runs past the end. Earlier
            // lead bytes cannot be cut off, as four bytes is the longest form. With data ending in
            // E2 82, E2 needs three bytes and has two, so the cut falls before it.
            for (qsizetype j = qMax<qsizetype>(0, n - 3); j < n; ++j) {
                if (sequenceLength(uchar(data[j])) > n - j) {
                    cut = j;
                    break;
                }
            }
            m_carry = data.mid(cut);
        }
        QByteArrayView complete(data.constData(), cut);
        // Returns before m_first is cleared, so a byte order mark arriving one byte at a time is
        // held until whole and still counts as the start.
        if (complete.isEmpty())
            return;
        if (!m_first) {
            // fromUtf8 would drop a mark at the front of each piece it is given. Past the start of
            // the data the mark is content, so it is written out by hand before the rest is
            // decoded.
            while (complete.startsWith("\xEF\xBB\xBF")) {
                out->append(QChar(0xFEFF));
                complete = complete.sliced(3);
            }
        }
        m_first = false;
        out->append(QString::fromUtf8(complete));
    }

private:
    // The length a lead byte announces, without checking that the sequence is valid. ASCII,
    // continuation bytes and 0xF8 upwards count as 1, so they are never held back.
    static int sequenceLength(uchar c)
    {
        if (c >= 0xF0 && c <= 0xF7)
            return 4;
        if (c >= 0xE0)
            return c <= 0xEF ? 3 : 1;
        if (c >= 0xC0)
            return 2;
        return 1;
    }

    QByteArray m_carry;
    bool m_first = true;
};

// Judges a single UTF-16 unit and lets surrogates through. unit() pairs or drops those before it
// asks.
bool isXmlUnit(char16_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    return c != 0xFFFE && c != 0xFFFF;
}

// VellXmlInput::cleanText() over text arriving in pieces. It holds back only
// what a decision still waits on: a half surrogate pair, the start of a
// markup opener after '<', a character reference, the start of the text
// while it may be a declaration.
class TextCleaner
{
public:
    // Keeps only the pointer, so the string must outlive the cleaner. Text is appended to it, and
    // the owner may empty it between calls.
    explicit TextCleaner(QString *out) : m_out(out) {}

    void feed(QStringView text)
    {
        for (const QChar ch : text)
            unit(ch.unicode());
    }

    // Must be called once after the last piece, or text still held back is lost. The pending
    // markup is released first because put() may add it to m_head, which is flushed after that.
    void finish()
    {
        m_highPending = false; // a lone half of a pair is dropped
        switch (m_state) {
        case Lt:
            put(m_pending);
            break;
        case Amp:
            put(u'&');
            break;
        case Ref:
            putRef(false);
            break;
        default:
            break;
        }
        m_state = Normal;
        if (m_decl == DeclStart) {
            m_decl = DeclDone;
            m_out->append(m_head);
            m_head.clear();
        } else if (m_decl == DeclDropping) {
            // An unterminated declaration would have reached the reader
            // whole; it reads nothing from it either way.
            m_decl = DeclDone;
            // m_decl is already DeclDone here; otherwise put() would swallow this text as part of
            // the declaration. The dropped remainder was not stored, so only the opener is given
            // back.
            put(QStringLiteral("<?xml"));
        }
    }

private:
    // Lt, Amp and Ref hold back text whose meaning is undecided. The three In states write their
    // text at once and only watch for the closing mark.
    enum State { Normal, Lt, Amp, Ref, InComment, InCdata, InPi };
    // Tracks the start of the cleaned output, not of the input. DeclStart holds back a prefix of
    // "<?xml", DeclDropping discards through "?>", and DeclDone lets everything through.
    enum DeclState { BomCheck, DeclStart, DeclDropping, DeclDone };

    void unit(char16_t c)
    {
        // Only the very first unit can be a byte order mark; a later U+FEFF is kept as content.
        if (m_bom) {
            m_bom = false;
            if (c == 0xFEFF)
                return;
        }
        if (m_highPending) {
            m_highPending = false;
            // When the second half does not follow, the pending half is dropped and c goes on to
            // be judged by itself, since it may be ordinary text or the first half of another
            // pair.
            if (QChar::isLowSurrogate(c)) {
                step(m_high);
                step(c);
                return;
            }
        }
        if (QChar::isSurrogate(c)) {
            if (QChar::isHighSurrogate(c)) {
                m_high = c;
                m_highPending = true;
            }
            return;
        }
        // Forbidden units disappear before step() sees them, so a control character between '<'
        // and "!--" does not stop the comment from being recognised.
        if (isXmlUnit(c))
            step(c);
    }

    // Drops references to characters XML forbids, outside comments, CDATA
    // sections and processing instructions.
    void step(char16_t c)
    {
        switch (m_state) {
        case Normal:
            if (c == '<') {
                m_pending = QStringLiteral("<");
                m_state = Lt;
            } else if (c == '&') {
                m_state = Amp;
            } else {
                put(c);
            }
            return;
        case Lt: {
            m_pending.append(QChar(c));
            static const QLatin1String comment("<!--"), cdata("<![CDATA["), pi("<?");
            if (m_pending == comment || m_pending == cdata || m_pending == pi) {
                const State next = m_pending == comment ? InComment : m_pending == cdata ? InCdata : InPi;
                put(m_pending);
                m_close = next == InComment ? QLatin1String("-->")
                        : next == InCdata   ? QLatin1String("]]>")
                                            : QLatin1String("?>");
                // An empty window keeps the opener's own characters from counting towards the
                // close: "<!-->" leaves the comment open.
                m_window.clear();
                m_state = next;
                return;
            }
            // Still a possible opener, such as "<!-" or "<![CD", so wait for more.
            if (comment.startsWith(m_pending) || cdata.startsWith(m_pending))
                return;
            // Not an opener: everything before c is plain text.
            m_pending.chop(1);
            put(m_pending);
            m_state = Normal;
            // c is processed anew because it may itself begin something: in "<<!--" the first '<'
            // is text and the second opens a comment.
            step(c);
            return;
        }
        case Amp:
            if (c == '#') {
                m_state = Ref;
                m_refStarted = false;
                m_hex = false;
                m_zeros = 0;
                m_digits.clear();
                m_value = 0;
                return;
            }
            put(u'&');
            m_state = Normal;
            step(c);
            return;
        case Ref: {
            // An 'x' counts only directly after "&#". Any other first character falls through and
            // is handled as a digit or as the end of the reference.
            if (!m_refStarted) {
                m_refStarted = true;
                m_hex = c == 'x';
                if (m_hex)
                    return;
            }
            const int digit = digitValue(c, m_hex);
            if (digit >= 0) {
                m_value = addDigit(m_value, digit, m_hex);
                // Leading zeros are counted rather than stored, so a reference padded with a great
                // many of them takes no extra memory and can still be written back exactly.
                if (digit == 0 && m_digits.isEmpty())
                    ++m_zeros;
                else if (m_digits.size() < MaxHeldDigits)
                    m_digits.append(QChar(c));
                return;
            }
            m_state = Normal;
            // Either count shows that at least one digit was read. "&#00;" has zeros only, gives
            // the value 0 and is dropped.
            if (c == ';' && (m_zeros > 0 || !m_digits.isEmpty())) {
                if (!isXmlCharValue(m_value))
                    return; // the whole reference goes
                putRef(true);
                return;
            }
            // Not a valid reference, so what was held goes out unchanged and c is processed again.
            // "&#12&#1;" gives "&#12", and the second reference is then dropped by itself.
            putRef(false);
            step(c);
            return;
        }
        case InComment:
        case InCdata:
        case InPi:
            put(c);
            m_window.append(QChar(c));
            // The window slides over the last few units, as many as the close has. For "--->" it
            // holds "---" and then "-->", which matches.
            if (m_window.size() > m_close.size())
                m_window.remove(0, 1);
            if (m_window == m_close)
                m_state = Normal;
            return;
        }
    }

    // The reference as it stood. Past MaxHeldDigits significant digits the
    // value is beyond any character, so such a reference is either dropped
    // or an error for the reader at its '&', whatever its digits.
    void putRef(bool withSemicolon)
    {
        QString ref = QStringLiteral("&#");
        if (m_hex)
            ref.append(u'x');
        ref.append(QString(qsizetype(m_zeros), u'0'));
        ref.append(m_digits);
        if (withSemicolon)
            ref.append(u';');
        put(ref);
    }

    void put(char16_t c) { put(QStringView(&c, 1)); }

    // Drops a declaration at the start of the cleaned text.
    void put(QStringView text)
    {
        if (m_decl == DeclDone) {
            m_out->append(text);
            return;
        }
        // Goes unit by unit only while the start is undecided. As soon as m_decl becomes DeclDone,
        // the rest of the text is appended in one go.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (m_decl == DeclDone) {
                m_out->append(text.mid(i));
                return;
            }
            if (m_decl == BomCheck || m_decl == DeclStart) {
                m_decl = DeclStart;
                m_head.append(c);
                static const QLatin1String xml("<?xml");
                if (m_head == xml) {
                    m_head.clear();
                    m_decl = DeclDropping;
                    m_last = 0;
                } else if (!xml.startsWith(m_head)) {
                    // The start can no longer become "<?xml", so the units held in m_head are
                    // released in their original order.
                    m_decl = DeclDone;
                    m_out->append(m_head);
                    m_head.clear();
                }
                continue;
            }
            // Dropping through the first "?>".
            if (m_last == '?' && c == u'>')
                m_decl = DeclDone;
            m_last = c.unicode();
        }
    }

    // The largest character, 0x10FFFF, takes seven decimal or six hexadecimal digits, so a number
    // with more significant digits than this is out of range whatever follows.
    static constexpr qsizetype MaxHeldDigits = 16;

    QString *m_out;
    bool m_bom = true;
    bool m_highPending = false;
    char16_t m_high = 0;
    State m_state = Normal;
    QString m_pending;
    QLatin1String m_close;
    QString m_window;
    bool m_refStarted = false;
    bool m_hex = false;
    qint64 m_zeros = 0;
    QString m_digits;
    qint64 m_value = 0;
    DeclState m_decl = BomCheck;
    QString m_head;
    char16_t m_last = 0;
};

} // namespace

// Everything that lives from one open() to the next. Its absence means the device has not been
// opened successfully.
struct VellXmlCleanDevice::State
{
    // Bytes hands on the source untouched, Codec decodes with the detected or declared encoding,
    // and LenientUtf8 decodes as UTF-8 with replacement characters. The last two go through the
    // cleaner and come out as UTF-8.
    enum Mode { Bytes, Codec, LenientUtf8 };
    Mode mode = Bytes;
    std::optional<QStringDecoder> codec;
    LenientUtf8Decoder lenient;
    QString text;
    // The cleaner keeps the address of text, so a State must stay where it was built and not be
    // copied or moved.
    TextCleaner cleaner{&text};
    QByteArray out;
    // Bytes of out before this position have been handed over. When it reaches the size of out,
    // another piece must be produced.
    qsizetype outPos = 0;
    // sourceDone is set when the source has given its last piece and the cleaner is flushed; done
    // only once a read has returned nothing. Between the two, finished output may still be
    // waiting.
    bool sourceDone = false;
    bool done = false;
};

// A chunk size below 1 is raised to 1, because an empty read is taken as the end of the source.
VellXmlCleanDevice::VellXmlCleanDevice(QIODevice *source, qsizetype chunkSize)
    : m_source(source), m_chunkSize(qMax<qsizetype>(1, chunkSize))
{
}

// Defined here, where State is a complete type and its owning pointer can delete it.
VellXmlCleanDevice::~VellXmlCleanDevice() = default;

bool VellXmlCleanDevice::isText() const
{
    return d && d->mode != State::Bytes;
}

bool VellXmlCleanDevice::open(OpenMode mode)
{
    // Refuses any mode but plain reading, and a sequential source, because the content is read
    // twice from its start.
    if ((mode & ReadWrite) != ReadOnly || !m_source || !m_source->isReadable() || m_source->isSequential())
        return false;
    d = std::make_unique<State>();
    // choose() moves through the source, so it is put back to the start before the delivering
    // pass. A failure at any of these steps leaves the device closed.
    if (!m_source->seek(0) || !choose() || !m_source->seek(0)) {
        d.reset();
        return false;
    }
    if (d->mode != State::Bytes) {
        // Settle the start of the text: a declaration left there once the
        // first is dropped would be read with the encoding locked to UTF-8,
        // which a device cannot ask for.
        while (d->text.size() < 6 && !d->sourceDone)
            produce();
        // Six units are enough to decide: U+FEFF and the five of "<?xml".
        const QStringView start(d->text);
        if (start.startsWith(QLatin1String("<?xml")) || start.startsWith(u"\uFEFF<?xml")) {
            d.reset();
            return false;
        }
        // The pieces produced to settle the start are already taken from the source, so they are
        // queued as the first output.
        d->out = d->text.toUtf8();
        d->text.clear();
    }
    // Unbuffered keeps QIODevice from holding read-ahead of its own, which atEnd() and
    // bytesAvailable() below would not count.
    return QIODevice::open(mode | Unbuffered);
}

// The first pass: the same choice VellXmlInput makes over the whole data.
bool VellXmlCleanDevice::choose()
{
    ByteCheck check;
    QByteArray head;
    bool eof = false;
    // Each piece passes through the checker exactly once and in order, whether or not it is also
    // collected in head, so the verdict covers the whole source.
    auto readMore = [&](QByteArray *into) {
        QByteArray piece = m_source->read(m_chunkSize);
        if (piece.isEmpty()) {
            eof = true;
            return;
        }
        check.feed(piece.constData(), piece.size());
        if (into)
            into->append(piece);
    };
    // Eight bytes cover a UTF-8 byte order mark (3) followed by "<?xml" (5). A shorter source
    // simply ends the loop.
    while (head.size() < 8 && !eof)
        readMore(&head);

    const std::optional<QStringConverter::Encoding> detected =
        QStringConverter::encodingForData(QByteArrayView(head).first(qMin<qsizetype>(4, head.size())), u'<');
    if (detected && *detected != QStringConverter::Utf8) {
        d->mode = State::Codec;
        d->codec.emplace(*detected);
        return true;
    }

    const qsizetype offset = detected ? 3 : 0;
    if (head.mid(offset).startsWith("<?xml")) {
        // Reads on until the declaration is complete, since its encoding may lie beyond the first
        // piece. The size limit keeps a source without any "?>" from being gathered whole in
        // memory; open() then fails.
        while (head.indexOf("?>", offset) < 0 && !eof) {
            if (head.size() > MaxDeclarationSize)
                return false;
            readMore(&head);
        }
    }
    const Declaration decl = declarationOf(head.mid(offset));
    head.clear();

    if (!detected && !decl.encoding.isEmpty() && !isUtf8Name(decl.encoding)) {
        QStringDecoder decoder(decl.encoding.constData());
        const QByteArray name = decl.encoding.toLower();
        const bool wide = name.startsWith("utf-16") || name.startsWith("utf-32");
        if (decoder.isValid() && !wide) {
            d->mode = State::Codec;
            d->codec.emplace(std::move(decoder));
        } else {
            d->mode = State::LenientUtf8;
        }
        return true;
    }

    // The declaration alone rules out passing the bytes on, so the rest of the source need not be
    // scanned.
    if ((decl.present && decl.version != "1.0") || (!decl.encoding.isEmpty() && !isUtf8Name(decl.encoding))) {
        d->mode = State::LenientUtf8;
        return true;
    }
    // Only the checker needs the remaining pieces, so they are not kept and memory use stays at
    // one chunk.
    while (!eof)
        readMore(nullptr);
    d->mode = check.clean() ? State::Bytes : State::LenientUtf8;
    return true;
}

// Decodes and cleans the next piece of the source into d->text.
bool VellXmlCleanDevice::produce()
{
    if (d->sourceDone)
        return false;
    const QByteArray piece = m_source->read(m_chunkSize);
    // An empty piece marks the end. It is still decoded, with last set, so that bytes the lenient
    // decoder held back come out before the cleaner is finished.
    const bool last = piece.isEmpty();
    QString decoded;
    if (d->mode == State::Codec)
        decoded = d->codec->decode(piece);
    else
        d->lenient.decode(piece, &decoded, last);
    d->cleaner.feed(decoded);
    if (last) {
        d->cleaner.finish();
        d->sourceDone = true;
    }
    // True means a piece was processed, not that text was added: it may have been dropped or held
    // back entirely.
    return true;
}

qint64 VellXmlCleanDevice::readData(char *data, qint64 maxSize)
{
    if (!d)
        return -1;
    if (d->mode == State::Bytes) {
        const qint64 n = m_source->read(data, maxSize);
        if (n <= 0)
            d->done = true;
        // A source error is reported as no data, the same as the end.
        return qMax<qint64>(n, 0);
    }
    // Loops because a piece may clean down to nothing, and returning 0 at that point would look
    // like the end.
    while (d->outPos == d->out.size()) {
        if (d->sourceDone) {
            d->done = true;
            return 0;
        }
        d->out.clear();
        d->outPos = 0;
        produce();
        d->out = d->text.toUtf8();
        d->text.clear();
    }
    // Hands over at most what is ready, which may be less than asked for. The remainder waits at
    // outPos for the next call.
    const qint64 n = qMin<qint64>(maxSize, d->out.size() - d->outPos);
    std::copy(d->out.constData() + d->outPos, d->out.constData() + d->outPos + n, data);
    d->outPos += n;
    return n;
}

// Writing is refused, in keeping with open().
qint64 VellXmlCleanDevice::writeData(const char *, qint64)
{
    return -1;
}

// Turns true only after a read has come back empty, not when the source runs out, since converted
// output may still be queued then. A device that is not open counts as at its end.
bool VellXmlCleanDevice::atEnd() const
{
    return !d || d->done;
}

qint64 VellXmlCleanDevice::bytesAvailable() const
{
    if (!d)
        return 0;
    if (d->mode == State::Bytes)
        return m_source->bytesAvailable();
    // Counts only output already converted, so 0 here does not mean the end; the next read may
    // produce more.
    return d->out.size() - d->outPos;
}
