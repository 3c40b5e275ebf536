#ifndef PARLUXKIT_PARLUXEEPROMLIB_H
#define PARLUXKIT_PARLUXEEPROMLIB_H

#include <QByteArray>

class Parlux;

// The address of one fixture behind a supply; only the low byte of each
// field goes on the wire.
class EEPROMAddress
{
public:
    EEPROMAddress();
    EEPROMAddress(unsigned char b1, unsigned char b2, unsigned char b3, unsigned char b4);
    EEPROMAddress(int n);

    int kind;
    int b1;
    int b2;
    int b3;
    int b4;
};

// Programs the configuration memory of the fixtures behind one supply through
// DMX frames that the supply passes on. Every operation returns 1 when all
// its frames were sent, else 0. The write operations pause after each write
// (usleep), blocking the calling thread.
class EEPROMWriter
{
public:
    enum CommandID {
        ResetFixtures = 0,
        EchoString = 1,
        DumpEEPROM = 2,
        WriteEEPROM = 3,
        ExitAdvancedMode = 5,
        ExitOthersAdvancedMode = 6,
        SetIRBaudRate = 7,
        BroadcastAddress = 8
    };

    EEPROMWriter(const char *ip, Parlux *parlux);

    int enterAdvancedMode();
    int exitAdvancedMode(EEPROMAddress address);
    int exitOthersAdvancedMode(EEPROMAddress address);
    int resetFixtures();
    int echoString(const char *text);
    int dumpEEPROM(int from, int to);
    int setIRBaudRate(EEPROMAddress address, int a, int b);
    int broadcastAddress(EEPROMAddress address);

    int writeByte(EEPROMAddress address, int page, int offset, unsigned char value);
    int writeBank(EEPROMAddress address, int bank, const unsigned char *data);
    int programPage(EEPROMAddress address, int page, const unsigned char *data);
    int programPage0(EEPROMAddress address, int v1, int v2, int v3, int v4, int v5, int v6);
    int programPage2(EEPROMAddress address, int v1, int v2, int v3, int v4, int v5, int v6,
                     int v7);
    int programPage4(EEPROMAddress address);

    int programDMXAddress(EEPROMAddress address, int dmxAddress);
    int programEEPROMFlag(EEPROMAddress address, unsigned char flag);
    int programStartupColor(EEPROMAddress address, unsigned char r, unsigned char g,
                            unsigned char b);
    int programTimeoutColor(EEPROMAddress address, unsigned char r, unsigned char g,
                            unsigned char b);
    int programTimeoutValue(EEPROMAddress address, unsigned short value);
    int programMapMode(EEPROMAddress address, unsigned char mode);
    int programScaleValues(EEPROMAddress address, unsigned char s1, unsigned char s2,
                           unsigned char s3);
    int programMapEntry(EEPROMAddress address, int value, unsigned char entry);

    int sendMaskedAddressData(int v1, int v2, int v3, int v4, int v5, int v6, int v7, int v8,
                              int v9, int v10, int v11);

    static int checksumPage0(unsigned char *page);
    int sendParamCode(CommandID code, const unsigned char *params, int n);

private:
    QByteArray m_ip; // own copy, zero-terminated
    Parlux *m_parlux;
};

#endif
