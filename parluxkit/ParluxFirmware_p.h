#ifndef PARLUXKIT_PARLUXFIRMWARE_P_H
#define PARLUXKIT_PARLUXFIRMWARE_P_H

// Fixed values of the supply protocol and of the fixtures' EEPROM firmware.
// Private to the library and its tests. The guard words, the check mask and
// every EEPROM value below MUST match the firmware of the supplies and
// fixtures: they are not settings, and changing one breaks programming.

#include <cstdint>

namespace ParluxFirmware {

// Header of every datagram.
inline constexpr std::uint32_t Magic = 0x4ADC0104;
inline constexpr std::uint16_t ProtocolVersion = 1;
inline constexpr int HeaderSize = 12;
inline constexpr std::uint16_t Port = 6038;

// Buffers: requests are built in RequestBufferSize bytes, the poll reads into
// PollBufferSize, the blocking queries into QueryBufferSize.
inline constexpr int RequestBufferSize = 2048;
inline constexpr int PollBufferSize = 4096;
inline constexpr int QueryBufferSize = 2048;

// A flooding host cannot keep one poll draining forever: the rest waits for
// the next poll. Well above the largest discovery burst expected (4000).
inline constexpr int MaxDatagramsPerPoll = 8192;

// Blocking queries: rounds of one read (at most 1 ms) and a 1 ms sleep.
inline constexpr int QueryRounds = 1000;
inline constexpr int QuerySleepMicroseconds = 1000;

// Request data limits (the request buffer less the fields before the data).
inline constexpr int MaxDMXData = RequestBufferSize - 21;      // 2027
inline constexpr int MaxPortDMXData = RequestBufferSize - 20;  // 2028
inline constexpr int MaxPortOutData = RequestBufferSize - 24;  // 2024
inline constexpr int IDTextField = 32;

// Packet types.
namespace Type {
inline constexpr std::uint16_t Discover = 0x0001;
inline constexpr std::uint16_t DiscoverReply = 0x0002;
inline constexpr std::uint16_t SetIP = 0x0003;
inline constexpr std::uint16_t SetMAC = 0x0004;
inline constexpr std::uint16_t SetUniverse = 0x0005;
inline constexpr std::uint16_t SetID = 0x0006;
inline constexpr std::uint16_t SetMAC2 = 0x0009;
inline constexpr std::uint16_t DiscoverPorts = 0x000A;
inline constexpr std::uint16_t DiscoverPortsReply = 0x000B;
inline constexpr std::uint16_t DMXFrame = 0x0101;
inline constexpr std::uint16_t SetValue = 0x0103;
inline constexpr std::uint16_t DMXTimerSync = 0x0104;
inline constexpr std::uint16_t GetValue = 0x0105;
inline constexpr std::uint16_t ValueReply = 0x0106;
inline constexpr std::uint16_t PortOut = 0x0108;
inline constexpr std::uint16_t PortOutSync = 0x0109;
inline constexpr std::uint16_t BlinkScan = 0x0201;
inline constexpr std::uint16_t BlinkScanReply = 0x0202;
inline constexpr std::uint16_t BlinkEERead = 0x0203;
inline constexpr std::uint16_t BlinkEEReadReply = 0x0204;
inline constexpr std::uint16_t XGBlinkScanReply = 0x0205;
inline constexpr std::uint16_t ZRScanReply = 0x0206;
inline constexpr std::uint16_t BlinkScan2 = 0x0207;
inline constexpr std::uint16_t BlinkScan2Reply = 0x0208;
} // namespace Type

// Guard words of the programming requests (set IP, universe, ID text; set
// MAC) and the mask of the MAC requests' check word.
inline constexpr std::uint32_t AddressGuardWord = 0x5A17C0DE;
inline constexpr std::uint32_t HardwareAddressGuardWord = 0xC3A5E11F;
inline constexpr std::uint32_t CheckMask = 0x6D2B79F5;

// Fixture EEPROM programming.
inline constexpr unsigned char CommandFrameSum = 0x5A;     // sum of a command frame mod 256
inline constexpr unsigned char Page0Signature[4] = {0x50, 0x4C, 0x58, 0x01};
inline constexpr unsigned char Page0Sum = 0xA5;            // sum of page 0 mod 256
inline constexpr unsigned char DefaultFixtureAddress[4] = {0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr unsigned char UnlockStartCode = 0x7A;
inline constexpr unsigned char UnlockFrame[6] = {0x55, 0xAA, 0x3C, 0xC3, 0x69, 0x96};
inline constexpr int UnlockRepeats = 5;
inline constexpr int UnlockPauseMicroseconds = 50000;
inline constexpr int WriteBytePauseMicroseconds = 100000;
inline constexpr int WriteBankPauseMicroseconds = 1000000;
inline constexpr unsigned char CommandStartCodeBase = 0x82;
inline constexpr unsigned char MaskedAddressStartCode = 0xDE;
inline constexpr int MapEntryCount = 8;        // entries 0..7 at page 8
inline constexpr int MapEntryBase = 0x80;

} // namespace ParluxFirmware

#endif
