/*
 * Builds byte strings for the tests and turns what a Parlux object emits into lines of text that
 * can be compared as a whole. The byte helpers return QByteArray values, so a test can join them
 * with + into a datagram to inject or a frame to expect. ParluxRecorder connects a lambda to the
 * signals of one Parlux in its constructor, and a lambda appends one line per signal to the shared
 * events list, in the order of emission. Tests read and clear that list directly, so their
 * expected strings must follow the number widths, blanks and quotes produced here.
 */
#ifndef TESTS_PARLUXKIT_PARLUXTESTUTIL_H
#define TESTS_PARLUXKIT_PARLUXTESTUTIL_H

#include "Parluxkit.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtEndian>

// Bytes written as hex text, blanks ignored: hex("04 01 dc 4a").
inline QByteArray hex(const char *text)
{
    // fromHex skips characters that are not hex digits, so a mistyped digit gives different or
    // fewer bytes, not an error.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Low byte first whatever the byte order of the host: 0x1234 gives 34 12. The length is passed
// along because b has no terminating zero and may hold zero bytes.
inline QByteArray le16(quint16 v)
{
    char b[2];
    qToLittleEndian<quint16>(v, b);
    return QByteArray(b, 2);
}

// Same order as le16, over four bytes: 0x00123456 gives 56 34 12 00.
inline QByteArray le32(quint32 v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    return QByteArray(b, 4);
}

inline QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

// Byte i is i * 7 + seed modulo 256, so pattern(16, 9) starts 09 10 17 1e. As 7 is odd, no value
// comes twice within 256 bytes, and a shifted or swapped byte shows in a comparison.
inline QByteArray pattern(int n, int seed = 0)
{
    QByteArray out(n, '\0');
    for (int i = 0; i < n; ++i)
        out[i] = char((i * 7 + seed) & 0xFF);
    return out;
}

// The pointer belongs to b and ends with it, or with the next change to it. A temporary such as
// bytes("ab") lasts until the end of the full expression, which is long enough for an argument of
// a call.
inline const unsigned char *bytes(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

// Every signal of a Parlux object as one line of text, its arguments copied
// while the signal is being emitted (the pointers die with it).
class ParluxRecorder
{
public:
    // p is also the context object of the connections, so they end when p is destroyed. The
    // lambdas capture this, and deleting the recorder does not cut them, so p must emit nothing
    // after the recorder is gone.
    explicit ParluxRecorder(Parlux *p)
    {
        QObject::connect(p, &Parlux::signalDiscoverResponse, p,
                         [this](const char *mac, unsigned long ip, unsigned long sn,
                                unsigned short ver, unsigned long uni, const char *verstring,
                                const char *idstring) {
                             // The six bytes are wrapped with their length, since a MAC can
                             // contain zeros. The arg with many arguments replaces all places in
                             // one pass, so a %1 inside one of the two texts stays as it is. ver
                             // is decimal, the other numbers go through num.
                             events << QStringLiteral("discover mac=%1 ip=%2 sn=%3 ver=%4 "
                                                      "uni=%5 verstring=%6 idstring=%7")
                                           .arg(QString::fromLatin1(QByteArray(mac, 6).toHex()),
                                                num(ip), num(sn), QString::number(ver),
                                                num(uni), text(verstring), text(idstring));
                         });
        QObject::connect(p, &Parlux::signalDiscoverPortsResponse, p,
                         [this](unsigned long ip, unsigned char count, const unsigned char *nums,
                                const unsigned char *types) {
                             // An unsigned char promotes to int in arg, so count, port numbers and
                             // types appear in decimal, while ip is in hex digits.
                             QString s = QStringLiteral("ports ip=%1 count=%2").arg(num(ip)).arg(count);
                             for (int i = 0; i < count; ++i)
                                 s += QStringLiteral(" %1:%2").arg(nums[i]).arg(types[i]);
                             events << s;
                         });
        QObject::connect(p, &Parlux::signalBlinkScanResponse, p,
                         [this](unsigned long ip, unsigned long sn) {
                             events << QStringLiteral("blink ip=%1 sn=%2").arg(num(ip), num(sn));
                         });
        QObject::connect(p, &Parlux::signalBlinkScan2Response, p,
                         [this](unsigned long ip, unsigned char count, unsigned char more,
                                const BlinkScan2_Reply_Entry *entries) {
                             QString s = QStringLiteral("bs2 ip=%1 count=%2 more=%3")
                                             .arg(num(ip)).arg(count).arg(more);
                             // A blank goes before the first entry only; later ones follow
                             // directly, as in "[1:1 n=2 ...][2:2 n=1 ...]". With count 0 the line
                             // ends after more and entries is not read.
                             for (int i = 0; i < count; ++i)
                                 s += QLatin1String(i ? "" : " ") + QStringLiteral("[%1:%2%3]")
                                          .arg(entries[i].portNum)
                                          .arg(entries[i].listKind)
                                          .arg(list(entries[i].valueCount, entries[i].values));
                             events << s;
                         });
        QObject::connect(p, &Parlux::signalBlinkScan2SNResponse, p,
                         [this](unsigned long ip, unsigned char port, unsigned char n,
                                const unsigned long *values) {
                             events << QStringLiteral("bs2sn ip=%1 port=%2%3")
                                           .arg(num(ip)).arg(port).arg(list(n, values));
                         });
        QObject::connect(p, &Parlux::signalBlinkScan2ZRResponse, p,
                         [this](unsigned long ip, unsigned char port, unsigned char n,
                                const unsigned long *values) {
                             events << QStringLiteral("bs2zr ip=%1 port=%2%3")
                                           .arg(num(ip)).arg(port).arg(list(n, values));
                         });
        QObject::connect(p, &Parlux::signalZRScanResponse, p,
                         [this](unsigned long ip, unsigned char p1, unsigned char p2) {
                             events << QStringLiteral("zr ip=%1 %2 %3").arg(num(ip)).arg(p1).arg(p2);
                         });
        QObject::connect(p, &Parlux::signalXGBlinkScanResponse, p,
                         [this](unsigned long ip, unsigned char port, const unsigned char *sn) {
                             // sn is written byte by byte in the order received, not as a number,
                             // and must point to at least six bytes.
                             events << QStringLiteral("xg ip=%1 port=%2 sn=%3")
                                           .arg(num(ip))
                                           .arg(port)
                                           .arg(QString::fromLatin1(
                                               QByteArray(reinterpret_cast<const char *>(sn), 6).toHex()));
                         });
        QObject::connect(p, &Parlux::signalBlinkEEReadResponse, p,
                         [this](unsigned long ip, unsigned long sn, unsigned char addr,
                                unsigned char b) {
                             events << QStringLiteral("ee ip=%1 sn=%2 addr=%3 byte=%4")
                                           .arg(num(ip), num(sn))
                                           .arg(addr)
                                           .arg(b);
                         });
    }

    // Pads to eight digits, so 170 becomes 000000aa. rightJustified does not cut here, which keeps
    // a longer value whole.
    static QString num(unsigned long v)
    {
        // Values wider than 32 bits would show as more than 8 digits.
        return QString::number(qulonglong(v), 16).rightJustified(8, QLatin1Char('0'));
    }
    // The quotes make an empty text visible as '' and show blanks at either end.
    static QString text(const char *t) { return QLatin1Char('\'') + QString::fromLatin1(t) + QLatin1Char('\''); }
    // Begins with a blank so that callers can set it directly behind other text: 0x1001 and 0x1002
    // give " n=2 00001001 00001002". With n 0, v is not read.
    static QString list(int n, const unsigned long *v)
    {
        QString s = QStringLiteral(" n=%1").arg(n);
        for (int i = 0; i < n; ++i)
            s += QLatin1Char(' ') + num(v[i]);
        return s;
    }

    QStringList events;
};

#endif
