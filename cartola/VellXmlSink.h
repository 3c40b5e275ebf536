#ifndef CARTOLA_VELLXMLSINK_H
#define CARTOLA_VELLXMLSINK_H

#include <QLatin1String>
#include <QString>

// Receives a record's element tree, in writing order. One implementation
// writes the map file text, another builds a DOM tree, so that the order of
// elements is stated once, in the records' write().
class VellXmlSink
{
public:
    virtual ~VellXmlSink() = default;
    virtual void startElement(QLatin1String name) = 0;
    virtual void endElement() = 0;
    virtual void textElement(QLatin1String name, const QString &text) = 0;
};

#endif
