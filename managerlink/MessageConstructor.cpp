/*
 * Turns typed arguments into the XML documents of the command connection. Each create function
 * passes its ids, a fixed command number and a list of name and text pairs to build(), which makes
 * the envelope through addEnvelope() and fills the body through appendTextNode(). Small converters
 * turn numbers, flags, rates, dates and transitions into text first. Replies that carry a list
 * call build() without fields, fetch the empty body again from the document and append to it.
 * There is no shared state, so calls do not depend on each other's order.
 */
#include "MessageConstructor.h"

#include <initializer_list>
#include <utility>

namespace {

using Field = std::pair<const char *, QString>;

// Every builder: a document named "document", the envelope, then the
// fields in body order.
QDomDocument build(unsigned long sender, unsigned long target, unsigned long request,
                   unsigned long command, std::initializer_list<Field> fields = {})
{
    // The name given here becomes the document type, not the root element; the root is the
    // Envelope that addEnvelope() appends. QDomDocument is a handle to shared data, so the body
    // element and the returned copy refer to the same tree.
    QDomDocument doc(QStringLiteral("document"));
    QDomElement body = Message::addEnvelope(doc, sender, target, request, command);
    // List order becomes element order, and a repeated name gives a second element instead of
    // replacing the first. With the default empty list the Body stays without children, as for
    // createGetVersion().
    for (const Field &f : fields)
        Message::appendTextNode(doc, body, QString::fromLatin1(f.first), f.second);
    return doc;
}

// Ids and counts are 32-bit values on the wire, whatever the width of long.
QString u(unsigned long v) { return QString::number(quint32(v)); }
// Signed text for values that may go below zero: a change of -10 is written as "-10", where u()
// would give 4294967286.
QString i(int v) { return QString::number(v); }
// The words are capitalised, so a reader that compares with case must expect "True" and "False",
// not "true" and "false".
QString b(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }
// Six significant digits, not six decimals: 29.97 stays "29.97", 0.12345678 becomes "0.123457" and
// 1000000 becomes "1e+06", so a reader has to accept the exponent form. QString::number() ignores
// the user's locale, so the decimal sign is a point.
QString d(double v) { return QString::number(v, 'g', 6); }
// Short name for use in the field lists; a value outside the enum comes out as "Snap".
QString tt(TransitionType v) { return Message::convertTransitionType(v); }
// Dates travel in the toolkit's text form, in local time.
QString dt(const QDateTime &v) { return v.isValid() ? v.toLocalTime().toString(Qt::TextDate) : QString(); }

// Makes one structured record inside the body, for replies that hold a list of items: an effect
// becomes an "Effect" element with "Name" and "Version" children. It does not look for an entry of
// the same name, so a further call adds another one after it.
QDomElement appendEntry(QDomDocument &doc, QDomElement &body, const char *name,
                        std::initializer_list<Field> fields)
{
    QDomElement entry = doc.createElement(QString::fromLatin1(name));
    // The entry is attached before its fields exist. That works because a QDomElement is a handle:
    // what is appended to entry below shows up in the tree under body.
    body.appendChild(entry);
    for (const Field &f : fields)
        Message::appendTextNode(doc, entry, QString::fromLatin1(f.first), f.second);
    return entry;
}

} // namespace

// Returns a handle to the still empty Body, so that the caller can fill it in place. The document
// should have no root element yet, because the list replies find the envelope again through
// documentElement().
QDomElement Message::addEnvelope(QDomDocument &doc, unsigned long sender, unsigned long target,
                                 unsigned long request, unsigned long command)
{
    QDomElement envelope = doc.createElement(QStringLiteral("Envelope"));
    doc.appendChild(envelope);
    QDomElement header = doc.createElement(QStringLiteral("Header"));
    envelope.appendChild(header);
    // The ids go through u(), so only their low 32 bits count: where long has 64 bits, 4294967301
    // is written as 5.
    appendTextNode(doc, header, QStringLiteral("SenderID"), u(sender));
    appendTextNode(doc, header, QStringLiteral("TargetID"), u(target));
    appendTextNode(doc, header, QStringLiteral("RequestID"), u(request));
    appendTextNode(doc, header, QStringLiteral("Command"), u(command));
    QDomElement body = doc.createElement(QStringLiteral("Body"));
    envelope.appendChild(body);
    return body;
}

// The value is stored as a text node, so characters such as an ampersand are escaped when the
// document is turned into text, and callers pass plain strings. An empty value still gives the
// element, so a reader can tell an empty field from an absent one. doc only creates the nodes;
// parent decides where they go.
void Message::appendTextNode(QDomDocument &doc, QDomElement &parent, QString name, QString value)
{
    QDomElement e = doc.createElement(name);
    e.appendChild(doc.createTextNode(value));
    parent.appendChild(e);
}

// Together with convertFromTransitionType() this holds the names used in messages. A new type
// needs a case in both, or it would be sent or read as "Snap".
QString Message::convertTransitionType(TransitionType type)
{
    switch (type) {
    case CrossFade: return QStringLiteral("CrossFade");
    case FadeToBlack: return QStringLiteral("FadeToBlack");
    // Covers Snap itself and any number cast to the enum that has no name here, so the result is
    // never empty.
    default: return QStringLiteral("Snap");
    }
}

// The match is exact and includes case: "FadeToBlack" gives FadeToBlack, while "fadetoblack", an
// empty text or an unknown name gives Snap.
TransitionType Message::convertFromTransitionType(QString text)
{
    if (text == QLatin1String("CrossFade"))
        return CrossFade;
    if (text == QLatin1String("FadeToBlack"))
        return FadeToBlack;
    return Snap;
}

// --- process and connection control ---------------------------------------

QDomDocument Message::createRegister(unsigned long s, QString name, ConnectionType type)
{
    // The sender id appears twice, as SenderID in the header and as ID in the body. Target and
    // request are 0.
    return build(s, 0, 0, 3, {{"ID", u(s)}, {"Name", name}, {"Type", i(int(type))}});
}
// Nothing swaps the ids for a reply: the caller passes its own id as s and the receiver's as t.
// The body is empty, so the command number alone carries the meaning.
QDomDocument Message::createRegisterReply(unsigned long s, unsigned long t) { return build(s, t, 0, 4); }
QDomDocument Message::createUnregistered(unsigned long s, unsigned long t) { return build(s, t, 0, 5); }
QDomDocument Message::createHeartbeat(unsigned long s, unsigned long t) { return build(s, t, 0, 6); }
// Takes no target and goes out with TargetID 0, unlike createHeartbeat(), which names one.
QDomDocument Message::createHeartbeatReply(unsigned long s) { return build(s, 0, 0, 7); }
QDomDocument Message::createShutdown(unsigned long s, unsigned long t) { return build(s, t, 0, 9); }
QDomDocument Message::createSetProcessName(unsigned long s, unsigned long t, QString name)
{
    return build(s, t, 0, 10, {{"Name", name}});
}
QDomDocument Message::createSetProcessNameReply(unsigned long s, QString name)
{
    return build(s, 0, 0, 11, {{"Name", name}});
}
// Command 12 with target 0; createShutdown(), command 9, is the form that takes a target id.
QDomDocument Message::createShutdownServer(unsigned long s) { return build(s, 0, 0, 12); }
QDomDocument Message::createGetVersion(unsigned long s, unsigned long t, unsigned long r)
{
    return build(s, t, r, 13);
}
QDomDocument Message::createGetVersionReply(unsigned long s, unsigned long t, unsigned long r, QString version)
{
    return build(s, t, r, 14, {{"Version", version}});
}
// Both states share one command, so pause set to false gives a Pause field reading "False", not a
// missing field.
QDomDocument Message::createPauseProcess(unsigned long s, unsigned long t, bool pause)
{
    return build(s, t, 0, 15, {{"Pause", b(pause)}});
}
QDomDocument Message::createGetPause(unsigned long s) { return build(s, 0, 0, 16); }
// Uses the same field name as createPauseProcess(), so the command number, 17 here and 15 there,
// is what tells a report from an order.
QDomDocument Message::createGetPauseReply(unsigned long s, unsigned long t, bool paused)
{
    return build(s, t, 0, 17, {{"Pause", b(paused)}});
}

// --- events ------------------------------------------------------------------

QDomDocument Message::createTriggerEvent(unsigned long s, unsigned long t, unsigned long r,
                                         unsigned long trigger, unsigned long eventID)
{
    return build(s, t, r, 50, {{"Trigger", u(trigger)}, {"EventID", u(eventID)}});
}
// Success is written before Trigger although the parameters run the other way: body order follows
// the field list, not the signature.
QDomDocument Message::createTriggerEventReply(unsigned long s, unsigned long t, unsigned long r,
                                              unsigned long trigger, bool success)
{
    return build(s, t, r, 51, {{"Success", b(success)}, {"Trigger", u(trigger)}});
}
QDomDocument Message::createOffEvent(unsigned long s, unsigned long t, unsigned long r, unsigned long eventID)
{
    return build(s, t, r, 52, {{"EventID", u(eventID)}});
}
QDomDocument Message::createOffEventReply(unsigned long s, unsigned long t, unsigned long r, bool success)
{
    return build(s, t, r, 53, {{"Success", b(success)}});
}
// The change goes out as given, with its sign and without a range check.
QDomDocument Message::createRelativeIntensityEvent(unsigned long s, unsigned long t, unsigned long r,
                                                   int change, unsigned long eventID)
{
    return build(s, t, r, 54, {{"Change", i(change)}, {"EventID", u(eventID)}});
}
QDomDocument Message::createAbsoluteIntensityEvent(unsigned long s, unsigned long t, unsigned long r,
                                                   int intensity, unsigned long eventID)
{
    return build(s, t, r, 55, {{"Intensity", i(intensity)}, {"EventID", u(eventID)}});
}
// The body does not say whether a relative or an absolute change was asked for, so the request id
// is what ties the reply to its command.
QDomDocument Message::createIntensityEventReply(unsigned long s, unsigned long t, unsigned long r, int value,
                                                bool success)
{
    return build(s, t, r, 56, {{"Value", i(value)}, {"Success", b(success)}});
}
QDomDocument Message::createListEvents(unsigned long s, unsigned long t, unsigned long r, unsigned long id,
                                       unsigned long trigger)
{
    return build(s, t, r, 57, {{"ID", u(id)}, {"Trigger", u(trigger)}});
}
QDomDocument Message::createListEventsReply(unsigned long s, unsigned long t, unsigned long r,
                                            QList<EventItem> events)
{
    QDomDocument doc = build(s, t, r, 58);
    // build() hands back only the document, so the body has to be looked up again. The search by
    // tag name passes over the Header, which is the first child of the envelope.
    QDomElement body = doc.documentElement().firstChildElement(QStringLiteral("Body"));
    // An empty list leaves an empty Body. The order of the list and any duplicates are kept.
    for (const EventItem &e : events)
        appendEntry(doc, body, "EventItem",
                    {{"Name", e.name}, {"Trigger", u(e.trigger)}, {"Show", e.show}, {"Zone", e.zone},
                     {"TransitionType", tt(e.transitionType)}, {"TransitionTime", i(e.transitionTime)}});
    return doc;
}

// --- playback ------------------------------------------------------------------

QDomDocument Message::createPlaybackOff(unsigned long s, unsigned long t, unsigned long r, TransitionType type,
                                        unsigned long time)
{
    return build(s, t, r, 60, {{"TransitionType", tt(type)}, {"TransitionTime", u(time)}});
}
QDomDocument Message::createPlaybackOffReply(unsigned long s, unsigned long t, unsigned long r, bool success)
{
    return build(s, t, r, 61, {{"Success", b(success)}});
}
QDomDocument Message::createPlaybackRelativeIntensity(unsigned long s, unsigned long t, unsigned long r,
                                                      int change)
{
    return build(s, t, r, 62, {{"Change", i(change)}});
}
QDomDocument Message::createPlaybackAbsoluteIntensity(unsigned long s, unsigned long t, unsigned long r,
                                                      int intensity)
{
    return build(s, t, r, 63, {{"Intensity", i(intensity)}});
}
// Here the field is called Intensity and there is no Success flag, while
// createIntensityEventReply() writes Value and Success, so the two bodies cannot be read with the
// same field names.
QDomDocument Message::createPlaybackIntensityReply(unsigned long s, unsigned long t, unsigned long r,
                                                   int intensity)
{
    return build(s, t, r, 64, {{"Intensity", i(intensity)}});
}
// Takes the show first and the name second, whereas createPlaybackLoadMap() and
// createPlaybackLoadShow() take the name first. All of these are QString, so swapped arguments
// still compile and land in the wrong fields.
QDomDocument Message::createPlaybackPlayShow(unsigned long s, unsigned long t, unsigned long r, QString show,
                                             QString name, TransitionType type, unsigned long time)
{
    return build(s, t, r, 65, {{"Show", show}, {"Name", name}, {"TransitionType", tt(type)},
                               {"TransitionTime", u(time)}});
}
QDomDocument Message::createPlaybackPlayShowReply(unsigned long s, unsigned long t, unsigned long r,
                                                  QString show, bool success)
{
    return build(s, t, r, 66, {{"Success", b(success)}, {"Show", show}});
}
QDomDocument Message::createPlaybackLoadMap(unsigned long s, unsigned long t, unsigned long r, QString name,
                                            QString map)
{
    return build(s, t, r, 67, {{"Map", map}, {"Name", name}});
}
QDomDocument Message::createPlaybackLoadMapReply(unsigned long s, unsigned long t, unsigned long r, QString map,
                                                 bool success)
{
    return build(s, t, r, 68, {{"Map", map}, {"Success", b(success)}});
}
QDomDocument Message::createPlaybackLoadShow(unsigned long s, unsigned long t, unsigned long r, QString name,
                                             QString show)
{
    return build(s, t, r, 69, {{"Show", show}, {"Name", name}});
}
QDomDocument Message::createPlaybackLoadShowReply(unsigned long s, unsigned long t, unsigned long r,
                                                  QString show, bool success)
{
    return build(s, t, r, 70, {{"Show", show}, {"Success", b(success)}});
}
QDomDocument Message::createPlaybackListShows(unsigned long s, unsigned long t, unsigned long r)
{
    return build(s, t, r, 71);
}
QDomDocument Message::createPlaybackListShowsReply(unsigned long s, unsigned long t, unsigned long r,
                                                   QStringList shows)
{
    QDomDocument doc = build(s, t, r, 72);
    QDomElement body = doc.documentElement().firstChildElement(QStringLiteral("Body"));
    // Plain strings need no entry element: two shows give two Show elements side by side. A reader
    // has to walk the siblings, as looking up the name once finds just one of them.
    for (const QString &show : shows)
        appendTextNode(doc, body, QStringLiteral("Show"), show);
    return doc;
}
QDomDocument Message::createPlaybackListMap(unsigned long s, unsigned long t, unsigned long r)
{
    return build(s, t, r, 73);
}
QDomDocument Message::createPlaybackListMapReply(unsigned long s, unsigned long t, unsigned long r, QString map)
{
    return build(s, t, r, 74, {{"Map", map}});
}
QDomDocument Message::createPlaybackSetPath(unsigned long s, unsigned long t, unsigned long r, QString path)
{
    return build(s, t, r, 75, {{"Path", path}});
}
// The rate is rounded by d() and sent without a check of its sign or range.
QDomDocument Message::createPlaybackSetRate(unsigned long s, unsigned long t, unsigned long r, double rate)
{
    return build(s, t, r, 76, {{"Rate", d(rate)}});
}
QDomDocument Message::createPlaybackGetRate(unsigned long s, unsigned long t, unsigned long r)
{
    return build(s, t, r, 77);
}
QDomDocument Message::createPlaybackGetRateReply(unsigned long s, unsigned long t, unsigned long r, double rate)
{
    return build(s, t, r, 78, {{"Rate", d(rate)}});
}
QDomDocument Message::createPlaybackListEffects(unsigned long s, unsigned long t, unsigned long r)
{
    return build(s, t, r, 79);
}
// The lists are matched by position and effects decides the count: two effects with three versions
// give two entries, and the third version is dropped.
QDomDocument Message::createPlaybackListEffectsReply(unsigned long s, unsigned long t, unsigned long r,
                                                     QStringList effects, QStringList versions)
{
    QDomDocument doc = build(s, t, r, 80);
    QDomElement body = doc.documentElement().firstChildElement(QStringLiteral("Body"));
    // One entry per effect name; a missing version is written empty rather
    // than read past the end of the list.
    for (qsizetype n = 0; n < effects.size(); ++n)
        appendEntry(doc, body, "Effect", {{"Name", effects.at(n)}, {"Version", versions.value(n)}});
    return doc;
}
QDomDocument Message::createPlaybackCurrentShow(unsigned long s, unsigned long t, unsigned long r)
{
    return build(s, t, r, 81);
}
QDomDocument Message::createPlaybackCurrentShowReply(unsigned long s, unsigned long t, unsigned long r,
                                                     QString show)
{
    return build(s, t, r, 82, {{"Show", show}});
}
QDomDocument Message::createPlaybackSetRegion(unsigned long s, unsigned long t, unsigned long r,
                                              unsigned long region)
{
    return build(s, t, r, 83, {{"Region", u(region)}});
}
QDomDocument Message::createPlaybackGetRegion(unsigned long s, unsigned long t, unsigned long r)
{
    return build(s, t, r, 84);
}
QDomDocument Message::createPlaybackGetRegionReply(unsigned long s, unsigned long t, unsigned long r,
                                                   unsigned long region)
{
    return build(s, t, r, 85, {{"Region", u(region)}});
}
QDomDocument Message::createPlaybackGetDroppedFrames(unsigned long s, unsigned long t, unsigned long r)
{
    return build(s, t, r, 86);
}
QDomDocument Message::createPlaybackGetDroppedFramesReply(unsigned long s, unsigned long t, unsigned long r,
                                                          unsigned long dropped)
{
    return build(s, t, r, 87, {{"Dropped", u(dropped)}});
}
QDomDocument Message::createPlaybackLoadGamma(unsigned long s, unsigned long t, unsigned long r, QString gamma)
{
    return build(s, t, r, 88, {{"Gamma", gamma}});
}

// --- log texts ------------------------------------------------------------------

QDomDocument Message::createStatus(unsigned long s, const QString &text) { return build(s, 0, 0, 90, {{"Log", text}}); }
// Same body as createStatus(); only the command number, 91 instead of 90, marks the text as an
// error.
QDomDocument Message::createError(unsigned long s, const QString &text) { return build(s, 0, 0, 91, {{"Log", text}}); }

// --- serial port and schedules ---------------------------------------------------

QDomDocument Message::createSetSerialPort(unsigned long s, unsigned long t, unsigned long r, QString &port)
{
    // The port is only read here, though the non-const reference obliges callers to pass a named
    // string. It is not trimmed, so a port of one blank is stored as that blank.
    return build(s, t, r, 100, {{"Port", port}});
}
QDomDocument Message::createListSchedule(unsigned long s, unsigned long t, unsigned long r)
{
    return build(s, t, r, 106);
}
QDomDocument Message::createListScheduleReply(unsigned long s, unsigned long t, unsigned long r,
                                              QList<ScheduleItem> items)
{
    QDomDocument doc = build(s, t, r, 107);
    QDomElement body = doc.documentElement().firstChildElement(QStringLiteral("Body"));
    // The names dtstart and rrule are lower case while the other fields start with a capital, and
    // XML names are case-sensitive, so a reader must use them exactly so. An item without a valid
    // nextFire still gets a NextFire element, with empty text.
    for (const ScheduleItem &e : items)
        appendEntry(doc, body, "ScheduleItem",
                    {{"Name", e.name}, {"dtstart", dt(e.dtstart)}, {"rrule", e.rrule},
                     {"NextFire", dt(e.nextFire)}, {"TriggerID", u(e.triggerID)}});
    return doc;
}

// --- control of the central manager ------------------------------------------------

QDomDocument Message::createReloadConfig(unsigned long s, unsigned long r, QString config)
{
    // The configuration travels as text inside one field: markup in it is escaped and does not
    // become part of the message tree.
    return build(s, 0, r, 110, {{"Config", config}});
}
QDomDocument Message::createStop(unsigned long s) { return build(s, 0, 0, 111); }
// Command 112 with target 0; createPauseProcess() writes the same Pause field under command 15 for
// a given target.
QDomDocument Message::createPause(unsigned long s, bool pause) { return build(s, 0, 0, 112, {{"Pause", b(pause)}}); }
QDomDocument Message::createHold(unsigned long s) { return build(s, 0, 0, 113); }

// --- connections, FTP details, date --------------------------------------------------

QDomDocument Message::createListConnections(unsigned long s, unsigned long r) { return build(s, 0, r, 120); }
QDomDocument Message::createListConnectionsReply(unsigned long s, unsigned long t, unsigned long r,
                                                 QList<ConnectionDefinition> connections)
{
    QDomDocument doc = build(s, t, r, 121);
    QDomElement body = doc.documentElement().firstChildElement(QStringLiteral("Body"));
    // The type goes through i() and keeps its sign, while both ids go through u() and are cut to
    // 32 bits.
    for (const ConnectionDefinition &c : connections)
        appendEntry(doc, body, "Connection",
                    {{"Name", c.name}, {"Type", i(c.type)}, {"ConnectionID", u(c.connectionID)},
                     {"UniqueID", u(c.uniqueID)}});
    return doc;
}
QDomDocument Message::createGetFtp(unsigned long s, unsigned long r) { return build(s, 0, r, 122); }
// Four strings in a row, so the order user, password, path, base path has to be kept by hand; the
// compiler cannot notice a swap. The password is written as given, and masking is a separate step
// on the message text.
QDomDocument Message::createGetFtpReply(unsigned long s, unsigned long t, unsigned long r, QString user,
                                        QString password, QString path, QString basePath)
{
    return build(s, t, r, 123, {{"FtpUser", user}, {"FtpPassword", password}, {"FtpPath", path},
                                {"BasePath", basePath}});
}
QDomDocument Message::createGetDate(unsigned long s, unsigned long r) { return build(s, 0, r, 124); }
// Unlike the schedule dates this one is already text and does not pass through dt(), so the caller
// chooses its form and time zone.
QDomDocument Message::createGetDateReply(unsigned long s, unsigned long t, unsigned long r, QString date)
{
    return build(s, t, r, 125, {{"Date", date}});
}
