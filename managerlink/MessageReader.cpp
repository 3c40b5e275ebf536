#include "MessageConstructor.h"
#include "MessageReader_p.h"

#include <QCoreApplication>
#include <QDomNodeList>
#include <QXmlStreamReader>

#include <climits>

namespace {

// Messages nest a few levels and carry no attributes and no internal DTD
// subset. Beyond these limits the reader's and the DOM's costs grow faster
// than the input (nesting, attribute checks, attribute defaults, entity
// expansion), so such documents are refused before they are built.
constexpr int MaxNesting = 64;
constexpr int MaxAttributes = 64;
// Each node of the document costs a few hundred bytes and its share of the
// time to build it, while a frame may hold 16 MiB of tiny elements (four
// million of them). The largest list a manager sends, 10,000 records, is
// about 130,000 nodes; documents beyond this budget are refused unread.
constexpr qsizetype MaxNodes = 400000;

template <typename View>
bool hasNonBlank(View text, qsizetype from, qsizetype to)
{
    for (; from < to; ++from)
        if (!QChar(text.at(from)).isSpace())
            return true;
    return false;
}

// Looks at the markup for what the reader must never be given: an internal
// DTD subset, more than MaxAttributes attributes, or more than MaxNodes
// nodes (elements, texts, comments and the like). Returns the error text,
// empty when there is none, and where it starts in `at`.
// View is QStringView or, for 8-bit text not yet decoded, QLatin1String.
template <typename View>
QString screenMarkup(View text, qsizetype &at)
{
    const qsizetype size = text.size();
    int attributes = 0;
    qsizetype nodes = 0;
    qsizetype n = 0;
    qsizetype textFrom = 0;  // where the character data before the next markup starts
    const auto tooMany = [] { return QCoreApplication::translate("Message", "Too many nodes"); };
    while ((n = text.indexOf(u'<', n)) >= 0) {
        at = n;
        if (hasNonBlank(text, textFrom, n) && ++nodes > MaxNodes)
            return tooMany();
        const QChar next = n + 1 < size ? QChar(text.at(n + 1)) : QChar();
        const View rest = text.mid(n);
        const auto skipPast = [&](QStringView end) {
            const qsizetype e = text.indexOf(end, n + 2);
            n = e < 0 ? size : e + end.size();
            textFrom = n;
        };
        bool declaration = false;
        if (next == u'!') {
            if (rest.startsWith(u"<!--")) {
                if (++nodes > MaxNodes)
                    return tooMany();
                skipPast(u"-->");
                continue;
            }
            if (rest.startsWith(u"<![CDATA[")) {
                if (++nodes > MaxNodes)
                    return tooMany();
                skipPast(u"]]>");
                continue;
            }
            declaration = true;
            if (!rest.startsWith(u"<!DOCTYPE") && ++nodes > MaxNodes)
                return tooMany();
        } else if (next == u'?') {
            if (++nodes > MaxNodes)
                return tooMany();
            skipPast(u"?>");
            continue;
        } else if (next != u'/' && ++nodes > MaxNodes) {
            return tooMany();
        }
        QChar quote;
        for (++n; n < size; ++n) {
            const QChar c = text.at(n);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                break;
            } else if (declaration && c == u'[') {
                return QCoreApplication::translate("Message", "Internal DTD subsets are not accepted");
            } else if (!declaration && c == u'=' && ++attributes > MaxAttributes) {
                return QCoreApplication::translate("Message", "Too many attributes");
            }
        }
        textFrom = qMin(n + 1, size);
    }
    return QString();
}

// A header number that is no number reads as 0.
unsigned long headerNumber(const QDomElement &e)
{
    bool ok = false;
    const uint v = e.text().toUInt(&ok, 10);
    return ok ? v : 0;
}

} // namespace

bool Message::parseHeader(QDomDocument &doc, unsigned long &sender, unsigned long &target,
                          unsigned long &request, unsigned long &command, QDomElement &body)
{
    unsigned long *outputs[] = {&sender, &target, &request, &command};
    const char *names[] = {"SenderID", "TargetID", "RequestID", "Command"};
    for (int n = 0; n < 4; ++n) {
        const QDomElement e = doc.elementsByTagName(QString::fromLatin1(names[n])).item(0).toElement();
        if (e.isNull())
            return false;
        *outputs[n] = headerNumber(e);
    }
    body = doc.elementsByTagName(QStringLiteral("Body")).item(0).toElement();
    return true;
}

QString Message::getValueByName(QDomElement &parent, QString name)
{
    const QDomElement e = parent.firstChildElement(name);
    if (e.isNull())
        return QString();
    return e.text();
}

namespace {

// The refusal of the screen as the reader's errors are given.
template <typename View>
bool refuse(View text, const QString &refused, qsizetype at, QString *errorMsg, int *errorLine, int *errorColumn)
{
    if (refused.isEmpty())
        return false;
    qsizetype lines = 1;
    qsizetype lineStart = 0;
    for (qsizetype n = 0; n < at; ++n) {
        if (QChar(text.at(n)) == u'\n') {
            ++lines;
            lineStart = n + 1;
        }
    }
    if (errorMsg)
        *errorMsg = refused;
    if (errorLine)
        *errorLine = int(qMin<qsizetype>(lines, INT_MAX));
    if (errorColumn)
        *errorColumn = int(qMin<qsizetype>(at - lineStart, INT_MAX));
    return true;
}

bool readScreened(const QString &text, QDomDocument &doc, QString *errorMsg, int *errorLine, int *errorColumn);

} // namespace

bool Message::parseDocument(const QString &text, QDomDocument &doc, QString *errorMsg, int *errorLine,
                            int *errorColumn)
{
    qsizetype at = 0;
    const QString refused = screenMarkup(QStringView(text), at);
    if (refuse(QStringView(text), refused, at, errorMsg, errorLine, errorColumn))
        return false;
    return readScreened(text, doc, errorMsg, errorLine, errorColumn);
}

bool MessageReader::parseLatin1Document(QByteArrayView latin1, QDomDocument &doc, QString *errorMsg,
                                        int *errorLine, int *errorColumn)
{
    // Screened before it is decoded: a refused body is never copied.
    const QLatin1String view(latin1.data(), latin1.size());
    qsizetype at = 0;
    const QString refused = screenMarkup(view, at);
    if (refuse(view, refused, at, errorMsg, errorLine, errorColumn))
        return false;
    return readScreened(QString(view), doc, errorMsg, errorLine, errorColumn);
}

namespace {

bool readScreened(const QString &text, QDomDocument &doc, QString *errorMsg, int *errorLine, int *errorColumn)
{
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(true);
    int depth = 0;
    // A document with a body even before any node is added.
    QDomDocument result{QDomDocumentType()};
    QDomNode current = result;
    bool seenRoot = false;
    // Adjacent character data forms one run. A run of white space only is
    // layout, and dropped, unless it is its element's only child.
    QString run;
    const auto flushRun = [&](bool atElementEnd) {
        if (run.isEmpty())
            return;
        const bool blank = run.trimmed().isEmpty();
        if (!current.isDocument() && (!blank || (atElementEnd && !current.hasChildNodes())))
            current.appendChild(result.createTextNode(run));
        run.clear();
    };
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Characters && !xml.isCDATA()) {
            run += xml.text();
            continue;
        }
        flushRun(token == QXmlStreamReader::EndElement);
        switch (token) {
        case QXmlStreamReader::DTD:
            if (!seenRoot) {
                result = QDomDocument(xml.dtdName().toString());
                current = result;
            }
            break;
        case QXmlStreamReader::StartElement: {
            seenRoot = true;
            if (++depth > MaxNesting) {
                xml.raiseError(QCoreApplication::translate("Message", "Elements nested too deeply"));
                break;
            }
            const QString ns = xml.namespaceUri().toString();
            const QString qname = xml.qualifiedName().toString();
            QDomElement e = ns.isEmpty() ? result.createElement(qname) : result.createElementNS(ns, qname);
            for (const QXmlStreamAttribute &a : xml.attributes()) {
                if (a.namespaceUri().isEmpty())
                    e.setAttribute(a.qualifiedName().toString(), a.value().toString());
                else
                    e.setAttributeNS(a.namespaceUri().toString(), a.qualifiedName().toString(),
                                     a.value().toString());
            }
            current.appendChild(e);
            current = e;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            current = current.parentNode();
            break;
        case QXmlStreamReader::Characters:
            if (!current.isDocument())
                current.appendChild(result.createCDATASection(xml.text().toString()));
            break;
        case QXmlStreamReader::Comment:
            current.appendChild(result.createComment(xml.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            current.appendChild(result.createProcessingInstruction(xml.processingInstructionTarget().toString(),
                                                                   xml.processingInstructionData().toString()));
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        if (errorMsg)
            *errorMsg = xml.errorString();
        if (errorLine)
            *errorLine = int(xml.lineNumber());
        if (errorColumn)
            *errorColumn = int(xml.columnNumber());
        return false;
    }
    doc = result;
    return true;
}

} // namespace

QString Message::maskSecrets(const QString &text)
{
    // One pass, so that hostile text cannot make it slow: each password
    // element's content, up to its end tag or the end of the text, becomes
    // eight asterisks.
    static const QString open = QStringLiteral("<FtpPassword");
    static const QString close = QStringLiteral("</FtpPassword");
    QString masked;
    qsizetype pos = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = text.indexOf(open, from);
        if (start < 0)
            break;
        const qsizetype after = start + open.size();
        if (after < text.size() && text.at(after) != u'>' && !text.at(after).isSpace()) {
            from = after;  // another element, such as FtpPasswordHint
            continue;
        }
        const qsizetype tagEnd = text.indexOf(u'>', after);
        if (tagEnd < 0)
            break;  // no tag can end any more
        // The end tag: "</FtpPassword", optional blanks, ">".
        qsizetype end = -1;
        for (qsizetype c = text.indexOf(close, tagEnd + 1); c >= 0; c = text.indexOf(close, c + 1)) {
            qsizetype k = c + close.size();
            while (k < text.size() && text.at(k).isSpace())
                ++k;
            if (k < text.size() && text.at(k) == u'>') {
                end = c;
                break;
            }
        }
        masked += QStringView(text).mid(pos, tagEnd + 1 - pos);
        masked += QLatin1String("********");
        if (end < 0) {
            pos = text.size();
            break;
        }
        pos = end;
        from = end + close.size();
    }
    if (pos == 0)
        return text;  // nothing masked: no copy
    masked += QStringView(text).mid(pos);
    return masked;
}
