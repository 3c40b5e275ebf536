#ifndef ZELM_PREVIEWTARGET_H
#define ZELM_PREVIEWTARGET_H

#include <QHostAddress>

// Whether the template editors' preview has a supply to send to. The
// previous toolkit took 0.0.0.0 for the null address: a supply at that
// address is no target.
inline bool isPreviewTarget(const QHostAddress &address)
{
    return !address.isNull() && address.toIPv4Address() != 0;
}

#endif
