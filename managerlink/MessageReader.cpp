#include "MessageConstructor.h"

#include <QDomNodeList>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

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

bool Message::parseDocument(const QString &text, QDomDocument &doc, QString *errorMsg, int *errorLine,
                            int *errorColumn)
{
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(true);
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

QString Message::maskSecrets(const QString &text)
{
    static const QRegularExpression password(
        QStringLiteral("(<FtpPassword(?:\\s[^>]*)?>)(.*?)(</FtpPassword\\s*>|\\z)"),
        QRegularExpression::DotMatchesEverythingOption);
    QString masked = text;
    masked.replace(password, QStringLiteral("\\1********\\3"));
    return masked;
}
