#ifndef CARTOLA_VELLXMLWRITER_H
#define CARTOLA_VELLXMLWRITER_H

#include "VellXmlSink.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

// Text encodings of the map file's values.
namespace VellXml {
QString real(double value);
QString hex(quint32 value);
QString decimal(qint64 value);
QString flag(bool value);
// The text without the characters that XML 1.0 does not allow (control
// characters other than tab, line feed and carriage return, unpaired
// surrogates, U+FFFE and U+FFFF). Such characters can reach the model from
// the network; written raw they would make a file nobody can read back.
QString xmlChars(const QString &text);
}

// Writes the element tree as text: no declaration, one blank of indentation
// per level below the root, a text element on one line, a childless element
// as an empty-element tag, a line feed after every line. Text is escaped as
// the DOM serializer does (& and < always, > after "]]", carriage return as
// a character reference), with the characters XML forbids dropped.
class VellTextSink : public VellXmlSink
{
public:
    explicit VellTextSink(QString *out);

    void startElement(QLatin1String name) override;
    void endElement() override;
    void textElement(QLatin1String name, const QString &text) override;

private:
    void flushPending();
    void indent(int depth);
    void appendEscaped(const QString &text);

    QString *m_out;
    QList<QLatin1String> m_open;
    bool m_pending = false; // the innermost open start tag is not written yet
};

// Builds the element tree under a DOM element, with the same texts.
class VellDomSink : public VellXmlSink
{
public:
    VellDomSink(QDomDocument &doc, QDomElement &parent);

    void startElement(QLatin1String name) override;
    void endElement() override;
    void textElement(QLatin1String name, const QString &text) override;

private:
    QDomDocument &m_doc;
    QList<QDomElement> m_stack;
};

#endif
