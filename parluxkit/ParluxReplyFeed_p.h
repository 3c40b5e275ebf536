#ifndef PARLUXKIT_PARLUXREPLYFEED_P_H
#define PARLUXKIT_PARLUXREPLYFEED_P_H

class Parlux;

// Private to the library, its tests and fuzz targets: hands one datagram to
// a Parlux object's reply decoding exactly as its poll would have received
// it, without a socket. The signals are emitted inside the call.
class ParluxReplyFeed
{
public:
    static void feed(Parlux &parlux, const unsigned char *data, int len);
};

#endif
