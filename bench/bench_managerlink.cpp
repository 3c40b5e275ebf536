// Message throughput of the command connection over loopback against the
// fake central manager, in both encodings and both directions, and the cost
// of one parse of a 10,000-record list reply. Each figure is set against a
// natural limit measured in the same run: the same bytes through a bare TCP
// socket pair, and a bare QXmlStreamReader pass over the same text.
//
// Run inside the private namespace only:
//   tests/support/netns-run build/bin/bench_managerlink
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QXmlStreamReader>
#include <QtEndian>

#include <cstdio>

#include "FakeManager.h"
#include "ManagerLink.h"
#include "ManagerLists.h"
#include "MessageConstructor.h"

namespace {

constexpr quint32 ClientID = 7;
constexpr int Messages = 20000;

// The condition is tested before the deadline, so a call whose condition already holds returns
// true without running the loop. processEvents() does not wait for new events, so this polls
// continuously until the condition holds or the time is up.
bool spin(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Seconds to move `bytes` through a bare socket pair on 127.0.0.2.
double bareTransfer(const QByteArray &bytes)
{
    // The connection is set up and accepted before the clock starts, so the figure covers only the
    // data. write() mostly queues the bytes, and the spin() after it runs the event loop that
    // sends and receives them.
    QTcpServer server;
    server.listen(QHostAddress(QStringLiteral("127.0.0.2")));
    QTcpSocket sender;
    sender.connectToHost(server.serverAddress(), server.serverPort());
    spin([&] { return server.hasPendingConnections(); });
    QTcpSocket *receiver = server.nextPendingConnection();
    qint64 got = 0;
    QObject::connect(receiver, &QTcpSocket::readyRead, receiver, [&] { got += receiver->readAll().size(); });
    QElapsedTimer clock;
    clock.start();
    sender.write(bytes);
    spin([&] { return got >= bytes.size(); });
    return clock.nsecsElapsed() / 1e9;
}

// One link serves all the runs, and ok stays false unless the connected signal arrives within 5
// seconds. The fake manager is declared first, so it is started before the client connects and is
// destroyed after it.
struct Setup
{
    FakeManager fake;
    ManagerLink client{ClientID, QStringLiteral("bench")};
    bool ok = false;
    Setup()
    {
        if (!fake.start())
            return;
        fake.setVersionReply(QString());
        client.setHostAddressLookup([] { return quint32(0x7F000001); });
        bool connected = false;
        QObject::connect(&client, &ManagerLink::connected, &client, [&] { connected = true; });
        client.connectToCentralManager(ConnectionType(3), 3000, 3000, true);
        ok = spin([&] { return connected; }, 5000);
    }
};

void inbound(Setup &s, bool unicode)
{
    const QString text = Message::createGetVersionReply(0, ClientID, 1, QStringLiteral("1.8.0")).toString();
    const QByteArray frame = FakeManager::frame(text, unicode);
    QByteArray all;
    all.reserve(frame.size() * Messages);
    // All 20,000 frames are joined beforehand, so the timed part holds one sendRaw() call and the
    // client's decoding, not the building of messages.
    for (int n = 0; n < Messages; ++n)
        all += frame;
    int count = 0;
    const auto c = QObject::connect(&s.client, &ManagerLink::version, &s.client, [&] { ++count; });
    // A header split between two reads is reported as such and read later.
    int reports = 0;
    const auto e = QObject::connect(&s.client, &ManagerLink::errorMessage, &s.client, [&] { ++reports; });
    QElapsedTimer clock;
    clock.start();
    s.fake.sendRaw(all);
    if (!spin([&] { return count >= Messages; }))
        std::printf("only %d messages arrived\n", count);
    const double secs = clock.nsecsElapsed() / 1e9;
    // The slots capture locals of this function by reference, while the client lives on into the
    // next run. They have to be disconnected before the function returns.
    QObject::disconnect(c);
    QObject::disconnect(e);
    const double bare = bareTransfer(all);
    // The ratio is the bare time over the link's time, so 1 means as fast as the socket: 0.1 s
    // bare against 0.4 s through the link prints 0.250.
    std::printf("inbound  %-8s %6lld-byte frames: %9.0f msg/s; bare socket %11.0f msg/s; ratio %.3f"
                " (%d split-header reports)\n",
                unicode ? "UTF-16LE" : "8-bit", qlonglong(frame.size()), Messages / secs, Messages / bare,
                bare / secs, reports);
}

void outbound(Setup &s, bool unicode)
{
    // The client writes in the encoding the manager last used.
    s.fake.sendHeartbeat(ClientID, unicode ? FakeManager::Encoding::Unicode : FakeManager::Encoding::Ascii);
    // This asks for one more message of command 7 than is already recorded, so an older one cannot
    // satisfy the wait. The list is then emptied, or the leftover entries would count towards the
    // 20,000 below and stop the clock early.
    s.fake.waitForCommand(7, s.fake.receivedCommand(7).size() + 1);
    s.fake.clearReceived();
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; n < Messages; ++n)
        s.client.sendGetVersionMessage(0, quint32(n));
    spin([&] { return s.fake.received().size() >= Messages; });
    const double secs = clock.nsecsElapsed() / 1e9;
    const qsizetype bodySize = s.fake.received().first().body.size();
    // The bare socket only needs a frame of the same length, so the body is filler. A body of 100
    // bytes gets a 23-byte header, 123 bytes in all.
    const QByteArray frame = "Content-Length: " + QByteArray::number(bodySize) + "\r\n\r\n" + QByteArray(bodySize, 'x');
    const double bare = bareTransfer(frame.repeated(Messages));
    std::printf("outbound %-8s %6lld-byte frames: %9.0f msg/s; bare socket %11.0f msg/s; ratio %.3f\n",
                unicode ? "UTF-16LE" : "8-bit", qlonglong(frame.size()), Messages / secs, Messages / bare,
                bare / secs);
    s.fake.clearReceived();
}

// Times the same text at three depths: through the whole client, through Message::parseDocument()
// alone, and through a bare tokenizer. Each figure is the mean of five rounds.
void listParse(Setup &s)
{
    const QList<EventItem> events = ManagerLists::largestEventList();
    const QString text = Message::createListEventsReply(0, ClientID, 1, events).toString();
    const QByteArray frame = FakeManager::frame(text, true);
    constexpr int Rounds = 5;

    // Whole client path: frame decoding, document, record parser, signal.
    int got = 0;
    // The comparison adds 1 only for a list of exactly 10,000 records. A shorter list leaves got
    // behind, and the wait for that round runs to its timeout.
    const auto c = QObject::connect(&s.client, &ManagerLink::listEventsReply, &s.client,
                                    [&](unsigned long, QList<EventItem> list) { got += list.size() == 10000; });
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; n < Rounds; ++n) {
        s.fake.sendRaw(frame);
        // One reply is in flight at a time: round 0 waits for got to reach 1, round 1 for 2, so
        // parses do not overlap.
        spin([&] { return got > n; });
    }
    const double client = clock.nsecsElapsed() / 1e9 / Rounds;
    QObject::disconnect(c);

    clock.restart();
    for (int n = 0; n < Rounds; ++n) {
        QDomDocument doc;
        Message::parseDocument(text, doc);
    }
    const double document = clock.nsecsElapsed() / 1e9 / Rounds;

    clock.restart();
    qint64 tokens = 0;
    for (int n = 0; n < Rounds; ++n) {
        QXmlStreamReader xml(text);
        while (!xml.atEnd()) {
            xml.readNext();
            ++tokens;
        }
    }
    const double bare = clock.nsecsElapsed() / 1e9 / Rounds;
    // This ratio is the client's time over the bare time, the inverse of the throughput lines:
    // here 3 means three times slower than the bare reader.
    std::printf("list reply of 10,000 records (%lld bytes UTF-16LE): client parse %.1f ms "
                "(document alone %.1f ms); bare QXmlStreamReader %.1f ms; ratio %.2f\n",
                qlonglong(frame.size()), client * 1e3, document * 1e3, bare * 1e3, client / bare);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The application object has to exist first, because the sockets in Setup need its event loop.
    // The runs share this link one after another, so each removes its own signal connections
    // before it returns.
    Setup setup;
    if (!setup.ok) {
        std::fprintf(stderr, "bench_managerlink: no connection to the fake manager (%s); run inside netns-run\n",
                     qPrintable(setup.fake.lastError()));
        return 1;
    }
    std::printf("%d messages per run\n", Messages);
    inbound(setup, true);
    inbound(setup, false);
    outbound(setup, true);
    outbound(setup, false);
    listParse(setup);
    return 0;
}
