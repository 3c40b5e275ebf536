/*
 * Declares the factory for command messages together with the helpers that take a received one
 * apart. For sending, a caller picks the create function of a command, passes ids and values and
 * gets a finished document to serialise. For receiving, text goes through parseDocument() and the
 * document through parseHeader(); the command number then tells which fields to ask for with
 * getValueByName(). All members are static, so no object is needed and callers hold the only
 * state, the documents themselves.
 */
#ifndef MANAGERLINK_MESSAGECONSTRUCTOR_H
#define MANAGERLINK_MESSAGECONSTRUCTOR_H

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>
#include <QStringList>

#include "ConnectionDefinition.h"
#include "EventItem.h"
#include "ManagerLinkTypes.h"
#include "ScheduleItem.h"

// Builds and reads the message documents of the command connection: an
// "Envelope" with a "Header" of four numbers and a "Body" of fields. Every
// builder returns the complete document; nothing here keeps state.
class Message
{
public:
    // Envelope helpers.
    static QDomElement addEnvelope(QDomDocument &doc, unsigned long sender, unsigned long target,
                                   unsigned long request, unsigned long command);
    // The parent may be the body or an element inside it. Both strings are taken by value, so the
    // caller's own copies stay as they are.
    static void appendTextNode(QDomDocument &doc, QDomElement &parent, QString name, QString value);
    // Gives the numbers in the order in which addEnvelope() takes them: sender, target, request,
    // command. All four are unsigned long, so a call that mixes them up still compiles.
    static bool parseHeader(QDomDocument &doc, unsigned long &sender, unsigned long &target,
                            unsigned long &request, unsigned long &command, QDomElement &body);
    // Takes the parent by non-const reference, so the result of a call such as firstChildElement()
    // has to be stored in a variable first. The value comes back as text, and turning it into a
    // number or flag is up to the caller.
    static QString getValueByName(QDomElement &parent, QString name);
    // Each of the three names is mapped back to its value by convertFromTransitionType(), so Snap,
    // CrossFade and FadeToBlack survive the round trip.
    static QString convertTransitionType(TransitionType type);
    // Falls back to Snap for other text. A caller that must tell a real "Snap" from an unknown
    // name has to look at the text itself.
    static TransitionType convertFromTransitionType(QString text);

    // Reads message text into a document. Whitespace-only text survives only
    // where it is an element's sole child (a "Port" of one blank), so layout
    // white space between elements never shows up as nodes.
    static bool parseDocument(const QString &text, QDomDocument &doc, QString *errorMsg = nullptr,
                              int *errorLine = nullptr, int *errorColumn = nullptr);
    // The text with every FTP password replaced by asterisks, for reports
    // that quote a whole message.
    static QString maskSecrets(const QString &text);

    // Process and connection control.
    static QDomDocument createRegister(unsigned long sender, QString name, ConnectionType type);
    // Builders without a request parameter, like this one, write RequestID 0; those without a
    // target parameter write TargetID 0.
    static QDomDocument createRegisterReply(unsigned long sender, unsigned long target);
    static QDomDocument createUnregistered(unsigned long sender, unsigned long target);
    static QDomDocument createHeartbeat(unsigned long sender, unsigned long target);
    static QDomDocument createHeartbeatReply(unsigned long sender);
    static QDomDocument createShutdown(unsigned long sender, unsigned long target);
    static QDomDocument createSetProcessName(unsigned long sender, unsigned long target, QString name);
    // Addressed to target 0, while createSetProcessName() takes a target.
    static QDomDocument createSetProcessNameReply(unsigned long sender, QString name);
    static QDomDocument createShutdownServer(unsigned long sender);
    // The request number is chosen by the caller. The reply builder has to be given the same
    // number if the two are to be matched.
    static QDomDocument createGetVersion(unsigned long sender, unsigned long target, unsigned long request);
    static QDomDocument createGetVersionReply(unsigned long sender, unsigned long target,
                                              unsigned long request, QString version);
    static QDomDocument createPauseProcess(unsigned long sender, unsigned long target, bool pause);
    // Carries neither target nor request number, and createGetPauseReply() has no request
    // parameter either, so the two can only be paired by their commands.
    static QDomDocument createGetPause(unsigned long sender);
    static QDomDocument createGetPauseReply(unsigned long sender, unsigned long target, bool paused);

    // Events.
    static QDomDocument createTriggerEvent(unsigned long sender, unsigned long target, unsigned long request,
                                           unsigned long trigger, unsigned long eventID);
    // Names the trigger next to the outcome, so the body itself says what the reply is about;
    // createOffEventReply() carries the outcome alone.
    static QDomDocument createTriggerEventReply(unsigned long sender, unsigned long target,
                                                unsigned long request, unsigned long trigger, bool success);
    static QDomDocument createOffEvent(unsigned long sender, unsigned long target, unsigned long request,
                                       unsigned long eventID);
    static QDomDocument createOffEventReply(unsigned long sender, unsigned long target, unsigned long request,
                                            bool success);
    // change is a signed difference, while createAbsoluteIntensityEvent() takes a level. Both are
    // plain int, so calling the wrong one compiles and differs only in command number and field
    // name.
    static QDomDocument createRelativeIntensityEvent(unsigned long sender, unsigned long target,
                                                     unsigned long request, int change, unsigned long eventID);
    static QDomDocument createAbsoluteIntensityEvent(unsigned long sender, unsigned long target,
                                                     unsigned long request, int intensity, unsigned long eventID);
    static QDomDocument createIntensityEventReply(unsigned long sender, unsigned long target,
                                                  unsigned long request, int value, bool success);
    // id and trigger are neighbours of the same type; the first becomes the ID field and the
    // second the Trigger field.
    static QDomDocument createListEvents(unsigned long sender, unsigned long target, unsigned long request,
                                         unsigned long id, unsigned long trigger);
    // Passing the list by value is cheap, because Qt containers share their data until one side
    // changes it.
    static QDomDocument createListEventsReply(unsigned long sender, unsigned long target, unsigned long request,
                                              QList<EventItem> events);

    // Playback.
    static QDomDocument createPlaybackOff(unsigned long sender, unsigned long target, unsigned long request,
                                          TransitionType type, unsigned long time);
    static QDomDocument createPlaybackOffReply(unsigned long sender, unsigned long target, unsigned long request,
                                               bool success);
    static QDomDocument createPlaybackRelativeIntensity(unsigned long sender, unsigned long target,
                                                        unsigned long request, int change);
    static QDomDocument createPlaybackAbsoluteIntensity(unsigned long sender, unsigned long target,
                                                        unsigned long request, int intensity);
    static QDomDocument createPlaybackIntensityReply(unsigned long sender, unsigned long target,
                                                     unsigned long request, int intensity);
    // The time is written as a bare 32-bit number without a unit, so both ends must agree on what
    // it counts.
    static QDomDocument createPlaybackPlayShow(unsigned long sender, unsigned long target, unsigned long request,
                                               QString show, QString name, TransitionType type,
                                               unsigned long time);
    static QDomDocument createPlaybackPlayShowReply(unsigned long sender, unsigned long target,
                                                    unsigned long request, QString show, bool success);
    static QDomDocument createPlaybackLoadMap(unsigned long sender, unsigned long target, unsigned long request,
                                              QString name, QString map);
    static QDomDocument createPlaybackLoadMapReply(unsigned long sender, unsigned long target,
                                                   unsigned long request, QString map, bool success);
    static QDomDocument createPlaybackLoadShow(unsigned long sender, unsigned long target, unsigned long request,
                                               QString name, QString show);
    static QDomDocument createPlaybackLoadShowReply(unsigned long sender, unsigned long target,
                                                    unsigned long request, QString show, bool success);
    static QDomDocument createPlaybackListShows(unsigned long sender, unsigned long target, unsigned long request);
    // Writes one Show element per list item, duplicates included; an empty list gives a body
    // without any.
    static QDomDocument createPlaybackListShowsReply(unsigned long sender, unsigned long target,
                                                     unsigned long request, QStringList shows);
    static QDomDocument createPlaybackListMap(unsigned long sender, unsigned long target, unsigned long request);
    static QDomDocument createPlaybackListMapReply(unsigned long sender, unsigned long target,
                                                   unsigned long request, QString map);
    static QDomDocument createPlaybackSetPath(unsigned long sender, unsigned long target, unsigned long request,
                                              QString path);
    // Digits beyond the sixth are lost, so a rate that has made the trip should be compared with a
    // tolerance: one third goes out as 0.333333.
    static QDomDocument createPlaybackSetRate(unsigned long sender, unsigned long target, unsigned long request,
                                              double rate);
    static QDomDocument createPlaybackGetRate(unsigned long sender, unsigned long target, unsigned long request);
    static QDomDocument createPlaybackGetRateReply(unsigned long sender, unsigned long target,
                                                   unsigned long request, double rate);
    static QDomDocument createPlaybackListEffects(unsigned long sender, unsigned long target,
                                                  unsigned long request);
    // Parallel lists: item n of versions belongs to item n of effects, so both must be sorted and
    // filtered together. If versions is shorter, the last entries have an empty Version field.
    static QDomDocument createPlaybackListEffectsReply(unsigned long sender, unsigned long target,
                                                       unsigned long request, QStringList effects,
                                                       QStringList versions);
    static QDomDocument createPlaybackCurrentShow(unsigned long sender, unsigned long target,
                                                  unsigned long request);
    static QDomDocument createPlaybackCurrentShowReply(unsigned long sender, unsigned long target,
                                                       unsigned long request, QString show);
    // A region of 0 is written like any other number and has no special handling here.
    static QDomDocument createPlaybackSetRegion(unsigned long sender, unsigned long target,
                                                unsigned long request, unsigned long region);
    static QDomDocument createPlaybackGetRegion(unsigned long sender, unsigned long target,
                                                unsigned long request);
    static QDomDocument createPlaybackGetRegionReply(unsigned long sender, unsigned long target,
                                                     unsigned long request, unsigned long region);
    static QDomDocument createPlaybackGetDroppedFrames(unsigned long sender, unsigned long target,
                                                       unsigned long request);
    // The count is cut to 32 bits: where long has 64 bits, 4294967296 is written as 0.
    static QDomDocument createPlaybackGetDroppedFramesReply(unsigned long sender, unsigned long target,
                                                            unsigned long request, unsigned long dropped);
    static QDomDocument createPlaybackLoadGamma(unsigned long sender, unsigned long target,
                                                unsigned long request, QString gamma);

    // Log texts.
    static QDomDocument createStatus(unsigned long sender, const QString &text);
    // Needs only the sender. Target and request are 0, so nothing but the wording ties the text to
    // an earlier command.
    static QDomDocument createError(unsigned long sender, const QString &text);

    // Serial port and schedules.
    static QDomDocument createSetSerialPort(unsigned long sender, unsigned long target, unsigned long request,
                                            QString &port);
    static QDomDocument createListSchedule(unsigned long sender, unsigned long target, unsigned long request);
    // Dates are converted to local time while writing, so the items may hold them in another time
    // zone. An invalid date becomes an empty field, not an error.
    static QDomDocument createListScheduleReply(unsigned long sender, unsigned long target,
                                                unsigned long request, QList<ScheduleItem> items);

    // Control of the central manager.
    static QDomDocument createReloadConfig(unsigned long sender, unsigned long request, QString config);
    static QDomDocument createStop(unsigned long sender);
    // Sends the wanted state and not a toggle, so repeating a call with the same flag asks for the
    // same state again.
    static QDomDocument createPause(unsigned long sender, bool pause);
    static QDomDocument createHold(unsigned long sender);

    // Connections, FTP details and the system date.
    static QDomDocument createListConnections(unsigned long sender, unsigned long request);
    // Each connection becomes one Connection element with its name, type and two ids, so an empty
    // list gives an empty body.
    static QDomDocument createListConnectionsReply(unsigned long sender, unsigned long target,
                                                   unsigned long request, QList<ConnectionDefinition> connections);
    static QDomDocument createGetFtp(unsigned long sender, unsigned long request);
    // Empty strings still produce their fields, so the reply has the same four elements whatever
    // is set.
    static QDomDocument createGetFtpReply(unsigned long sender, unsigned long target, unsigned long request,
                                          QString user, QString password, QString path, QString basePath);
    static QDomDocument createGetDate(unsigned long sender, unsigned long request);
    // The date is passed on unchanged, so sender and receiver have to agree on its format.
    static QDomDocument createGetDateReply(unsigned long sender, unsigned long target, unsigned long request,
                                           QString date);
};

#endif
