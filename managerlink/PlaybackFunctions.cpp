/*
 * Turns playback commands and their replies into messages and passes them to the link. Apart from
 * the intensity request, each sender works the same way: it gives the link's m_senderID and its
 * own arguments to a Message::createPlayback builder and returns what send reports for the result.
 * The intensity request goes through the relative intensity sender instead. No argument is
 * checked, converted or remembered on the way, so the builders get the caller's values exactly as
 * given.
 */
#include "ManagerLink.h"

#include "MessageConstructor.h"

// Playback senders.

bool ManagerLink::sendPlaybackOffMessage(unsigned long t, unsigned long r, TransitionType transType,
                                         unsigned long transTime)
{
    // The bool is send's result for this one message, not the outcome of the command; that outcome
    // travels in the success argument of the reply sender below.
    return send(Message::createPlaybackOff(m_senderID, t, r, transType, transTime));
}
bool ManagerLink::sendPlaybackOffReplyMessage(unsigned long t, unsigned long r, bool success)
{
    return send(Message::createPlaybackOffReply(m_senderID, t, r, success));
}
bool ManagerLink::sendPlaybackRelativeIntensityMessage(unsigned long t, unsigned long r, int change)
{
    return send(Message::createPlaybackRelativeIntensity(m_senderID, t, r, change));
}
// Asking the intensity is a relative change of 0.
bool ManagerLink::sendPlaybackGetIntensityMessage(unsigned long t, unsigned long r)
{
    // The receiver gets the same kind of message as for a real adjustment, so any change to the
    // relative sender changes this request too.
    return sendPlaybackRelativeIntensityMessage(t, r, 0);
}
bool ManagerLink::sendPlaybackAbsoluteIntensityMessage(unsigned long t, unsigned long r, int intensity)
{
    // Takes the level itself where the relative sender takes a difference. Both are plain int, so
    // the compiler cannot catch a mix-up.
    return send(Message::createPlaybackAbsoluteIntensity(m_senderID, t, r, intensity));
}
bool ManagerLink::sendPlaybackIntensityReplyMessage(unsigned long t, unsigned long r, int intensity)
{
    return send(Message::createPlaybackIntensityReply(m_senderID, t, r, intensity));
}
bool ManagerLink::sendPlaybackPlayShowMessage(unsigned long t, unsigned long r, QString show, QString name,
                                              TransitionType transType, unsigned long transTime)
{
    // The show comes before the name here, while the load senders below take the name first. Both
    // are QString, so swapped arguments still compile.
    return send(Message::createPlaybackPlayShow(m_senderID, t, r, show, name, transType, transTime));
}
bool ManagerLink::sendPlaybackPlayShowReplyMessage(unsigned long t, unsigned long r, QString show, bool success)
{
    return send(Message::createPlaybackPlayShowReply(m_senderID, t, r, show, success));
}
bool ManagerLink::sendPlaybackLoadMapMessage(unsigned long t, unsigned long r, QString name, QString map)
{
    return send(Message::createPlaybackLoadMap(m_senderID, t, r, name, map));
}
bool ManagerLink::sendPlaybackLoadMapReplyMessage(unsigned long t, unsigned long r, QString map, bool success)
{
    // Carries the map and the outcome but not the name that went with the load request.
    return send(Message::createPlaybackLoadMapReply(m_senderID, t, r, map, success));
}
bool ManagerLink::sendPlaybackLoadShowMessage(unsigned long t, unsigned long r, QString name, QString show)
{
    return send(Message::createPlaybackLoadShow(m_senderID, t, r, name, show));
}
bool ManagerLink::sendPlaybackLoadShowReplyMessage(unsigned long t, unsigned long r, QString show, bool success)
{
    return send(Message::createPlaybackLoadShowReply(m_senderID, t, r, show, success));
}
bool ManagerLink::sendPlaybackListShowsMessage(unsigned long t, unsigned long r)
{
    return send(Message::createPlaybackListShows(m_senderID, t, r));
}
bool ManagerLink::sendPlaybackListShowsReplyMessage(unsigned long t, unsigned long r, QStringList shows)
{
    // The whole list goes into one message however many shows there are, and an empty list is not
    // held back.
    return send(Message::createPlaybackListShowsReply(m_senderID, t, r, shows));
}
bool ManagerLink::sendPlaybackListMapMessage(unsigned long t, unsigned long r)
{
    return send(Message::createPlaybackListMap(m_senderID, t, r));
}
bool ManagerLink::sendPlaybackListMapReplyMessage(unsigned long t, unsigned long r, QString map)
{
    // A single string, unlike the list that the shows reply takes.
    return send(Message::createPlaybackListMapReply(m_senderID, t, r, map));
}
bool ManagerLink::sendPlaybackSetRateMessage(unsigned long t, unsigned long r, double rate)
{
    // The rate goes to the builder as a double, unrounded; zero and negative values are not
    // stopped here.
    return send(Message::createPlaybackSetRate(m_senderID, t, r, rate));
}
bool ManagerLink::sendPlaybackGetRateMessage(unsigned long t, unsigned long r)
{
    return send(Message::createPlaybackGetRate(m_senderID, t, r));
}
bool ManagerLink::sendPlaybackGetRateReplyMessage(unsigned long t, unsigned long r, double rate)
{
    return send(Message::createPlaybackGetRateReply(m_senderID, t, r, rate));
}
bool ManagerLink::sendPlaybackListEffectsMessage(unsigned long t, unsigned long r)
{
    return send(Message::createPlaybackListEffects(m_senderID, t, r));
}
bool ManagerLink::sendPlaybackGetEffectsReplyMessage(unsigned long t, unsigned long r, QStringList effects,
                                                     QStringList versions)
{
    // Despite the Get in its name, this builds the ListEffects reply and so pairs with
    // sendPlaybackListEffectsMessage. The lengths of the two lists are not compared.
    return send(Message::createPlaybackListEffectsReply(m_senderID, t, r, effects, versions));
}
bool ManagerLink::sendPlaybackCurrentShowMessage(unsigned long t, unsigned long r)
{
    return send(Message::createPlaybackCurrentShow(m_senderID, t, r));
}
bool ManagerLink::sendPlaybackCurrentShowReplyMessage(unsigned long t, unsigned long r, QString show)
{
    return send(Message::createPlaybackCurrentShowReply(m_senderID, t, r, show));
}
bool ManagerLink::sendPlaybackSetRegionMessage(unsigned long t, unsigned long r, unsigned long region)
{
    return send(Message::createPlaybackSetRegion(m_senderID, t, r, region));
}
bool ManagerLink::sendPlaybackGetRegionMessage(unsigned long t, unsigned long r)
{
    return send(Message::createPlaybackGetRegion(m_senderID, t, r));
}
bool ManagerLink::sendPlaybackGetRegionReplyMessage(unsigned long t, unsigned long r, unsigned long region)
{
    return send(Message::createPlaybackGetRegionReply(m_senderID, t, r, region));
}
bool ManagerLink::sendPlaybackGetDroppedFramesMessage(unsigned long t, unsigned long r)
{
    return send(Message::createPlaybackGetDroppedFrames(m_senderID, t, r));
}
bool ManagerLink::sendPlaybackGetDroppedFramesReplyMessage(unsigned long t, unsigned long r, unsigned long dropped)
{
    return send(Message::createPlaybackGetDroppedFramesReply(m_senderID, t, r, dropped));
}
bool ManagerLink::sendPlaybackLoadGammaMessage(unsigned long t, unsigned long r, QString gammaPath)
{
    // Only the path text is sent; the file is neither opened nor looked for here.
    return send(Message::createPlaybackLoadGamma(m_senderID, t, r, gammaPath));
}
