/*
 * Programs fixture EEPROM by packing commands into DMX frames that a Parlux object sends. The page
 * and setting methods end in writeByte or writeRun, which prepend the EEPROM address, byte count
 * and fixture address; sendParamCode then adds the command code and a check byte. Writes pause
 * after each frame, and a multi-byte operation stops at the first frame that fails, leaving the
 * earlier bytes written. The result tells only that frames were sent, since no answer from a
 * fixture is read.
 */
#include "ParluxEEPROMLib.h"

#include "ParluxFirmware_p.h"
#include "Parluxkit.h"

#include <unistd.h>

#include <cstring>
#include <memory>
#include <new>

using namespace ParluxFirmware;

// Without arguments all four address bytes are 0xFF.
EEPROMAddress::EEPROMAddress()
    : kind(0),
      b1(DefaultFixtureAddress[0]),
      b2(DefaultFixtureAddress[1]),
      b3(DefaultFixtureAddress[2]),
      b4(DefaultFixtureAddress[3])
{
}

EEPROMAddress::EEPROMAddress(unsigned char a1, unsigned char a2, unsigned char a3,
                             unsigned char a4)
    : kind(1), b1(a1), b2(a2), b3(a3), b4(a4)
{
}

// Only the low 16 bits of n survive: 0x1234 gives FF FF 12 34.
EEPROMAddress::EEPROMAddress(int n)
    : kind(2), b1(0xFF), b2(0xFF), b3((n >> 8) & 0xFF), b4(n & 0xFF)
{
}

namespace {

void putAddress(unsigned char *at, const EEPROMAddress &a)
{
    at[0] = (unsigned char)a.b1;
    at[1] = (unsigned char)a.b2;
    at[2] = (unsigned char)a.b3;
    at[3] = (unsigned char)a.b4;
}

// Command parameters are big-endian, unlike the little-endian fields of the datagram around them.
void putBig16(unsigned char *at, int value)
{
    at[0] = (unsigned char)((value >> 8) & 0xFF);
    at[1] = (unsigned char)(value & 0xFF);
}

// Parameters of an EEPROM write: address, count, fixture address, then the
// bytes. Returns the parameter count.
int writeParams(unsigned char *params, const EEPROMAddress &a, int eepromAddress,
                const unsigned char *bytes, int count)
{
    // Example: one byte for page 4, offset 2 goes to EEPROM address 66, so the parameters are 00
    // 42, 00 01, four address bytes and the value, 9 in all.
    putBig16(params, eepromAddress);
    putBig16(params + 2, count);
    putAddress(params + 4, a);
    std::memcpy(params + 8, bytes, size_t(count));
    return 8 + count;
}

// The longest run one write carries: a bank.
constexpr int MaxWriteRun = 16;

// Writes count bytes (at most MaxWriteRun) from eepromAddress on, then
// pauses for the supply to store them.
int writeRun(EEPROMWriter &writer, const EEPROMAddress &a, int eepromAddress,
             const unsigned char *bytes, int count, int pauseMicroseconds)
{
    // The count is not checked against this buffer, so a new caller must stay within MaxWriteRun;
    // the present ones pass 1, 2 or 16.
    unsigned char params[8 + MaxWriteRun];
    const int n = writeParams(params, a, eepromAddress, bytes, count);
    const int sent = writer.sendParamCode(EEPROMWriter::WriteEEPROM, params, n);
    ::usleep(pauseMicroseconds);
    return sent;
}

} // namespace

// The Parlux object is borrowed and never deleted here, so it must outlive the writer. The address
// text is copied, so the caller's string need not.
EEPROMWriter::EEPROMWriter(const char *ip, Parlux *parlux)
    : m_ip(ip ? QByteArray(ip) : QByteArray()), m_parlux(parlux)
{
}

int EEPROMWriter::sendParamCode(CommandID code, const unsigned char *params, int n)
{
    // Code and check byte take two bytes of the DMX data, which leaves room for at most 2025
    // parameters.
    if (!m_parlux || n < 0 || (!params && n > 0) || n + 2 > MaxDMXData)
        return 0;
    std::unique_ptr<unsigned char[]> frame(new (std::nothrow) unsigned char[size_t(n) + 2]);
    if (!frame)
        return 0;
    unsigned int sum = (unsigned char)code;
    frame[0] = (unsigned char)code;
    for (int i = 0; i < n; ++i) {
        frame[2 + i] = params[i];
        sum += params[i];
    }
    // Makes all frame bytes add up to 0x5A modulo 256. Echoing "A" sums to 0x01 + 0x41 = 0x42, so
    // the check byte is 0x18.
    frame[1] = (unsigned char)(CommandFrameSum - sum);
    // The start code tells the parameter count: a single-byte write has 9 parameters and uses
    // 0x8B, a bank write has 24 and uses 0x9A.
    const auto startCode = (unsigned char)(CommandStartCodeBase + n);
    return m_parlux->sendDMXFrame(m_ip.constData(), startCode, (unsigned short)0, frame.get(),
                                  n + 2) == 1 ? 1 : 0;
}

int EEPROMWriter::enterAdvancedMode()
{
    if (!m_parlux)
        return 0;
    // A full unlock blocks for at least 250 ms, five frames with 50 ms after each; one failed send
    // ends it early.
    for (int i = 0; i < UnlockRepeats; ++i) {
        const int sent = m_parlux->sendDMXFrame(m_ip.constData(), UnlockStartCode,
                                                (unsigned short)0, UnlockFrame,
                                                int(sizeof UnlockFrame));
        ::usleep(UnlockPauseMicroseconds);
        if (sent != 1)
            return 0;
    }
    return 1;
}

int EEPROMWriter::exitAdvancedMode(EEPROMAddress address)
{
    unsigned char params[4];
    putAddress(params, address);
    return sendParamCode(ExitAdvancedMode, params, 4);
}

int EEPROMWriter::exitOthersAdvancedMode(EEPROMAddress address)
{
    unsigned char params[4];
    putAddress(params, address);
    return sendParamCode(ExitOthersAdvancedMode, params, 4);
}

int EEPROMWriter::resetFixtures()
{
    return sendParamCode(ResetFixtures, nullptr, 0);
}

int EEPROMWriter::echoString(const char *text)
{
    if (!text)
        return 0;
    // The terminator is not sent; the receiver can only get the length from the frame. An empty
    // text still sends a frame, with no parameters.
    return sendParamCode(EchoString, reinterpret_cast<const unsigned char *>(text),
                         int(std::strlen(text)));
}

int EEPROMWriter::dumpEEPROM(int from, int to)
{
    unsigned char params[4];
    putBig16(params, from);
    putBig16(params + 2, to);
    return sendParamCode(DumpEEPROM, params, 4);
}

int EEPROMWriter::setIRBaudRate(EEPROMAddress address, int a, int b)
{
    // Here the fixture address comes after the two value bytes, not first as in the exit commands.
    unsigned char params[6] = {(unsigned char)(a & 0xFF), (unsigned char)(b & 0xFF)};
    putAddress(params + 2, address);
    return sendParamCode(SetIRBaudRate, params, 6);
}

int EEPROMWriter::broadcastAddress(EEPROMAddress)
{
    return sendParamCode(BroadcastAddress, nullptr, 0);
}

int EEPROMWriter::writeByte(EEPROMAddress address, int page, int offset, unsigned char value)
{
    return writeRun(*this, address, page * 16 + offset, &value, 1, WriteBytePauseMicroseconds);
}

int EEPROMWriter::writeBank(EEPROMAddress address, int bank, const unsigned char *data)
{
    if (!data)
        return 0;
    // Sends 16 bytes in one frame and waits 1 s; programPage needs 16 frames and at least 1.6 s
    // for the same amount.
    return writeRun(*this, address, bank * 16, data, MaxWriteRun, WriteBankPauseMicroseconds);
}

int EEPROMWriter::programPage(EEPROMAddress address, int page, const unsigned char *data)
{
    if (!data)
        return 0;
    for (int offset = 0; offset < 16; ++offset) {
        if (!writeByte(address, page, offset, data[offset]))
            return 0;
    }
    return 1;
}

int EEPROMWriter::checksumPage0(unsigned char *page)
{
    if (!page)
        return 0;
    // Byte 15 is part of the sum, so it must be zero on entry for the finished page to total 0xA5;
    // programPage0 passes a zeroed one.
    unsigned int sum = 0;
    for (int i = 0; i < 16; ++i)
        sum += page[i];
    // With six zero values the signature alone sums to 0xF5, so the check byte becomes 0xB0: 0xF5
    // + 0xB0 = 0x1A5, low byte 0xA5.
    page[15] = (unsigned char)(Page0Sum - sum);
    return 1;
}

int EEPROMWriter::programPage0(EEPROMAddress address, int v1, int v2, int v3, int v4, int v5,
                               int v6)
{
    unsigned char page[16] = {};
    std::memcpy(page, Page0Signature, 4);
    const int values[6] = {v1, v2, v3, v4, v5, v6};
    for (int i = 0; i < 6; ++i)
        page[4 + i] = (unsigned char)(values[i] & 0xFF);
    checksumPage0(page);
    // The same bytes go to page 0 and then page 1. Page 1 is left alone unless page 0 was sent
    // completely.
    if (!programPage(address, 0, page))
        return 0;
    return programPage(address, 1, page);
}

int EEPROMWriter::programPage2(EEPROMAddress address, int v1, int v2, int v3, int v4, int v5,
                               int v6, int v7)
{
    unsigned char page[16] = {};
    const int values[6] = {v1, v2, v3, v4, v5, v6};
    for (int i = 0; i < 6; ++i)
        page[i] = (unsigned char)(values[i] & 0xFF);
    // The seventh value takes two bytes, 6 and 7; bytes 8 to 15 stay zero.
    putBig16(page + 6, v7);
    return programPage(address, 2, page);
}

int EEPROMWriter::programPage4(EEPROMAddress address)
{
    unsigned char page[16];
    // This overwrites the bytes that the DMX address, flag, colour, timeout and map mode setters
    // write, so call it before them, not after.
    std::memset(page, 0xFF, 13);
    page[13] = 1;
    page[14] = 0;
    page[15] = 0;
    return programPage(address, 4, page);
}

namespace {

// Bytes written one at a time, stopping at the first failed write.
template <int N>
int writeBytes(EEPROMWriter &writer, const EEPROMAddress &address, int page,
               const int (&offsets)[N], const unsigned char (&values)[N])
{
    // N is deduced from both arrays, so offsets and values of different lengths do not compile.
    for (int i = 0; i < N; ++i) {
        if (!writer.writeByte(address, page, offsets[i], values[i]))
            return 0;
    }
    return 1;
}

} // namespace

int EEPROMWriter::programDMXAddress(EEPROMAddress address, int dmxAddress)
{
    // Address 300 is 0x012C: 0x01 goes to offset 0 and 0x2C to offset 1, in two separate writes.
    const unsigned char v[2] = {(unsigned char)((dmxAddress >> 8) & 0xFF),
                                (unsigned char)(dmxAddress & 0xFF)};
    return writeBytes(*this, address, 4, {0, 1}, v);
}

int EEPROMWriter::programEEPROMFlag(EEPROMAddress address, unsigned char flag)
{
    return writeByte(address, 4, 2, flag);
}

int EEPROMWriter::programStartupColor(EEPROMAddress address, unsigned char r, unsigned char g,
                                      unsigned char b)
{
    const unsigned char v[3] = {r, g, b};
    return writeBytes(*this, address, 4, {3, 4, 5}, v);
}

int EEPROMWriter::programTimeoutColor(EEPROMAddress address, unsigned char r, unsigned char g,
                                      unsigned char b)
{
    const unsigned char v[3] = {r, g, b};
    return writeBytes(*this, address, 4, {7, 8, 9}, v);
}

int EEPROMWriter::programTimeoutValue(EEPROMAddress address, unsigned short value)
{
    const unsigned char v[2] = {(unsigned char)(value >> 8), (unsigned char)(value & 0xFF)};
    return writeBytes(*this, address, 4, {11, 12}, v);
}

int EEPROMWriter::programMapMode(EEPROMAddress address, unsigned char mode)
{
    return writeByte(address, 4, 13, mode);
}

int EEPROMWriter::programScaleValues(EEPROMAddress address, unsigned char s1, unsigned char s2,
                                     unsigned char s3)
{
    const unsigned char v[3] = {s1, s2, s3};
    return writeBytes(*this, address, 6, {0, 1, 2}, v);
}

int EEPROMWriter::programMapEntry(EEPROMAddress address, int value, unsigned char entry)
{
    // Page 8 holds the entries 0 to 7, two bytes each; any other entry
    // number would overwrite one of them.
    if (entry >= MapEntryCount)
        return 0;
    const unsigned char bytes[2] = {(unsigned char)((value >> 8) & 0xFF),
                                    (unsigned char)(value & 0xFF)};
    // Entry 3 lands at 0x80 + 6 = 0x86. Both bytes share one frame, so a failed send cannot leave
    // half an entry.
    return writeRun(*this, address, MapEntryBase + 2 * entry, bytes, 2,
                    WriteBytePauseMicroseconds);
}

int EEPROMWriter::sendMaskedAddressData(int v1, int v2, int v3, int v4, int v5, int v6, int v7,
                                        int v8, int v9, int v10, int v11)
{
    if (!m_parlux)
        return 0;
    const int values[11] = {v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11};
    unsigned char frame[11];
    for (int i = 0; i < 11; ++i)
        frame[i] = (unsigned char)(values[i] & 0xFF);
    // Goes out without command code, check byte or pause; the start code alone marks this frame.
    return m_parlux->sendDMXFrame(m_ip.constData(), MaskedAddressStartCode, (unsigned short)0,
                                  frame, 11) == 1 ? 1 : 0;
}
