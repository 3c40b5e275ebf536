/*
 * Talks to the supplies over UDP: the senders build little-endian request datagrams, and a 500 ms
 * timer drains the same socket and turns replies into signals. The blocking queries read that
 * socket too, so they stop the timer first and restart it afterwards. Senders return 1 once the
 * datagram was handed to the system and 0 when it was refused, which says nothing about whether a
 * supply acted on it. Signals are emitted from inside the drain, so a receiver may even delete the
 * object there.
 */
#include "Parluxkit.h"

#include "ParluxFirmware_p.h"
#include "ParluxReplyFeed_p.h"
#include "ParluxSocket.h"

#include <QPointer>
#include <QSysInfo>
#include <QTimer>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define PARLUX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PARLUX_ASAN 1
#endif
#endif

#ifdef PARLUX_ASAN
#include <sanitizer/asan_interface.h>
// Under AddressSanitizer the part of a receive buffer past the datagram is
// poisoned, so that a parser reading beyond the received length is caught.
#define PARLUX_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define PARLUX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
// Both arguments are still used, so variables needed only for poisoning cause no warnings in
// ordinary builds.
#define PARLUX_POISON(p, n) ((void)(p), (void)(n))
#define PARLUX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

using namespace ParluxFirmware;

namespace {

constexpr int PollIntervalMs = 500;

// These four work at any alignment and on either host byte order, so fields can sit at odd offsets
// in a byte buffer.
void put16(unsigned char *at, quint16 value) { qToLittleEndian<quint16>(value, at); }
void put32(unsigned char *at, quint32 value) { qToLittleEndian<quint32>(value, at); }
quint16 get16(const unsigned char *at) { return qFromLittleEndian<quint16>(at); }
quint32 get32(const unsigned char *at) { return qFromLittleEndian<quint32>(at); }

// An address text as inet_addr parses it: the address as a number (first
// octet most significant) and in network order.
bool parseAddress(const char *text, quint32 *number, in_addr_t *network = nullptr)
{
    if (!text)
        return false;
    const in_addr_t address = ::inet_addr(text);
    if (address == INADDR_NONE)
        return false;
    if (number)
        *number = ntohl(address);
    if (network)
        *network = address;
    return true;
}

// The request frames refuse data they cannot hold instead of overrunning
// the request buffer.
bool dataFits(const unsigned char *data, long long n, int limit)
{
    // The count arrives as long long so that an unsigned 0xFFFFFFFF stays a large number and is
    // refused, instead of turning into -1. A null pointer is accepted only with a count of 0.
    return n >= 0 && n <= limit && (data || n == 0);
}

// The check word of the hardware-address requests: the first four bytes of
// the MAC as a big-endian number, masked.
quint32 checkWord(const char *mac)
{
    // Read as unsigned, since a plain char of 0x80 or more could sign-extend into the higher
    // bytes. A MAC starting 00 11 22 33 gives 0x00112233, masked to 0x6D3A5BC6.
    const auto *m = reinterpret_cast<const unsigned char *>(mac);
    return ((quint32(m[0]) << 24) | (quint32(m[1]) << 16) | (quint32(m[2]) << 8) | m[3])
           ^ CheckMask;
}

// A zero-terminated text inside [from, end): at most maxChars characters,
// cut at the end of the datagram. Returns the offset after its terminator
// (end when the datagram ends first).
int takeText(const unsigned char *data, int from, int end, char *out, int maxChars)
{
    int zero = from;
    while (zero < end && data[zero] != 0)
        ++zero;
    // Only the copy is limited to maxChars; the returned offset still follows the real terminator,
    // so a text after an overlong one is found correctly. The out buffer needs maxChars + 1 bytes.
    // When from equals end, the result is an empty text.
    const int n = std::min(zero - from, maxChars);
    if (n > 0)
        std::memcpy(out, data + from, size_t(n));
    out[n] = 0;
    return zero < end ? zero + 1 : end;
}

} // namespace

Parlux::Parlux(QObject *parent) : QObject(parent)
{
    // If this allocation fails the object lives on: every use of m_socket checks for null, and
    // sending then returns 0.
    m_socket = new (std::nothrow) ParluxSocket;
    if (!m_socket)
        qWarning("ASSERT: \"NULL != m_socket\" in %s (%d)", __FILE__, __LINE__);
    m_timer = new (std::nothrow) QTimer;
    if (!m_timer) {
        qWarning("In file %s, line %d: Out of memory", __FILE__, __LINE__);
        // Without a timer nothing is polled, but sending and the blocking queries still work.
        return;
    }
    // The timer has no parent, so the destructor deletes it. It fires only while the thread's
    // event loop runs.
    connect(m_timer, &QTimer::timeout, this, &Parlux::checkSocket);
    m_timer->setSingleShot(false);
    m_timer->start(PollIntervalMs);
}

Parlux::~Parlux()
{
    if (m_timer) {
        m_timer->stop();
        delete m_timer;
        m_timer = nullptr;
    }
    delete m_socket;
    m_socket = nullptr;
}

QString Parlux::getVersion()
{
    return QStringLiteral("1.8.0");
}

// Fills the first 12 bytes of buf: magic at 0, version at 4, type at 6 and device address at 8.
// Only the low 32 bits of the address are kept, and the caller provides the room.
void Parlux::createHeader(void *buf, unsigned short type, unsigned long deviceAddress)
{
    auto *p = static_cast<unsigned char *>(buf);
    put32(p, Magic);
    put16(p + 4, ProtocolVersion);
    put16(p + 6, type);
    put32(p + 8, quint32(deviceAddress));
}

unsigned long Parlux::swapDWord(unsigned long value)
{
    // On a little-endian host the value comes back unchanged; only a big-endian host swaps it.
    return qToLittleEndian(quint32(value));
}

unsigned short Parlux::swapWord(unsigned short value)
{
    return qToLittleEndian(quint16(value));
}

void Parlux::hostToParlux(unsigned char *field, unsigned long size)
{
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian || !field)
        return;
    // Other sizes are left untouched rather than reversed, as they are not single numeric fields.
    if (size == 2 || size == 4 || size == 8)
        std::reverse(field, field + size);
}

void Parlux::restartPoll()
{
    // Starting a running timer begins a new interval, so the next poll is a full 500 ms away.
    if (m_timer)
        m_timer->start(PollIntervalMs);
}

int Parlux::sendRequest(unsigned int address, const unsigned char *buf, int len)
{
    // The address text was parsed once already, by the caller.
    return m_socket ? m_socket->sendPacketTo(address, reinterpret_cast<const char *>(buf), len) : 0;
}

int Parlux::sendBroadcast(const unsigned char *buf, int len)
{
    return m_socket ? m_socket->sendBroadcastPacket(reinterpret_cast<const char *>(buf), len) : 0;
}

// The descriptor belongs to the caller and is not closed here. It must already be connected,
// because send takes no destination.
int Parlux::sendOnDescriptor(int socket, const unsigned char *buf, int len)
{
    if (socket < 0)
        return 0;
    // MSG_NOSIGNAL: a peer that has gone gives an error, not SIGPIPE.
    return ::send(socket, buf, size_t(len), MSG_NOSIGNAL) == -1 ? 0 : 1;
}

// ---------------------------------------------------------------- requests

namespace {

// A request with no body and the target in the header.
int targetOnly(const char *ip, unsigned short type, unsigned char *buf, quint32 *target)
{
    // A return of 0 means the address was refused and neither buf nor target is set; the callers
    // test it before sending.
    if (!parseAddress(ip, target))
        return 0;
    std::memset(buf, 0, 16);
    Parlux::createHeader(buf, type, *target);
    return 16;
}

} // namespace

int Parlux::sendDiscover(const char *address)
{
    in_addr_t network;
    if (!parseAddress(address, nullptr, &network))
        return 0;
    unsigned char buf[16] = {};
    createHeader(buf, Type::Discover, 0);
    std::memcpy(buf + 12, &network, 4);
    return sendBroadcast(buf, 16);
}

int Parlux::sendDiscoverPorts(const char *ip)
{
    unsigned char buf[16];
    quint32 target;
    const int len = targetOnly(ip, Type::DiscoverPorts, buf, &target);
    return len ? sendRequest(target, buf, len) : 0;
}

int Parlux::sendBlinkScan(const char *ip)
{
    unsigned char buf[16];
    quint32 target;
    const int len = targetOnly(ip, Type::BlinkScan, buf, &target);
    return len ? sendRequest(target, buf, len) : 0;
}

int Parlux::sendBlinkScan2(const char *ip)
{
    unsigned char buf[16];
    quint32 target;
    const int len = targetOnly(ip, Type::BlinkScan2, buf, &target);
    return len ? sendRequest(target, buf, len) : 0;
}

// Broadcast because the device is named by its MAC and not by an IP address. mac points to six raw
// bytes, not to text; bytes 22 and 23 stay zero as padding before the new address.
int Parlux::sendSetIP(const char *mac, const char *newIP)
{
    in_addr_t network;
    if (!mac || !parseAddress(newIP, nullptr, &network))
        return 0;
    unsigned char buf[28] = {};
    createHeader(buf, Type::SetIP, 0);
    put32(buf + 12, AddressGuardWord);
    std::memcpy(buf + 16, mac, 6);
    std::memcpy(buf + 24, &network, 4);
    return sendBroadcast(buf, 28);
}

int Parlux::sendSetUniverse(const char *ip, unsigned long universe)
{
    quint32 target;
    if (!parseAddress(ip, &target))
        return 0;
    unsigned char buf[20] = {};
    // The header's device address stays 0 here; the supply is picked by the datagram's destination
    // alone.
    createHeader(buf, Type::SetUniverse, 0);
    put32(buf + 12, AddressGuardWord);
    put32(buf + 16, quint32(universe));
    return sendRequest(target, buf, 20);
}

int Parlux::sendSetID(const char *ip, const char *text)
{
    quint32 target;
    if (!text || !parseAddress(ip, &target))
        return 0;
    // The field holds 32 bytes: a longer text is cut to 31 characters so
    // that its terminator stays inside the field.
    const int n = int(::strnlen(text, size_t(IDTextField - 1)));
    unsigned char buf[16 + IDTextField] = {};
    createHeader(buf, Type::SetID, 0);
    put32(buf + 12, AddressGuardWord);
    std::memcpy(buf + 16, text, size_t(n));
    // The length covers the 16 bytes before the text, the text and its terminator: "Lamp" sends 21
    // bytes, and a 31-character text fills all 48.
    return sendRequest(target, buf, n + 17);
}

int Parlux::sendSetMAC(const char *mac, unsigned long value)
{
    if (!mac)
        return 0;
    unsigned char buf[32] = {};
    createHeader(buf, Type::SetMAC, 0);
    put32(buf + 12, HardwareAddressGuardWord);
    // The check word is computed from the same MAC that follows at offset 20, so the two must be
    // changed together.
    put32(buf + 16, checkWord(mac));
    std::memcpy(buf + 20, mac, 6);
    put32(buf + 28, quint32(value));
    return sendBroadcast(buf, 32);
}

int Parlux::sendSetMAC2(const char *first, const char *second, unsigned long value)
{
    if (!first || !second)
        return 0;
    unsigned char buf[40] = {};
    createHeader(buf, Type::SetMAC2, 0);
    put32(buf + 12, HardwareAddressGuardWord);
    // The order on the wire is the reverse of the parameters: second goes first, at offset 20, and
    // is the one the check word covers. first follows at offset 28.
    put32(buf + 16, checkWord(second));
    std::memcpy(buf + 20, second, 6);
    std::memcpy(buf + 28, first, 6);
    put32(buf + 36, quint32(value));
    return sendBroadcast(buf, 40);
}

int Parlux::sendBlinkEERead(const char *ip, unsigned long serial, unsigned char address)
{
    quint32 target;
    if (!parseAddress(ip, &target))
        return 0;
    unsigned char buf[20] = {};
    createHeader(buf, Type::BlinkEERead, target);
    put32(buf + 12, quint32(serial));
    put16(buf + 16, address);
    // Does not wait: the answer arrives through the poll as signalBlinkEEReadResponse, whereas
    // getBlinkEERead blocks for it.
    return sendRequest(target, buf, 20);
}

int Parlux::sendSetValue(const char *ip, unsigned short key, unsigned long value)
{
    quint32 target;
    if (!parseAddress(ip, &target))
        return 0;
    unsigned char buf[20] = {};
    createHeader(buf, Type::SetValue, target);
    // The key takes two bytes; 14 and 15 stay zero so that the value starts at offset 16.
    put16(buf + 12, key);
    put32(buf + 16, quint32(value));
    return sendRequest(target, buf, 20);
}

int Parlux::sendDMXTimerSync()
{
    unsigned char buf[16] = {};
    createHeader(buf, Type::DMXTimerSync, 0);
    return sendBroadcast(buf, 16);
}

int Parlux::sendPortOutSync()
{
    unsigned char buf[16] = {};
    createHeader(buf, Type::PortOutSync, 0);
    return sendBroadcast(buf, 16);
}

// ------------------------------------------------------------- DMX frames

namespace {

// Returns the datagram length, or 0 when the data does not fit. The head is 21 bytes with the
// start code last, so the largest frame is 21 + 2027 = 2048 bytes, the whole request buffer.
int buildDMX(unsigned char *buf, quint32 word32, unsigned char startCode, unsigned short word,
             const unsigned char *data, int n)
{
    if (!dataFits(data, n, MaxDMXData))
        return 0;
    std::memset(buf, 0, 21);
    Parlux::createHeader(buf, Type::DMXFrame, 0);
    put16(buf + 14, word);
    put32(buf + 16, word32);
    buf[20] = startCode;
    if (n > 0)
        std::memcpy(buf + 21, data, size_t(n));
    return n + 21;
}

int buildPortDMX(unsigned char *buf, unsigned char port, quint32 subCode)
{
    // Clears 30 bytes though the head is only 20, so the short serial requests start with zeroed
    // fields. Every caller's buffer must therefore hold at least 30 bytes.
    std::memset(buf, 0, 30);
    Parlux::createHeader(buf, Type::DMXFrame, 0);
    buf[12] = port;
    // Tells the port requests apart: 0 carries DMX data, 1 a serial with four bytes, 2 a serial
    // with a 16-bit value, and 3 is the refresh with no body.
    put32(buf + 16, subCode);
    return 20;
}

void putReversedSerial(unsigned char *at, const unsigned char *serial)
{
    // Serials travel last byte first; handleDatagram undoes the same reversal for XG scan replies.
    for (int i = 0; i < 6; ++i)
        at[i] = serial[5 - i];
}

int buildPortOut(unsigned char *buf, quint32 word32, unsigned char port, unsigned int first,
                 unsigned int n, unsigned int second, const unsigned char *data)
{
    // Checked before the count is narrowed to 16 bits below; at most 2024 passes, so the count
    // field is exact.
    if (!dataFits(data, n, MaxPortOutData))
        return 0;
    std::memset(buf, 0, 24);
    Parlux::createHeader(buf, Type::PortOut, 0);
    put32(buf + 12, word32);
    buf[16] = port;
    put16(buf + 18, quint16(first));
    put16(buf + 20, quint16(n));
    put16(buf + 22, quint16(second));
    if (n > 0)
        std::memcpy(buf + 24, data, n);
    return int(n) + 24;
}

} // namespace

int Parlux::sendDMXFrame(const char *ip, unsigned char startCode, unsigned short word,
                         const unsigned char *data, int n)
{
    // This form fills the 32-bit word with all ones, as the descriptor form below does.
    return sendDMXFrame(ip, 0xFFFFFFFFul, startCode, word, data, n);
}

int Parlux::sendDMXFrame(const char *ip, unsigned long word32, unsigned char startCode,
                         unsigned short word, const unsigned char *data, int n)
{
    quint32 target;
    if (!parseAddress(ip, &target))
        return 0;
    unsigned char buf[RequestBufferSize];
    const int len = buildDMX(buf, quint32(word32), startCode, word, data, n);
    return len ? sendRequest(target, buf, len) : 0;
}

int Parlux::sendDMXFrame(unsigned long word32, unsigned char startCode, unsigned short word,
                         const unsigned char *data, int n)
{
    // The overloads differ in their first argument: unsigned long means broadcast with this word,
    // int means a descriptor. Passing an int variable as the word would select the descriptor
    // form.
    unsigned char buf[RequestBufferSize];
    const int len = buildDMX(buf, quint32(word32), startCode, word, data, n);
    return len ? sendBroadcast(buf, len) : 0;
}

int Parlux::sendDMXFrame(int socket, unsigned char startCode, unsigned short word,
                         const unsigned char *data, int n)
{
    unsigned char buf[RequestBufferSize];
    const int len = buildDMX(buf, 0xFFFFFFFFu, startCode, word, data, n);
    return len ? sendOnDescriptor(socket, buf, len) : 0;
}

int Parlux::sendDMXFrame(const char *ip, unsigned char port, const unsigned char *data, int n)
{
    quint32 target;
    if (!parseAddress(ip, &target) || !dataFits(data, n, MaxPortDMXData))
        return 0;
    unsigned char buf[RequestBufferSize];
    const int head = buildPortDMX(buf, port, 0);
    if (n > 0)
        std::memcpy(buf + head, data, size_t(n));
    // The head is one byte shorter than that of the start code form, so up to 2028 data bytes fit.
    return sendRequest(target, buf, head + n);
}

int Parlux::sendDMXFrame(const char *ip, unsigned char port, const unsigned char *serial,
                         const unsigned char *four)
{
    quint32 target;
    if (!serial || !four || !parseAddress(ip, &target))
        return 0;
    unsigned char buf[30];
    buildPortDMX(buf, port, 1);
    putReversedSerial(buf + 20, serial);
    std::memcpy(buf + 26, four, 4);
    // 20 head bytes, 6 of serial and 4 of data.
    return sendRequest(target, buf, 30);
}

int Parlux::sendDMXFrame(const char *ip, unsigned char port, const unsigned char *serial,
                         unsigned int value)
{
    quint32 target;
    if (!serial || !parseAddress(ip, &target))
        return 0;
    unsigned char buf[30];
    buildPortDMX(buf, port, 2);
    putReversedSerial(buf + 20, serial);
    put16(buf + 26, quint16(value));
    // Only 28 bytes are sent, since the value takes two bytes where the form above has four.
    return sendRequest(target, buf, 28);
}

int Parlux::sendXGRefresh(const char *ip, unsigned char port)
{
    quint32 target;
    if (!parseAddress(ip, &target))
        return 0;
    unsigned char buf[30];
    const int len = buildPortDMX(buf, port, 3);
    return sendRequest(target, buf, len);
}

int Parlux::sendPortOut(const char *ip, unsigned long word32, unsigned char port,
                        unsigned int first, unsigned int n, unsigned int second,
                        const unsigned char *data)
{
    quint32 target;
    if (!parseAddress(ip, &target))
        return 0;
    unsigned char buf[RequestBufferSize];
    const int len = buildPortOut(buf, quint32(word32), port, first, n, second, data);
    return len ? sendRequest(target, buf, len) : 0;
}

int Parlux::sendPortOut(unsigned long word32, unsigned char port, unsigned int first,
                        unsigned int n, unsigned int second, const unsigned char *data)
{
    unsigned char buf[RequestBufferSize];
    const int len = buildPortOut(buf, quint32(word32), port, first, n, second, data);
    return len ? sendBroadcast(buf, len) : 0;
}

int Parlux::sendPortOut(int socket, unsigned long word32, unsigned char port,
                        unsigned int first, unsigned int n, unsigned int second,
                        const unsigned char *data)
{
    unsigned char buf[RequestBufferSize];
    const int len = buildPortOut(buf, quint32(word32), port, first, n, second, data);
    return len ? sendOnDescriptor(socket, buf, len) : 0;
}

// ---------------------------------------------------------------- replies

void Parlux::checkSocket()
{
    // Restarted at the end, so the 500 ms count from the end of one drain to the start of the
    // next.
    if (m_timer)
        m_timer->stop();
    QPointer<Parlux> alive(this);
    unsigned char buf[PollBufferSize];
    // Bounded, so that a host flooding the socket cannot hold the drain; what
    // is left waits for the next poll.
    for (int i = 0; m_socket && i < MaxDatagramsPerPoll; ++i) {
        int len = 0;
        // An empty queue ends the drain, after a wait of at most 1 ms, so an idle poll is cheap.
        if (!m_socket->readPacket(reinterpret_cast<char *>(buf), PollBufferSize, &len, nullptr))
            break;
        PARLUX_POISON(buf + len, PollBufferSize - len);
        handleDatagram(buf, len);
        // Must come before the return below: buf is on the stack, and memory left poisoned would
        // raise false reports in later calls.
        PARLUX_UNPOISON(buf, PollBufferSize);
        if (!alive)
            return; // a receiver deleted us
    }
    restartPoll();
}

void ParluxReplyFeed::feed(Parlux &parlux, const unsigned char *data, int len)
{
    // As the poll receives it: at most a buffer's worth, the rest of the
    // buffer poisoned.
    unsigned char buf[PollBufferSize];
    // A negative length becomes 0 and a longer one is cut to 4096, as a receive into the poll
    // buffer would cut it.
    len = std::clamp(len, 0, PollBufferSize);
    if (len > 0)
        std::memcpy(buf, data, size_t(len));
    PARLUX_POISON(buf + len, PollBufferSize - len);
    parlux.handleDatagram(buf, len);
    PARLUX_UNPOISON(buf, PollBufferSize);
}

void Parlux::handleDatagram(const unsigned char *data, int len)
{
    // Every field is read only inside the received length; the magic and
    // the version are not looked at.
    if (len < HeaderSize)
        return;
    const quint16 type = get16(data + 6);
    // The address comes from the reply's header, not from the sender of the datagram.
    const unsigned long ip = get32(data + 8);

    switch (type) {
    case Type::DiscoverReply: {
        // The fixed part ends with the universe at bytes 28 to 31; both texts may be missing and
        // then come out empty.
        if (len < 32)
            return;
        char mac[6];
        std::memcpy(mac, data + 16, 6);
        // Unlike the other numbers of this reply, the address is in network order.
        const unsigned long address = qFromBigEndian<quint32>(data + 12);
        const unsigned short ver = get16(data + 22);
        const unsigned long sn = get32(data + 24);
        const unsigned long uni = get32(data + 28);
        char verText[512];
        char idText[512];
        // The second text starts wherever the first one ended. If the first has no terminator,
        // this is len and the second is empty.
        const int idStart = takeText(data, 32, len, verText, 511);
        takeText(data, idStart, len, idText, 511);
        emit signalDiscoverResponse(mac, address, sn, ver, uni, verText, idText);
        break;
    }
    case Type::DiscoverPortsReply: {
        if (len < 13)
            return;
        // Entries whose port number and type lie inside the datagram.
        const int fit = len >= 18 ? (len - 18) / 8 + 1 : 0;
        // Each entry uses two bytes of an 8-byte step from offset 16. With 34 bytes, (34 - 18) / 8
        // + 1 = 3 entries fit, so a declared 5 becomes 3 and the last byte read is 33.
        const int count = std::min<int>(data[12], fit);
        // The declared count is a single byte, so 256 slots are enough.
        unsigned char numbers[256];
        unsigned char types[256];
        for (int i = 0; i < count; ++i) {
            numbers[i] = data[16 + 8 * i];
            types[i] = data[17 + 8 * i];
        }
        emit signalDiscoverPortsResponse(ip, (unsigned char)count, numbers, types);
        break;
    }
    case Type::BlinkScanReply:
        if (len >= 16)
            emit signalBlinkScanResponse(ip, get32(data + 12));
        break;
    case Type::BlinkEEReadReply:
        // 19 bytes are needed because the value read is at offset 18; byte 17 belongs to the
        // 16-bit address field and is not passed on.
        if (len >= 19)
            emit signalBlinkEEReadResponse(ip, get32(data + 12), data[16], data[18]);
        break;
    case Type::XGBlinkScanReply: {
        if (len < 20)
            return;
        unsigned char sn[6];
        // Undoes the reversed serial: byte 19 becomes sn[0] and byte 14 sn[5].
        for (int i = 0; i < 6; ++i)
            sn[i] = data[19 - i];
        emit signalXGBlinkScanResponse(ip, data[12], sn);
        break;
    }
    case Type::ZRScanReply:
        if (len >= 14)
            emit signalZRScanResponse(ip, data[12], data[13]);
        break;
    case Type::BlinkScan2Reply: {
        if (len < 14)
            return;
        const int declared = data[12];
        const unsigned char more = data[13];
        // The entries point into pool, and both arrays live on this stack frame. A receiver that
        // keeps the values must copy them during the signal.
        BlinkScan2_Reply_Entry entries[256];
        // A receiver of an entry's signal may delete this object: then
        // nothing further is emitted.
        const QPointer<Parlux> alive(this);
        // Every value occupies 4 bytes of the datagram, so this holds them all.
        unsigned long pool[PollBufferSize / 4];
        int used = 0;
        int count = 0;
        int pos = 16;
        // Stops at the declared count or when no complete 4-byte entry head is left, whichever
        // comes first.
        while (count < declared && pos + 4 <= len) {
            const int bytes = data[pos + 2];
            int values = bytes / 4;
            // An entry at offset 16 declaring 8 bytes has two values, at 20 and 24. If the
            // datagram ends at 24, room is 1: one value is delivered and the entry counts as cut.
            const int room = (len - (pos + 4)) / 4;
            const bool cut = values > room;
            if (cut)
                values = room;
            unsigned long *v = pool + used;
            for (int k = 0; k < values; ++k)
                v[k] = get32(data + pos + 4 + 4 * k);
            used += values;
            BlinkScan2_Reply_Entry &e = entries[count++];
            e.portNum = data[pos];
            e.listKind = data[pos + 1];
            e.valueCount = (unsigned char)values;
            e.values = v;
            // Entries of another kind get no signal of their own but still appear in the summary
            // signal at the end.
            if (e.listKind == 1)
                emit signalBlinkScan2SNResponse(ip, e.portNum, e.valueCount, e.values);
            else if (e.listKind == 2)
                emit signalBlinkScan2ZRResponse(ip, e.portNum, e.valueCount, e.values);
            if (!alive)
                return;
            // After a cut entry the next head would lie beyond the datagram.
            if (cut)
                break;
            // Steps by the declared bytes, not by the values read: 10 bytes yield two values and a
            // step of 14, skipping the two left over.
            pos += bytes + 4;
        }
        // Sent after the per-entry signals, even when no entry was readable.
        emit signalBlinkScan2Response(ip, (unsigned char)count, more, entries);
        break;
    }
    default:
        break; // unknown types, and value replies outside a query
    }
}

// -------------------------------------------------------- blocking queries

namespace {

// What a reply must show to answer the pending query. For a value query the serial is left at 0
// and not compared.
struct QueryMatch
{
    quint32 supply;      // the queried supply: replies from elsewhere are ignored
    quint16 type;
    int minLength;
    quint32 serial;      // getBlinkEERead only
    quint16 key;         // the value key or the EEPROM address
};

} // namespace

static bool matches(const QueryMatch &q, const unsigned char *data, int len, quint32 source)
{
    // The length test comes first, because the reads below rely on minLength covering them; it is
    // 19 or 20, and the furthest field ends at byte 17.
    if (source != q.supply || len < q.minLength)
        return false;
    // Unlike the poll, a query also insists on the magic.
    if (get32(data) != Magic || get16(data + 6) != q.type)
        return false;
    if (q.type == Type::ValueReply)
        return get16(data + 12) == q.key;
    return get32(data + 12) == q.serial && get16(data + 16) == q.key;
}

// Reads datagrams until one matches q, at most QueryRounds of them with a
// pause after each, and hands the match to take while the bytes past its
// end are poisoned. True once one matched.
template <class Take>
static bool awaitReply(ParluxSocket *socket, const QueryMatch &q, Take take)
{
    // Datagrams that do not match are dropped, not passed to handleDatagram, so other replies
    // arriving during a query raise no signals. A round takes up to about 2 ms, so an unanswered
    // query blocks the thread for roughly one to two seconds.
    unsigned char buf[QueryBufferSize];
    bool found = false;
    for (int round = 0; round < QueryRounds && !found && socket; ++round) {
        int len = 0;
        quint32 source = 0;
        if (socket->readPacket(reinterpret_cast<char *>(buf), QueryBufferSize, &len, &source)) {
            PARLUX_POISON(buf + len, QueryBufferSize - len);
            if (matches(q, buf, len, source)) {
                take(buf);
                found = true;
            }
            PARLUX_UNPOISON(buf, QueryBufferSize);
        }
        ::usleep(QuerySleepMicroseconds);
    }
    return found;
}

bool Parlux::startQuery(const char *ip, const unsigned char *request, int len, quint32 *supply)
{
    // Stopped before sending so that no poll can take the reply away from the query.
    if (m_timer)
        m_timer->stop();
    if (!parseAddress(ip, supply) || !sendRequest(*supply, request, len)) {
        // On failure the poll is running again when this returns, so the caller just leaves; on
        // success the caller must call restartPoll itself.
        restartPoll();
        return false;
    }
    return true;
}

int Parlux::getValue(const char *ip, unsigned short key, unsigned long *value)
{
    quint32 supply = 0;
    unsigned char request[16] = {};
    createHeader(request, Type::GetValue, 0);
    put16(request + 12, key);
    if (!startQuery(ip, request, 16, &supply))
        return 0;
    // The value ends at byte 19, hence the minimum of 20.
    const QueryMatch q{supply, Type::ValueReply, 20, 0, key};
    // A null value pointer only tests whether the supply answers. Without a matching reply, *value
    // keeps its old content.
    const bool found = awaitReply(m_socket, q, [value](const unsigned char *reply) {
        if (value)
            *value = get32(reply + 16);
    });
    restartPoll();
    return found ? 1 : 0;
}

int Parlux::getBlinkEERead(const char *ip, unsigned long serial, unsigned char address,
                           unsigned char *byte)
{
    quint32 supply = 0;
    unsigned char request[20] = {};
    createHeader(request, Type::BlinkEERead, 0);
    put32(request + 12, quint32(serial));
    put16(request + 16, address);
    if (!startQuery(ip, request, 20, &supply))
        return 0;
    // Serial and EEPROM address are both compared, so a late reply to an earlier read of another
    // byte is not taken for this one.
    const QueryMatch q{supply, Type::BlinkEEReadReply, 19, quint32(serial), address};
    const bool found = awaitReply(m_socket, q, [byte](const unsigned char *reply) {
        if (byte)
            *byte = reply[18];
    });
    restartPoll();
    return found ? 1 : 0;
}
