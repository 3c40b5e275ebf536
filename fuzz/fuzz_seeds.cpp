// Writes the seed corpora of the fuzz targets: OUT/<target>/<name> for each
// target, from the message builders, the fake supply's reply builders, the
// clipboard encoder and hand-picked texts. The map files of the tests are
// copied by scripts/fuzz.
#include <QCoreApplication>
#include <QColor>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>

#include "FakeManager.h"
#include "FakeSupplyReplies.h"
#include <QWidget> // MapItemDrag.h holds a QPointer<QWidget>

#include "MapItemDrag.h"
#include "MessageConstructor.h"

namespace {

// Set once by main before the first seed function runs, because seed() builds each path from it.
QString outRoot;
// Counts successful seed() calls, not distinct files: a name used twice for one target overwrites
// the earlier file but still adds two.
int written = 0;

// Creates the target's directory on demand, so a new target needs no setup elsewhere. The first
// file that cannot be opened or fully taken by write() ends the program with status 1, leaving the
// seeds written before it on disk.
void seed(const char *target, const QString &name, const QByteArray &bytes)
{
    const QString dir = outRoot + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    // Truncate matters when the corpus is written again into the same directory: a shorter seed
    // must not keep the tail of a longer old one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
    ++written;
}

// ------------------------------------------------------------ managerlink

QByteArray frame(const QDomDocument &doc, bool unicode)
{
    return FakeManager::frame(doc.toString(), unicode);
}

// Announces the body exactly as given and adds no terminator: five bytes yield "Content-Length:
// 5", a blank line and those five bytes. Callers that want a closing NUL append it first, so that
// the length counts it.
QByteArray rawFrame(const QByteArray &body)
{
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// One byte of flags and no cuts, then the stream.
void streamSeed(const QString &name, const QByteArray &stream, bool unicodeReplies = true)
{
    // Bit 0 of the flag byte carries unicodeReplies. Seeds that need cuts cannot come through
    // here, since the stream starts right after this one byte.
    seed("fuzz_managerlink", name, QByteArray(1, unicodeReplies ? '\x01' : '\x00') + stream);
}

void managerLinkSeeds()
{
    const unsigned long m = 0;  // the manager
    // The hand-written envelopes below repeat this as TargetID 7 in their text, so both must
    // change together.
    const unsigned long c = 7;  // the fuzz target's client
    QList<EventItem> events;
    EventItem ev;
    ev.name = QStringLiteral("Sunset");
    ev.trigger = 12;
    ev.show = QStringLiteral("/shows/a.show");
    ev.zone = QStringLiteral("north");
    ev.transitionType = CrossFade;
    ev.transitionTime = 500;
    // The same item goes in twice, here and in the two lists below, so that each list reply
    // carries more than one element.
    events << ev << ev;
    QList<ScheduleItem> schedule;
    ScheduleItem si;
    si.name = QStringLiteral("Nightly");
    si.dtstart = QDateTime(QDate(2024, 5, 1), QTime(20, 0), Qt::UTC);
    si.rrule = QStringLiteral("FREQ=DAILY");
    // One step of the daily rule after the start: 2024-05-02 20:00 UTC.
    si.nextFire = si.dtstart.addDays(1);
    si.triggerID = 3;
    schedule << si << si;
    QList<ConnectionDefinition> connections;
    ConnectionDefinition cd;
    cd.name = QStringLiteral("Player");
    cd.type = 3;
    cd.connectionID = 9;
    cd.uniqueID = 77;
    connections << cd << cd;
    QString port = QStringLiteral("/dev/ttyS0");

    // The first half of each pair becomes part of two file names, so it must be unique in this
    // list; a repeated name would silently replace the earlier pair of files.
    const QList<QPair<const char *, QDomDocument>> docs = {
        {"register-reply", Message::createRegisterReply(m, c)},
        {"unregistered", Message::createUnregistered(m, c)},
        {"heartbeat", Message::createHeartbeat(m, c)},
        {"shutdown", Message::createShutdown(m, c)},
        {"set-process-name", Message::createSetProcessName(m, c, QStringLiteral("Zelm"))},
        {"get-version", Message::createGetVersion(m, c, 5)},
        {"get-version-reply", Message::createGetVersionReply(m, c, 5, QStringLiteral("1.8.0"))},
        {"pause-process", Message::createPauseProcess(m, c, true)},
        {"get-pause-reply", Message::createGetPauseReply(m, c, false)},
        {"trigger-event-reply", Message::createTriggerEventReply(m, c, 2, 12, true)},
        {"off-event-reply", Message::createOffEventReply(m, c, 2, true)},
        {"intensity-event-reply", Message::createIntensityEventReply(m, c, 2, 80, true)},
        {"list-events-reply", Message::createListEventsReply(m, c, 2, events)},
        {"playback-off", Message::createPlaybackOff(m, c, 2, FadeToBlack, 1000)},
        {"playback-off-reply", Message::createPlaybackOffReply(m, c, 2, true)},
        {"playback-relative", Message::createPlaybackRelativeIntensity(m, c, 2, -10)},
        {"playback-absolute", Message::createPlaybackAbsoluteIntensity(m, c, 2, 50)},
        {"playback-intensity-reply", Message::createPlaybackIntensityReply(m, c, 2, 50)},
        {"playback-play-show",
         Message::createPlaybackPlayShow(m, c, 2, QStringLiteral("/s"), QStringLiteral("S"), Snap, 0)},
        {"playback-play-show-reply", Message::createPlaybackPlayShowReply(m, c, 2, QStringLiteral("/s"), true)},
        {"playback-load-map", Message::createPlaybackLoadMap(m, c, 2, QStringLiteral("M"), QStringLiteral("/m"))},
        {"playback-load-map-reply", Message::createPlaybackLoadMapReply(m, c, 2, QStringLiteral("/m"), false)},
        {"playback-load-show", Message::createPlaybackLoadShow(m, c, 2, QStringLiteral("S"), QStringLiteral("/s"))},
        {"playback-load-show-reply",
         Message::createPlaybackLoadShowReply(m, c, 2, QStringLiteral("/s"), true)},
        {"playback-list-shows", Message::createPlaybackListShows(m, c, 2)},
        {"playback-list-shows-reply",
         Message::createPlaybackListShowsReply(m, c, 2, {QStringLiteral("a"), QStringLiteral("b")})},
        {"playback-list-map", Message::createPlaybackListMap(m, c, 2)},
        {"playback-list-map-reply", Message::createPlaybackListMapReply(m, c, 2, QStringLiteral("/m"))},
        {"playback-set-path", Message::createPlaybackSetPath(m, c, 2, QStringLiteral("/p"))},
        {"playback-set-rate", Message::createPlaybackSetRate(m, c, 2, 29.97)},
        {"playback-get-rate", Message::createPlaybackGetRate(m, c, 2)},
        {"playback-get-rate-reply", Message::createPlaybackGetRateReply(m, c, 2, 25.0)},
        {"playback-list-effects", Message::createPlaybackListEffects(m, c, 2)},
        {"playback-list-effects-reply",
         Message::createPlaybackListEffectsReply(m, c, 2, {QStringLiteral("fx")}, {QStringLiteral("1.0")})},
        {"playback-current-show", Message::createPlaybackCurrentShow(m, c, 2)},
        {"playback-current-show-reply", Message::createPlaybackCurrentShowReply(m, c, 2, QStringLiteral("S"))},
        {"playback-set-region", Message::createPlaybackSetRegion(m, c, 2, 4)},
        {"playback-get-region", Message::createPlaybackGetRegion(m, c, 2)},
        {"playback-get-region-reply", Message::createPlaybackGetRegionReply(m, c, 2, 4)},
        {"playback-get-dropped", Message::createPlaybackGetDroppedFrames(m, c, 2)},
        {"playback-get-dropped-reply", Message::createPlaybackGetDroppedFramesReply(m, c, 2, 11)},
        {"playback-load-gamma", Message::createPlaybackLoadGamma(m, c, 2, QStringLiteral("/g"))},
        {"status", Message::createStatus(m, QStringLiteral("ok"))},
        {"error", Message::createError(m, QStringLiteral("bad"))},
        {"set-serial-port", Message::createSetSerialPort(m, c, 2, port)},
        {"list-schedule", Message::createListSchedule(m, c, 2)},
        {"list-schedule-reply", Message::createListScheduleReply(m, c, 2, schedule)},
        {"list-connections-reply", Message::createListConnectionsReply(m, c, 2, connections)},
        {"get-ftp-reply",
         Message::createGetFtpReply(m, c, 2, QStringLiteral("u"), QStringLiteral("secret"), QStringLiteral("/p"),
                                    QStringLiteral("/b"))},
        {"get-date-reply", Message::createGetDateReply(m, c, 2, QStringLiteral("2024-05-01"))},
    };
    // Gathers one frame of every document into a single stream, so that one seed makes the reader
    // go through many messages on the same connection.
    QByteArray all;
    for (const auto &d : docs) {
        streamSeed(QLatin1String(d.first) + QLatin1String("-utf16"), frame(d.second, true));
        streamSeed(QLatin1String(d.first) + QLatin1String("-8bit"), frame(d.second, false), false);
        // The encoding follows the parity of the bytes gathered so far. The first frame, at size
        // 0, is UTF-16; each later choice depends on the lengths before it, so the two encodings
        // need not strictly alternate.
        all += frame(d.second, all.size() % 2 == 0);
    }
    streamSeed(QStringLiteral("all-mixed"), all);

    // Commands without a builder on this side, by hand.
    const auto envelope = [](int command, const QByteArray &body) {
        // The command goes in as decimal text: envelope(6, QByteArray()) holds
        // "<Command>6</Command>" and an empty Body.
        return "<Envelope><Header><SenderID>0</SenderID><TargetID>7</TargetID><RequestID>1</RequestID>"
               "<Command>"
               + QByteArray::number(command) + "</Command></Header><Body>" + body + "</Body></Envelope>";
    };
    QByteArray keypad = envelope(140, "<Address>10.0.0.9</Address><SerialNumber>77</SerialNumber>"
                                      "<EventID>3</EventID><Name>k</Name>");
    // Added before framing so that Content-Length includes it, the same layout
    // ConnectionSocket::sendAsciiMessage produces.
    keypad.append('\0');
    streamSeed(QStringLiteral("keypad-8bit"), rawFrame(keypad), false);
    // Well-formed XML that parses but has neither sender, target nor command, so it gets past the
    // parser and tests what follows.
    QByteArray noHeader("<Envelope><Body><FtpPassword>x</FtpPassword></Body></Envelope>");
    noHeader.append('\0');
    streamSeed(QStringLiteral("no-header"), rawFrame(noHeader), false);
    // A complete frame addressed to 8 while the client is 7; only the target differs from a normal
    // envelope.
    QByteArray wrongTarget = envelope(6, QByteArray()).replace("<TargetID>7<", "<TargetID>8<");
    wrongTarget.append('\0');
    streamSeed(QStringLiteral("wrong-target"), rawFrame(wrongTarget), false);

    // Framing faults.
    streamSeed(QStringLiteral("junk-then-frame"), "xyz\r\n" + frame(Message::createHeartbeat(m, c), false));
    // In ConnectionSocket, toInt fails on "12x" and only the header line is skipped; the bytes
    // behind it are then eaten one by one in search of a 'C'.
    streamSeed(QStringLiteral("bad-length"), "Content-Length: 12x\r\n\r\nhello");
    // This is 2 to the power 32, too large for toInt, so ConnectionSocket reports an invalid value
    // and never reaches the branch that discards a body above MaxBodyLength.
    streamSeed(QStringLiteral("oversized-length"), "Content-Length: 4294967296\r\n\r\n" + QByteArray(64, 'a'));
    // Converts without error but falls below the minimum length of 1.
    streamSeed(QStringLiteral("zero-length"), "Content-Length: 0\r\n\r\n");
    // Announces 100 bytes and brings 10, so the reader has to keep the header and wait for a
    // remainder that is not in the stream.
    streamSeed(QStringLiteral("short-body"), "Content-Length: 100\r\n\r\n<Envelope>");
    // The line runs to 1118 bytes including its line feed: 15 for the header name, 1100 blanks,
    // then the digit and line end. The length itself is a valid 5 that matches the body.
    streamSeed(QStringLiteral("long-line"), "Content-Length:" + QByteArray(1100, ' ') + "5\r\n\r\nabcde");
    // The explicit size of 19 keeps the closing NUL, which building from the bare literal would
    // drop.
    streamSeed(QStringLiteral("broken-xml"), rawFrame(QByteArray("<Envelope><Header>\0", 19)));
    // The size of 41 again includes the NUL. The document declares an entity of its own and uses
    // it in the element.
    streamSeed(QStringLiteral("dtd"), rawFrame(QByteArray("<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>\0", 41)));

    // The same heartbeat cut into pieces: flags 0b111 (three cuts).
    QByteArray cut("\x07\x05\x00\x11\x00\x30\x00", 7);
    // Calls seed() directly because this prefix is seven bytes, the flags and two bytes for each
    // cut, where streamSeed would add a lone flag byte.
    seed("fuzz_managerlink", QStringLiteral("heartbeat-cut"), cut + frame(Message::createHeartbeat(m, c), true));
}

// ---------------------------------------------------------- parlux replies

void parluxSeeds()
{
    using namespace FakeSupplyReplies;
    const quint32 a = 0x0A000005;
    // The length is required: the first byte is zero, so without it the array would come out
    // empty.
    const QByteArray mac("\x00\x50\xC2\x00\x00\x01", 6);
    seed("fuzz_parluxreply", QStringLiteral("discover-v1"),
         discoverReply(a, mac, 1, 0x1234, 1, "QRX-517304-00 R:00", "Studio A"));
    seed("fuzz_parluxreply", QStringLiteral("discover-v2"), discoverReply(a, mac, 2, 0xFFFFFFFE, 7, "", ""));
    seed("fuzz_parluxreply", QStringLiteral("ports"), portsReply(a, {{1, 1}, {2, 3}, {3, 2}}));
    // Lists one port but passes 200 beside it, an argument the seed above leaves out.
    seed("fuzz_parluxreply", QStringLiteral("ports-overcount"), portsReply(a, {{1, 1}}, 200));
    seed("fuzz_parluxreply", QStringLiteral("blinkscan"), blinkScanReply(a, 0xABCDEF));
    seed("fuzz_parluxreply", QStringLiteral("eeread"), eeReadReply(a, 0xABCDEF, 0x80, 0x5A));
    seed("fuzz_parluxreply", QStringLiteral("xgblinkscan"), xgBlinkScanReply(a, 2, QByteArray("\1\2\3\4\5\6", 6)));
    seed("fuzz_parluxreply", QStringLiteral("zrscan"), zrScanReply(a, 1, 2));
    seed("fuzz_parluxreply", QStringLiteral("value"), valueReply(a, 3, 99));
    BlinkScan2Entry sn{1, 1, {0x11, 0x22, 0x33}};
    BlinkScan2Entry zr{2, 2, {50, 50}};
    BlinkScan2Entry other{3, 9, {1}};
    // Two data bytes with 40 in the last field, which the other entries do not set. The
    // blinkscan2-cut seed puts it first, so that another entry follows it.
    BlinkScan2Entry longer{4, 1, {1, 2}, 40};
    seed("fuzz_parluxreply", QStringLiteral("blinkscan2"), blinkScan2Reply(a, 0, {sn, zr, other}));
    seed("fuzz_parluxreply", QStringLiteral("blinkscan2-more"), blinkScan2Reply(a, 1, {sn}, 5));
    seed("fuzz_parluxreply", QStringLiteral("blinkscan2-cut"), blinkScan2Reply(a, 0, {longer, zr}));
    seed("fuzz_parluxreply", QStringLiteral("header-only"), header(0x0208, a));
}

// ------------------------------------------------------- clipboard, texts

void textSeeds()
{
    // The second item sits near the limits: an id of 2 to the power 32 less 2, which does not fit
    // a signed 32-bit integer, large positions of both signs, and an angle just under 360.
    const QList<MapItemDragObject> entries = {{5001, 10.5, -20.0, 90.0}, {0xFFFFFFFE, 1e7, -1e7, 359.99999}};
    seed("fuzz_clipboard", QStringLiteral("two"), MapItemDrag::encode(entries));
    seed("fuzz_clipboard", QStringLiteral("one"), MapItemDrag::encode({{7, 0, 0, 0}}));
    // The text is 22 characters, so 23 takes in the NUL behind it. The broken seed below has 12
    // characters and is stored without one.
    seed("fuzz_clipboard", QStringLiteral("exponent"), QByteArray("12:1e+06:-3.5e-05:1e2:", 23));
    seed("fuzz_clipboard", QStringLiteral("broken"), QByteArray("12:nan:inf::", 12));

    // Read as hexadecimal, ffffffff is the largest 32-bit value and 100000000 the first that no
    // longer fits. The rest vary blanks, signs, prefix and letter case.
    const char *drops[] = {"1a2b3c4d", "0", "ffffffff", "100000000", " 00ff ", "+12", "0x12", "DEADBEEF", "-1"};
    int n = 0;
    // Names come from the position, drop-0 to drop-8, so inserting a text in the middle renames
    // those after it.
    for (const char *d : drops)
        seed("fuzz_droptext", QStringLiteral("drop-%1").arg(n++), QByteArray(d));

    // Settings values: the first byte picks the form (see fuzz_settings).
    const QList<QByteArray> values = {"42", " -7 ", "2147483648", "+0", "true", "False", "1", "#FF0000",
                                      "#ff00ff80", "red", "transparent", "#12", "300000", "a,b"};
    n = 0;
    // Each value is stored as text, raw bytes and a comma-split list, forms 0, 2 and 3 of
    // storedValue(). The number runs on across both loops: "42" fills value-0 to value-2, and the
    // 14 values end at value-41.
    for (const QByteArray &v : values)
        for (char form : {'\0', '\2', '\3'})
            seed("fuzz_settings", QStringLiteral("value-%1").arg(n++), QByteArray(1, form) + v);
    // Written with QDataStream's default version, which storedValue() also reads with, so the
    // bytes suit a fuzz target built against the same Qt.
    QByteArray colour;
    {
        QDataStream out(&colour, QIODevice::WriteOnly);
        out << QColor(10, 20, 30, 40);
    }
    // Form 5 makes storedValue() stream a QColor out of the remaining bytes.
    seed("fuzz_settings", QStringLiteral("colour-variant"), QByteArray(1, '\5') + colour);
}

} // namespace

// Returns 2 on wrong usage; a failed write exits with 1 from inside seed(). The three seed
// functions do not depend on each other's order, only on outRoot being set.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTDIR\n");
        return 2;
    }
    outRoot = QString::fromLocal8Bit(argv[1]);
    managerLinkSeeds();
    parluxSeeds();
    textSeeds();
    // Reached only when every write succeeded, so the count covers the whole corpus.
    std::printf("%d seeds written to %s\n", written, argv[1]);
    return 0;
}
