#ifndef FAKESUPPLY_FAKESUPPLYREPLIES_H
#define FAKESUPPLY_FAKESUPPLYREPLIES_H

#include <QByteArray>
#include <QList>

#include <cstdint>

// The datagrams a supply answers with, byte for byte. Addresses are IPv4
// numbers, first octet most significant. Written from the reply formats, not
// from the library, so that the two check each other.
namespace FakeSupplyReplies {

QByteArray header(quint16 type, quint32 deviceAddress);

QByteArray discoverReply(quint32 address, const QByteArray &mac, quint16 protocol, quint32 serial,
                         quint32 universe, const QByteArray &version, const QByteArray &id);

struct PortEntry
{
    quint8 number;
    quint8 type;
};
// count < 0: the number of entries; else the count byte as given.
QByteArray portsReply(quint32 address, const QList<PortEntry> &ports, int count = -1);

QByteArray blinkScanReply(quint32 address, quint32 serial);
QByteArray eeReadReply(quint32 address, quint32 serial, quint16 eepromAddress, quint8 byte);
QByteArray xgBlinkScanReply(quint32 address, quint8 port, const QByteArray &serial6);
QByteArray zrScanReply(quint32 address, quint8 port1, quint8 port2);
QByteArray valueReply(quint32 address, quint16 key, quint32 value);

struct BlinkScan2Entry
{
    quint8 port;
    quint8 kind;
    QList<quint32> values;
    int length = -1; // the length byte; < 0: 4 per value
};
// count < 0: the number of entries; else the count byte as given.
QByteArray blinkScan2Reply(quint32 address, quint8 more, const QList<BlinkScan2Entry> &entries,
                           int count = -1);

// Fields of a received request.
quint16 packetType(const QByteArray &datagram);
quint32 deviceAddress(const QByteArray &datagram);

quint32 ipv4(const char *dotted); // "127.0.0.2" -> 0x7F000002, 0 if it does not parse

} // namespace FakeSupplyReplies

#endif
