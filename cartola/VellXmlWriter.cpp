/*
 * Turns a nested series of start, end and text calls into either indented text or DOM nodes, and
 * puts text through the same filter on both paths. Each sink keeps a stack of open elements, so
 * every start needs its matching end. The text sink holds a start tag back until the next call
 * shows whether the element has content, so its output is complete only after the last end call.
 */
#include "VellXmlWriter.h"

#include <QDomText>

namespace {

// Judges one UTF-16 unit alone. A surrogate passes here, so callers must check pairing first.
bool isXmlChar(char16_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    return c != 0xFFFE && c != 0xFFFF;
}

} // namespace

namespace VellXml {

QString real(double value)
{
    // Six significant digits, so larger precision is lost: 1234567.0 becomes "1.23457e+06".
    return QString::number(value, 'g', 6);
}

QString hex(quint32 value)
{
    return QString::number(value, 16);
}

QString decimal(qint64 value)
{
    return QString::number(value);
}

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString xmlChars(const QString &text)
{
    const qsizetype n = text.size();
    const QChar *p = text.constData();
    qsizetype i = 0;
    // Looks for the first unit to drop; text without one, empty text included, is returned with no
    // rebuilding.
    for (; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (QChar::isSurrogate(c)) {
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
                ++i;
                continue;
            }
            break;
        }
        if (!isXmlChar(c))
            break;
    }
    if (i == n)
        return text;

    QString clean;
    clean.reserve(n);
    // Keeps the accepted prefix and resumes at the offending unit: for 'a', U+0001, 'b' the scan
    // stops at 1 and the result is "ab".
    clean.append(p, i);
    for (; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (QChar::isSurrogate(c)) {
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
                clean.append(p[i]);
                clean.append(p[i + 1]);
                ++i;
            }
            continue;
        }
        if (isXmlChar(c))
            clean.append(p[i]);
    }
    return clean;
}

} // namespace VellXml

VellTextSink::VellTextSink(QString *out) : m_out(out) {}

void VellTextSink::indent(int depth)
{
    static const QString blanks(64, QLatin1Char(' '));
    while (depth > 0) {
        const int n = qMin(depth, int(blanks.size()));
        m_out->append(QStringView(blanks).left(n));
        depth -= n;
    }
}

void VellTextSink::flushPending()
{
    if (!m_pending)
        return;
    // The pending element is already on the stack, hence the minus one: a root gets no blanks.
    indent(int(m_open.size()) - 1);
    m_out->append(QLatin1Char('<'));
    m_out->append(m_open.last());
    m_out->append(QLatin1String(">\n"));
    m_pending = false;
}

void VellTextSink::startElement(QLatin1String name)
{
    // Must come before the append, since flushPending() writes the last name on the stack.
    flushPending();
    m_open.append(name);
    m_pending = true;
}

void VellTextSink::endElement()
{
    if (m_open.isEmpty())
        return;
    indent(int(m_open.size()) - 1);
    m_out->append(QLatin1Char('<'));
    // Still pending means nothing was written inside, so the held tag becomes an empty-element
    // tag. Clearing the flag keeps the parent's tag from being written twice.
    if (m_pending) {
        m_out->append(m_open.last());
        m_out->append(QLatin1String("/>\n"));
        m_pending = false;
    } else {
        m_out->append(QLatin1Char('/'));
        m_out->append(m_open.last());
        m_out->append(QLatin1String(">\n"));
    }
    m_open.removeLast();
}

void VellTextSink::textElement(QLatin1String name, const QString &text)
{
    flushPending();
    // A text element is never pushed, so the full stack size is its depth.
    indent(int(m_open.size()));
    m_out->append(QLatin1Char('<'));
    m_out->append(name);
    m_out->append(QLatin1Char('>'));
    appendEscaped(text);
    m_out->append(QLatin1String("</"));
    m_out->append(name);
    m_out->append(QLatin1String(">\n"));
}

void VellTextSink::appendEscaped(const QString &text)
{
    // Cleaning comes first because dropping a character can bring "]]>" together, and the test
    // below looks at neighbours.
    const QString clean = VellXml::xmlChars(text);
    const QChar *p = clean.constData();
    const qsizetype n = clean.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        const char *entity = nullptr;
        if (c == '&')
            entity = "&amp;";
        else if (c == '<')
            entity = "&lt;";
        else if (c == '>' && i >= 2 && p[i - 1] == QLatin1Char(']') && p[i - 2] == QLatin1Char(']'))
            entity = "&gt;";
        else if (c == '\r')
            entity = "&#xd;";
        if (!entity)
            continue;
        // Copies the untouched run before the entity: "a&b" appends "a", then the entity, and "b"
        // after the loop.
        m_out->append(p + start, i - start);
        m_out->append(QLatin1String(entity));
        start = i + 1;
    }
    m_out->append(p + start, n - start);
}

VellDomSink::VellDomSink(QDomDocument &doc, QDomElement &parent) : m_doc(doc)
{
    // QDomElement is a shared handle, so appending to this entry changes the caller's tree.
    m_stack.append(parent);
}

void VellDomSink::startElement(QLatin1String name)
{
    QDomElement e = m_doc.createElement(QString(name));
    m_stack.last().appendChild(e);
    m_stack.append(e);
}

void VellDomSink::endElement()
{
    // The bottom entry is the caller's parent; it stays, so last() is valid even after surplus end
    // calls.
    if (m_stack.size() > 1)
        m_stack.removeLast();
}

void VellDomSink::textElement(QLatin1String name, const QString &text)
{
    QDomElement e = m_doc.createElement(QString(name));
    e.appendChild(m_doc.createTextNode(VellXml::xmlChars(text)));
    m_stack.last().appendChild(e);
}
