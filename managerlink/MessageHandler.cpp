/*
 * Turns one parsed inbound message into Qt signals: the command number selects a case, the case
 * reads its fields from the body through the MessageFields readers, and the result is emitted or
 * handed to a handler method. A message whose target is not this link's own ID ends in an error
 * before any field is read. The sender and request IDs travel with many of the signals, so a
 * receiver can match a message to its peer and request. A number that does not parse is handled
 * per command: some cases drop the signal, others still emit it with 0.
 */
#include "ManagerLink.h"

#include "MessageConstructor.h"
#include "MessageFields.h"

using namespace MessageFields;

namespace {

// Four decimal groups of one to three digits, each up to 255, or an IPv6
// text. The toolkit alone would also take "1", "10.1" and octal groups.
QHostAddress keypadAddress(const QString &text)
{
    // A colon cannot occur in dotted IPv4 text, so it selects the IPv6 path; text the toolkit
    // cannot parse there gives a null address.
    if (text.contains(QLatin1Char(':')))
        return QHostAddress(text);
    // Empty groups are kept by the split: "10..0.1" still yields four groups, which is why the
    // loop also tests for an empty one. Empty text yields a single group and so a null address.
    const QStringList groups = text.split(QLatin1Char('.'));
    if (groups.size() != 4)
        return QHostAddress();
    quint32 value = 0;
    for (const QString &group : groups) {
        if (group.isEmpty() || group.size() > 3)
            return QHostAddress();
        // Only ASCII digits pass, so a sign or a blank, as in "+1", is refused here instead of
        // being left to toUInt.
        for (const QChar c : group)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QHostAddress();
        // At most three digits remain, so this cannot overflow, and base 10 applies despite
        // leading zeros: "010" is 10.
        const uint byte = group.toUInt();
        if (byte > 255)
            return QHostAddress();
        value = value << 8 | byte;
    }
    return QHostAddress(value);
}

} // namespace

// The body may be a null element, since parseHeader succeeds without a Body. Its fields then read
// as empty text, flags as false, and numbers as invalid.
void ManagerLink::handleMessage(unsigned long senderID, unsigned long targetID, unsigned long requestID,
                                unsigned long command, QDomElement &body)
{
    // An unreadable TargetID was already turned into 0 by parseHeader, so it is compared here as
    // 0.
    if (targetID != m_senderID) {
        emit errorMessage(tr("Received message for targetID %1, discarding...").arg(targetID));
        return;
    }
    const unsigned long s = senderID;
    const unsigned long r = requestID;
    // Scratch variables shared by the cases. Each reader overwrites both its value and raw, with 0
    // for a failed conversion, and raw keeps the received text for the error message.
    QString raw;
    unsigned long u = 0;
    int i = 0;
    double d = 0.0;
    switch (command) {
    case 4:
        // Set before the signals, so that a directly connected slot already sees the registered
        // state.
        m_state = StateRegistered;
        emit registered();
        emit connected();
        break;
    case 5:
        emit errorMessage(tr("Received unregistered message!"));
        break;
    case 6:
        heartbeat();
        break;
    case 9:
        emit shutdownProcess();
        break;
    case 10: {
        // Held in a local because the signal and the reply carry the same text. A missing Name is
        // announced and answered as an empty string.
        const QString name = text(body, "Name");
        emit setProcessName(s, name);
        sendSetProcessNameReplyMessage(name);
        break;
    }
    case 13:
        emit getVersion(s, r);
        break;
    case 14:
        emit version(s, r, text(body, "Version"));
        break;
    case 15:
        // Only the exact text "True" counts as true, so "true", "1" or a missing Pause all emit
        // false.
        emit pauseProcess(flag(body, "Pause"));
        break;
    case 17:
        emit getPauseReply(s, flag(body, "Pause"));
        break;
    case 51:
        // A missing Trigger fails like a malformed one, because empty text does not convert. The
        // case ends there, so a 0 that reaches receivers was really sent.
        if (!unsignedValue(body, "Trigger", u, raw)) {
            emit errorMessage(tr("Invalid trigger event reply trigger value: %1").arg(raw));
            break;
        }
        emit triggerEventReply(r, u, flag(body, "Success"));
        break;
    case 53:
        emit offEventReply(flag(body, "Success"));
        break;
    case 56: {
        const bool success = flag(body, "Success");
        // No break here, unlike the trigger reply: after the error the signal still goes out with
        // 0, so the Success flag is not lost.
        if (!intValue(body, "Value", i, raw))
            emit errorMessage(tr("Invalid value in intensity event reply: %1").arg(raw));
        emit intensityEventReply(i, success);
        break;
    }
    case 58:
        handleEventListReply(r, body);
        break;
    case 60:
        handlePlaybackOffMessage(s, r, body);
        break;
    case 61:
        emit playbackOffReply(s, r, flag(body, "Success"));
        break;
    case 62:
        // Read as signed, so a change such as "-10" is valid.
        if (!intValue(body, "Change", i, raw)) {
            emit errorMessage(tr("Invalid playback relative intensity change value: %1").arg(raw));
            break;
        }
        emit playbackRelativeIntensity(s, r, i);
        break;
    case 63:
        if (!intValue(body, "Intensity", i, raw)) {
            emit errorMessage(tr("Invalid playback absolute intensity change value: %1").arg(raw));
            break;
        }
        emit playbackAbsoluteIntensity(s, r, i);
        break;
    case 64:
        if (!intValue(body, "Intensity", i, raw)) {
            emit errorMessage(tr("Invalid playback intensity reply value: %1").arg(raw));
            break;
        }
        emit playbackIntensityReply(s, r, i);
        break;
    case 65:
        handlePlaybackPlayMessage(s, r, body);
        break;
    case 66:
        emit playbackPlayShowReply(s, r, flag(body, "Success"));
        break;
    case 67: {
        const QString map = text(body, "Map");
        emit playbackLoadMap(s, r, map, text(body, "Name"));
        break;
    }
    case 68:
        emit playbackLoadMapReply(s, r, flag(body, "Success"));
        break;
    case 69: {
        const QString show = text(body, "Show");
        emit playbackLoadShow(s, r, show, text(body, "Name"));
        break;
    }
    case 70:
        emit playbackLoadShowReply(s, r, flag(body, "Success"));
        break;
    case 71:
        emit playbackListShows(s, r);
        break;
    case 72:
        handleListShowsReply(s, r, body);
        break;
    case 73:
        emit playbackListMap(s, r);
        break;
    case 74:
        emit playbackListMapReply(s, r, text(body, "Map"));
        break;
    case 75:
        emit playbackSetPath(s, r, text(body, "Path"));
        break;
    // Both commands carry the same Rate field and share its check; the command number then picks
    // the set or the reply signal.
    case 76:
    case 78:
        if (!doubleValue(body, "Rate", d, raw)) {
            emit errorMessage(tr("Invalid playback rate: %1").arg(raw));
            break;
        }
        if (command == 76)
            emit playbackSetRate(s, r, d);
        else
            emit playbackGetRateReply(s, r, d);
        break;
    case 77:
        emit playbackGetRate(s, r);
        break;
    case 79:
        emit playbackListEffects(s, r);
        break;
    case 80:
        handlePlaybackListEffectsReply(s, r, body);
        break;
    case 81:
        emit playbackCurrentShow(s, r);
        break;
    case 82:
        emit playbackCurrentShowReply(s, r, text(body, "Show"));
        break;
    case 83:
    // Shares one parse in the same way as the rate commands.
    case 85:
        if (!unsignedValue(body, "Region", u, raw)) {
            emit errorMessage(tr("Invalid playback region: %1").arg(raw));
            break;
        }
        if (command == 83)
            emit playbackSetRegion(s, r, u);
        else
            emit playbackGetRegionReply(s, r, u);
        break;
    case 84:
        emit playbackGetRegion(s, r);
        break;
    case 86:
        emit playbackGetDroppedFrames(s, r);
        break;
    case 87:
        if (!unsignedValue(body, "Dropped", u, raw)) {
            emit errorMessage(tr("Invalid dropped frames count: %1").arg(raw));
            break;
        }
        emit playbackGetDroppedFramesReply(s, r, u);
        break;
    case 88:
        emit playbackLoadGamma(s, r, text(body, "Gamma"));
        break;
    case 90:
        emit statusMessage(text(body, "Log"));
        break;
    case 91:
        // The peer's log text leaves through the same signal as the parse errors raised here.
        emit errorMessage(text(body, "Log"));
        break;
    case 100: {
        const QString port = text(body, "Port");
        // Covers a missing Port as well as an empty one, since both read as empty text.
        if (port.isEmpty()) {
            emit errorMessage(tr("No serial port specified in set port"));
            break;
        }
        emit serialSetPort(port);
        break;
    }
    case 105: {
        // Only the trigger number is checked; dtstart and rrule are passed on as received.
        if (!unsignedValue(body, "TriggerID", u, raw)) {
            emit errorMessage(tr("Invalid TriggerID value: %1").arg(raw));
            break;
        }
        const QString dtstart = text(body, "dtstart");
        const QString rrule = text(body, "rrule");
        emit scheduleEvent(s, r, text(body, "Name"), dtstart, rrule, u);
        break;
    }
    case 106:
        emit listSchedule(s, r);
        break;
    case 107:
        handleListScheduleReply(s, r, body);
        break;
    case 113:
        emit hold();
        break;
    case 121:
        handleConnectionsReply(r, body);
        break;
    case 123: {
        const QString user = text(body, "FtpUser");
        const QString pass = text(body, "FtpPassword");
        const QString path = text(body, "FtpPath");
        emit ftpInfo(r, user, pass, path, text(body, "BasePath"));
        break;
    }
    case 125:
        emit dateInfo(r, text(body, "Date"));
        break;
    case 140: {
        // Nothing in this case stops the signal: an unusable address arrives as a null
        // QHostAddress, and an unreadable serial number or event ID as 0.
        const QHostAddress address = keypadAddress(text(body, "Address"));
        unsigned long serial = 0;
        unsignedValue(body, "SerialNumber", serial, raw);
        unsigned long eventID = 0;
        unsignedValue(body, "EventID", eventID, raw);
        emit loadKeypad(s, address, serial, text(body, "Name"), eventID);
        break;
    }
    case 141:
        emit reconnect(s);
        break;
    default:
        // Also reached by numbers that fall in the gaps between the cases, such as 16.
        emit errorMessage(tr("Unhandled command %1").arg(command));
        break;
    }
}

// A bad transition time does not cancel the command: "-5" or a missing field is reported, then
// playbackOff is emitted with time 0.
void ManagerLink::handlePlaybackOffMessage(unsigned long senderID, unsigned long requestID, QDomElement &body)
{
    unsigned long time = 0;
    QString raw;
    if (!unsignedValue(body, "TransitionTime", time, raw))
        emit errorMessage(tr("Invalid transition time: %1").arg(raw));
    const TransitionType type = Message::convertFromTransitionType(text(body, "TransitionType"));
    emit playbackOff(senderID, requestID, type, time);
}

// Treats the transition time as the off command does, so the show is still requested, with time 0,
// after an error. Show and Name are passed on unchecked and may be empty.
void ManagerLink::handlePlaybackPlayMessage(unsigned long senderID, unsigned long requestID, QDomElement &body)
{
    unsigned long time = 0;
    QString raw;
    if (!unsignedValue(body, "TransitionTime", time, raw))
        emit errorMessage(tr("Invalid transition time: %1").arg(raw));
    const TransitionType type = Message::convertFromTransitionType(text(body, "TransitionType"));
    const QString show = text(body, "Show");
    const QString name = text(body, "Name");
    emit playbackPlayShow(senderID, requestID, show, name, type, time);
}
