/*
 * Turns emitted signals and message documents into single lines of text, so that a test can
 * compare a whole exchange with literal strings. SignalLog connects to the signals of its target
 * and appends one entry per emission, with argText rendering the arguments by their meta type. The
 * entries stay in emission order, so a test can check sequence as well as content. describe
 * flattens a message's header and body in the same spirit, and returns a short complaint in place
 * of the fields when the layout is wrong.
 */
#ifndef ZELM_TESTS_MANAGERLINK_TESTSUPPORT_H
#define ZELM_TESTS_MANAGERLINK_TESTSUPPORT_H

#include <QDomDocument>
#include <QDomElement>
#include <QHostAddress>
#include <QMetaMethod>
#include <QObject>
#include <QStringList>

#include "ConnectionDefinition.h"
#include "EventItem.h"
#include "MessageConstructor.h"
#include "ScheduleItem.h"

namespace TestSupport {

// The quotes keep an empty string argument visible as "" and tell the text "1" from the number 1.
inline QString quoted(const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// One argument of a ManagerLink signal as text.
inline QString argText(const QVariant &v)
{
    const QMetaType t = v.metaType();
    if (t == QMetaType::fromType<QString>())
        return quoted(v.toString());
    if (t == QMetaType::fromType<bool>())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Nine significant digits hide rounding noise: a third prints as 0.333333333, while 0.1 stays
    // 0.1.
    if (t == QMetaType::fromType<double>())
        return QString::number(v.toDouble(), 'g', 9);
    if (t == QMetaType::fromType<QStringList>())
        return QLatin1Char('[') + v.toStringList().join(QLatin1Char(',')) + QLatin1Char(']');
    if (t == QMetaType::fromType<TransitionType>())
        return Message::convertTransitionType(v.value<TransitionType>());
    if (t == QMetaType::fromType<QHostAddress>()) {
        const QHostAddress a = v.value<QHostAddress>();
        return a.isNull() ? QStringLiteral("null") : a.toString();
    }
    if (t == QMetaType::fromType<QList<EventItem>>()) {
        QStringList items;
        for (const EventItem &e : v.value<QList<EventItem>>())
            items << QStringLiteral("{%1,%2,%3,%4,%5,%6}")
                         .arg(e.name)
                         .arg(e.trigger)
                         .arg(e.show, e.zone, Message::convertTransitionType(e.transitionType))
                         .arg(e.transitionTime);
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    if (t == QMetaType::fromType<QList<ScheduleItem>>()) {
        QStringList items;
        for (const ScheduleItem &e : v.value<QList<ScheduleItem>>())
            items << QStringLiteral("{%1,%2,%3,%4,%5}")
                         .arg(e.name, e.dtstart.toString(Qt::ISODate), e.rrule, e.nextFire.toString(Qt::ISODate))
                         .arg(e.triggerID);
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    if (t == QMetaType::fromType<QList<ConnectionDefinition>>()) {
        QStringList items;
        for (const ConnectionDefinition &e : v.value<QList<ConnectionDefinition>>())
            items << QStringLiteral("{%1,%2,%3,%4}").arg(e.name).arg(e.type).arg(e.connectionID).arg(e.uniqueID);
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // Types without a branch above, such as the integer ones, rely on QVariant's own text
    // conversion.
    return v.toString();
}

// Records every signal of one object, in emission order, as
// "name(arg, arg)" text.
class SignalLog : public QObject
{
public:
    explicit SignalLog(QObject *target, QObject *parent = nullptr) : QObject(parent), m_target(target)
    {
        const QMetaObject *mo = target->metaObject();
        // Starting past QObject's own methods leaves out destroyed() and objectNameChanged(). The
        // slot index given to connect is the first one after QObject's methods; this class has no
        // Q_OBJECT, so no real slot has that index and the call ends up in qt_metacall below.
        for (int n = QObject::staticMetaObject.methodCount(); n < mo->methodCount(); ++n)
            if (mo->method(n).methodType() == QMetaMethod::Signal)
                QMetaObject::connect(target, n, this, QObject::staticMetaObject.methodCount(),
                                     Qt::DirectConnection, nullptr);
    }

    int qt_metacall(QMetaObject::Call call, int id, void **a) override
    {
        // The base class takes its own methods and subtracts their count from the id, so the index
        // connected above arrives here as 0. A negative id means the call has been handled.
        id = QObject::qt_metacall(call, id, a);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        // All signals share one slot index, so the sender's signal index is what tells them apart.
        // It is valid only during the emission, which the direct connection guarantees.
        const QMetaMethod m = m_target->metaObject()->method(senderSignalIndex());
        QStringList args;
        // a[0] is the place for a return value, so argument n is at a[n + 1].
        for (int n = 0; n < m.parameterCount(); ++n)
            args << argText(QVariant(m.parameterMetaType(n), a[n + 1]));
        entries << QString::fromLatin1(m.name()) + QLatin1Char('(') + args.join(QStringLiteral(", "))
                + QLatin1Char(')');
        return -1;
    }

    // Entries whose signal name is one of `names`.
    QStringList only(const QStringList &names) const
    {
        QStringList out;
        for (const QString &e : entries)
            if (names.contains(e.left(e.indexOf(QLatin1Char('(')))))
                out << e;
        return out;
    }
    QStringList without(const QStringList &names) const
    {
        QStringList out;
        for (const QString &e : entries)
            if (!names.contains(e.left(e.indexOf(QLatin1Char('(')))))
                out << e;
        return out;
    }
    // Compares the full text including the arguments, so a signal without any needs its brackets:
    // "connected()".
    bool contains(const QString &entry) const { return entries.contains(entry); }

    QStringList entries;

private:
    // Not owned; it is used only while the target itself is emitting.
    QObject *m_target;
};

// A message document in one line: "sender/target/request/command" and the
// Body's fields in order, entries with children as Name{a=1,b=2}. Any
// deviation from the envelope layout shows up in the text.
inline QString describe(const QDomDocument &doc)
{
    QStringList parts;
    // The doctype is mentioned only when it differs, so the expected text for a correct message
    // does not carry it.
    if (doc.doctype().name() != QLatin1String("document"))
        parts << QStringLiteral("doctype=") + doc.doctype().name();
    const QDomElement envelope = doc.documentElement();
    if (envelope.tagName() != QLatin1String("Envelope"))
        return QStringLiteral("no Envelope");
    const QDomElement header = envelope.firstChildElement();
    const QDomElement body = header.nextSiblingElement();
    // A missing child gives a null element with an empty tag name and fails here, as does a third
    // child after Body.
    if (header.tagName() != QLatin1String("Header") || body.tagName() != QLatin1String("Body")
        || !body.nextSiblingElement().isNull())
        return QStringLiteral("bad Envelope children");
    QStringList head;
    QStringList names;
    for (QDomElement e = header.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        names << e.tagName();
        head << e.text();
    }
    // The list comparison fixes the order and the number of the header fields, not just their
    // presence.
    if (names != QStringList{QStringLiteral("SenderID"), QStringLiteral("TargetID"), QStringLiteral("RequestID"),
                             QStringLiteral("Command")})
        return QStringLiteral("bad Header: ") + names.join(QLatin1Char(','));
    parts << head.join(QLatin1Char('/'));
    for (QDomElement e = body.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // A field without child elements prints its text, and an empty one still shows as "Name=".
        if (e.firstChildElement().isNull()) {
            parts << e.tagName() + QLatin1Char('=') + e.text();
            continue;
        }
        QStringList fields;
        for (QDomElement f = e.firstChildElement(); !f.isNull(); f = f.nextSiblingElement())
            fields << f.tagName() + QLatin1Char('=') + f.text();
        parts << e.tagName() + QLatin1Char('{') + fields.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return parts.join(QLatin1Char('|'));
}

} // namespace TestSupport

#endif
