// Bytes as one reply datagram through Parlux's reply decoding. Every
// signal's pointer arguments are read in full, as far as the signal's own
// counts say, so that AddressSanitizer sees any pointer that reaches past
// what the decoder filled.
#include "FuzzSupport.h"

#include <cstring>

#include "ParluxReplyFeed_p.h"
#include "Parluxkit.h"

namespace {

// Created once and reused for every input, so whatever state it keeps carries over from one input
// to the next.
Parlux *parlux = nullptr;
// Volatile, so the compiler must perform the stores and cannot discard the sums, and with them the
// reads, as unused.
volatile unsigned long sink = 0;

// Touches each of the n bytes; with n zero the pointer is not followed.
void readBytes(const unsigned char *p, size_t n)
{
    unsigned long sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += p[i];
    sink = sink + sum;
}

// Here n counts values, not bytes, so the span read is n times the size of an unsigned long.
void readValues(const unsigned long *p, size_t n)
{
    unsigned long sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += p[i];
    sink = sink + sum;
}

// Reads the terminator too, hence the plus one: "abc" reads four bytes. A null pointer ends the
// run as a failure.
void readText(const char *text)
{
    if (!text)
        FuzzSupport::fail("a text argument is null");
    readBytes(reinterpret_cast<const unsigned char *>(text), std::strlen(text) + 1);
}

// Connected without a receiver object, the lambdas run directly inside the emit, while the
// pointers are still meant to be valid. Call it once per object, or each signal is read
// repeatedly.
void connectReaders(Parlux *p)
{
    QObject::connect(p, &Parlux::signalDiscoverResponse,
                     [](const char *mac, unsigned long, unsigned long, unsigned short, unsigned long,
                        const char *verstring, const char *idstring) {
                         // The signal carries no length for this pointer, so the six bytes are
                         // fixed here.
                         readBytes(reinterpret_cast<const unsigned char *>(mac), 6);
                         readText(verstring);
                         readText(idstring);
                     });
    QObject::connect(p, &Parlux::signalDiscoverPortsResponse,
                     [](unsigned long, unsigned char count, const unsigned char *numbers,
                        const unsigned char *types) {
                         // One count covers both arrays, so each must hold that many bytes.
                         readBytes(numbers, count);
                         readBytes(types, count);
                     });
    QObject::connect(p, &Parlux::signalBlinkScan2Response,
                     [](unsigned long, unsigned char count, unsigned char, const BlinkScan2_Reply_Entry *entries) {
                         for (int i = 0; i < count; ++i) {
                             readBytes(&entries[i].portNum, 3);
                             // The length comes from the entry itself, so a valueCount larger than
                             // what its values hold shows up as a bad read.
                             readValues(entries[i].values, entries[i].valueCount);
                         }
                     });
    QObject::connect(p, &Parlux::signalBlinkScan2SNResponse,
                     [](unsigned long, unsigned char, unsigned char count, const unsigned long *values) {
                         // The second unsigned char is the length; the unnamed one before it is
                         // not used.
                         readValues(values, count);
                     });
    QObject::connect(p, &Parlux::signalBlinkScan2ZRResponse,
                     [](unsigned long, unsigned char, unsigned char count, const unsigned long *values) {
                         readValues(values, count);
                     });
    QObject::connect(p, &Parlux::signalXGBlinkScanResponse,
                     [](unsigned long, unsigned char, const unsigned char *sn) { readBytes(sn, 6); });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::startApplication(argc, argv);
    // Made after the application object, and never deleted, as it serves the whole run.
    parlux = new Parlux;
    connectReaders(parlux);
    return 0;
}

// Has no checks of its own: a fault shows in the decoder or in the connected readers. The size is
// capped at 1048576 before the cast, so it fits an int.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Copied as the poll receives it: a read past the datagram meets the
    // poisoned rest of the buffer.
    ParluxReplyFeed::feed(*parlux, data, int(qMin<size_t>(size, 1 << 20)));
    return 0;
}
