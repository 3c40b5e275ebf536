/*
 * Builds the datagrams a supply sends back and reads the leading fields of the ones it receives.
 * Each reply builder starts with header(), which lays down the same 12 bytes, then appends its own
 * fields, little-endian unless noted, and pads where a later field needs a fixed offset.
 * packetType() and deviceAddress() read the offsets that header() writes, so they work on requests
 * and replies alike. The functions share no state.
 */
#include "FakeSupplyReplies.h"

#include <QHostAddress>
#include <QtEndian>

namespace FakeSupplyReplies {

namespace {

void append16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian<quint16>(v, b);
    out.append(b, 2);
}

void append32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    out.append(b, 4);
}

// The size is the total length wanted, not the number of bytes to add; a longer array is left as
// it is.
void padTo(QByteArray &out, int size)
{
    if (out.size() < size)
        out.append(size - out.size(), '\0');
}

} // namespace

// Four bytes, two, two and four: the type lands at offset 6, the address at 8, and the body starts
// at 12.
QByteArray header(quint16 type, quint32 deviceAddress)
{
    QByteArray out;
    append32(out, 0x4ADC0104);
    append16(out, 1);
    append16(out, type);
    append32(out, deviceAddress);
    return out;
}

QByteArray discoverReply(quint32 address, const QByteArray &mac, quint16 protocol, quint32 serial,
                         quint32 universe, const QByteArray &version, const QByteArray &id)
{
    // The address goes in twice with opposite byte orders: 0x7F000002 is 02 00 00 7F in the header
    // and 7F 00 00 02 in the body.
    QByteArray out = header(0x0002, address);
    char net[4];
    qToBigEndian<quint32>(address, net);
    out.append(net, 4);
    // A long MAC is cut and a short one zero-filled, so the protocol stays at offset 22 (12 + 4 +
    // 6).
    out.append(mac.left(6));
    padTo(out, 22);
    append16(out, protocol);
    append32(out, serial);
    append32(out, universe);
    out.append(version);
    out.append('\0');
    out.append(id);
    out.append('\0');
    return out;
}

QByteArray portsReply(quint32 address, const QList<PortEntry> &ports, int count)
{
    QByteArray out = header(0x000B, address);
    // An explicit count may disagree with the entries that follow, which lets a test send an
    // inconsistent reply.
    out.append(char(count < 0 ? ports.size() : count));
    padTo(out, 16);
    for (const PortEntry &p : ports) {
        out.append(char(p.number));
        out.append(char(p.type));
        // Makes each entry 8 bytes long, so entry i starts at 16 + 8 * i.
        out.append(6, '\0');
    }
    return out;
}

QByteArray blinkScanReply(quint32 address, quint32 serial)
{
    QByteArray out = header(0x0202, address);
    append32(out, serial);
    return out;
}

QByteArray eeReadReply(quint32 address, quint32 serial, quint16 eepromAddress, quint8 byte)
{
    QByteArray out = header(0x0204, address);
    append32(out, serial);
    append16(out, eepromAddress);
    out.append(char(byte));
    out.append('\0');
    return out;
}

QByteArray xgBlinkScanReply(quint32 address, quint8 port, const QByteArray &serial6)
{
    QByteArray out = header(0x0205, address);
    out.append(char(port));
    out.append('\0');
    out.append(serial6.left(6));
    padTo(out, 20);
    return out;
}

QByteArray zrScanReply(quint32 address, quint8 port1, quint8 port2)
{
    QByteArray out = header(0x0206, address);
    out.append(char(port1));
    out.append(char(port2));
    padTo(out, 16);
    return out;
}

QByteArray valueReply(quint32 address, quint16 key, quint32 value)
{
    QByteArray out = header(0x0106, address);
    append16(out, key);
    append16(out, 0);
    append32(out, value);
    return out;
}

QByteArray blinkScan2Reply(quint32 address, quint8 more, const QList<BlinkScan2Entry> &entries,
                           int count)
{
    QByteArray out = header(0x0208, address);
    out.append(char(count < 0 ? entries.size() : count));
    out.append(char(more));
    padTo(out, 16);
    for (const BlinkScan2Entry &e : entries) {
        // The length covers the values only, not the 4 bytes before them: three values give 12.
        const int length = e.length < 0 ? 4 * e.values.size() : e.length;
        const int start = out.size();
        out.append(char(e.port));
        out.append(char(e.kind));
        out.append(char(length));
        out.append('\0');
        for (quint32 v : e.values)
            append32(out, v);
        // The next entry begins length + 4 bytes after this one.
        padTo(out, start + 4 + length);
        // An explicit length wins over the values: two values with length 4 keep only the first,
        // one value with length 12 gets 8 zero bytes after it.
        out.truncate(start + 4 + length);
    }
    return out;
}

quint16 packetType(const QByteArray &datagram)
{
    // A datagram too short to hold the field yields 0 instead of a read past its end.
    return datagram.size() >= 8 ? qFromLittleEndian<quint16>(datagram.constData() + 6) : 0;
}

quint32 deviceAddress(const QByteArray &datagram)
{
    return datagram.size() >= 12 ? qFromLittleEndian<quint32>(datagram.constData() + 8) : 0;
}

quint32 ipv4(const char *dotted)
{
    QHostAddress a;
    if (!a.setAddress(QString::fromLatin1(dotted)) || a.protocol() != QHostAddress::IPv4Protocol)
        return 0;
    return a.toIPv4Address();
}

} // namespace FakeSupplyReplies
