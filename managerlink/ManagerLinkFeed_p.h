#ifndef MANAGERLINK_MANAGERLINKFEED_P_H
#define MANAGERLINK_MANAGERLINKFEED_P_H

#include <QtGlobal>

class ManagerLink;

// Private to the library, its tests and fuzz targets: makes a connected
// stream socket (a socketpair end will do) the link's command connection,
// as if discovery had found the manager and the connection had opened, so
// that the inbound stream runs through the framing, the envelope and the
// dispatch without a network. Replies are written to the same socket, in
// UTF-16LE when unicode is set, else as 8-bit text.
class ManagerLinkFeed
{
public:
    static bool adoptCommandSocket(ManagerLink &link, qintptr descriptor, bool unicode);
};

#endif
