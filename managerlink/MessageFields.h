#ifndef MANAGERLINK_MESSAGEFIELDS_H
#define MANAGERLINK_MESSAGEFIELDS_H

#include <QDomElement>
#include <QString>

#include "MessageConstructor.h"

// Field readers of the inbound dispatch and the list parsers. A field is
// the text of the first direct child of that name; a number is valid only
// when the toolkit's conversion of that text succeeds.
namespace MessageFields {

inline QString text(QDomElement &parent, const char *name)
{
    const QString v = Message::getValueByName(parent, QString::fromLatin1(name));
    return v.isNull() ? QString::fromLatin1("") : v;
}

inline bool flag(QDomElement &parent, const char *name)
{
    return text(parent, name) == QLatin1String("True");
}

inline bool unsignedValue(QDomElement &parent, const char *name, unsigned long &value, QString &raw)
{
    raw = text(parent, name);
    bool ok = false;
    const uint v = raw.toUInt(&ok, 10);
    value = ok ? v : 0;
    return ok;
}

inline bool intValue(QDomElement &parent, const char *name, int &value, QString &raw)
{
    raw = text(parent, name);
    bool ok = false;
    const int v = raw.toInt(&ok, 10);
    value = ok ? v : 0;
    return ok;
}

inline bool doubleValue(QDomElement &parent, const char *name, double &value, QString &raw)
{
    raw = text(parent, name);
    bool ok = false;
    const double v = raw.toDouble(&ok);
    value = ok ? v : 0.0;
    return ok;
}

} // namespace MessageFields

#endif
