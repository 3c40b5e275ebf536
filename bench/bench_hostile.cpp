// Hostile peers against the client libraries, with the costs that bound
// them: the longest stall of the event loop (a 1 ms timer's longest gap),
// the peak resident memory above the baseline, and how long the input took.
//  - messages of 16 MiB of empty elements (with and without a header, and a
//    list reply whose body holds them), and the largest real list reply
//    (10,000 records) for comparison;
//  - "Content-Length: 4294967296" and then junk without end, with a
//    heartbeat every 200 ms: how late each is answered;
//  - a flood of 1,000,000 datagrams of 1,500 bytes at the supply socket.
// The peers run in threads of their own over loopback sockets. Run it
// inside the private network namespace only:
//   tests/support/netns-run build/bin/bench_hostile
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "FakeManager.h"
#include "ManagerLink.h"
#include "ManagerLists.h"
#include "ManagerLinkFeed_p.h"
#include "MessageConstructor.h"
#include "Parluxkit.h"

namespace {

// The header text in largeMessages() spells this out as TargetID 7; the two have to stay equal.
constexpr quint32 ClientID = 7;

// The field name is passed with its colon and matched as a prefix. A line such as VmRSS: 12345 kB
// yields 12345: the name is cut off, the rest trimmed, the first word converted. A missing field
// or file gives 0.
qint64 statusKiB(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Starts a new peak: the high-water mark drops to what is resident now.
qint64 resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
    return statusKiB("VmRSS:");
}

double peakAboveMiB(qint64 baselineKiB)
{
    return double(statusKiB("VmHWM:") - baselineKiB) / 1024.0;
}

// The longest gap between two ticks of a 1 ms timer.
class StallMeter
{
public:
    // The timer can only tick when the event loop of its thread runs, so a handler that holds the
    // loop shows up as a gap. Ticks at 1, 2 and 40 ms give a longest gap of 38 ms.
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    double stop()
    {
        // The gap up to now counts too: the last work may have just ended.
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_last);
        m_timer.stop();
        return m_longest / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Runs the event loop until done() is true or the time is up. The test comes before the first
// event, and it runs on this thread between batches of events. Callers that pass a predicate that
// stays false use this as a pause during which the loop keeps working.
bool spin(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A connected TCP pair on loopback: {client, peer}.
bool tcpPair(int fds[2])
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        return false;
    // One thread can do both ends: the kernel completes the handshake from the listen queue, so
    // connect() returns before accept4() is called.
    fds[0] = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fds[0], reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        return false;
    fds[1] = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(listener);
    return fds[1] >= 0;
}

// send() may take only part of the data, hence the loop. It blocks while the socket buffers are
// full, so large data has to be sent from a thread other than the one that reads it. MSG_NOSIGNAL
// turns a closed connection into an error return instead of a SIGPIPE.
bool sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// A message framed as the manager frames it.
constexpr auto frame = &FakeManager::frame;

// A client link whose command connection is one end of a TCP pair.
struct Link
{
    // fds[0] goes to the ManagerLink, while peer stays with this struct and is closed by its
    // destructor. The connected lambda holds this, so a Link must not be copied or moved. Callers
    // check ok before use.
    ManagerLink link{ClientID, QStringLiteral("bench")};
    int peer = -1;
    QStringList errors;
    int ateChars = 0;
    bool ok = false;
    Link()
    {
        int fds[2];
        if (!tcpPair(fds))
            return;
        peer = fds[1];
        QObject::connect(&link, &ManagerLink::errorMessage, [this](const QString &m) {
            // These messages are counted, not stored; junkStream() takes each to stand for one
            // junk byte and compares the count with the bytes it sent.
            if (m.startsWith(QLatin1String("Ate char: ")))
                ++ateChars;
            else
                errors << m.left(120);
        });
        ok = ManagerLinkFeed::adoptCommandSocket(link, fds[0], false);
    }
    ~Link()
    {
        if (peer >= 0)
            ::close(peer);
    }
};

void largeMessage(const char *name, const QByteArray &bytes, const std::function<bool(Link &)> &done)
{
    Link l;
    if (!l.ok) {
        std::printf("%s: no connection\n", name);
        return;
    }
    int lists = 0;
    StallMeter meter;
    QObject::connect(&l.link, &ManagerLink::listEventsReply, [&](unsigned long, QList<EventItem> e) {
        lists += int(e.size());
    });
    // Taken after the caller has built bytes, so the message itself is already in the baseline and
    // only what is allocated from here on adds to the peak.
    const qint64 baseline = resetPeak();
    QElapsedTimer clock;
    clock.start();
    meter.start();
    // A thread of its own, because sending blocks once the socket buffers are full and this thread
    // has to run the loop that empties them.
    std::thread writer([&] { sendAll(l.peer, bytes.constData(), size_t(bytes.size())); });
    const bool finished = spin([&] { return done(l) || lists > 0; }, 120000);
    const double ms = clock.nsecsElapsed() / 1e6;
    const double stall = meter.stop();
    writer.join();
    std::printf("%-46s %6.1f MB: %s in %7.1f ms, longest stall %6.1f ms, peak +%6.1f MiB%s\n", name,
                bytes.size() / 1e6, finished ? "handled" : "NOT HANDLED", ms, stall, peakAboveMiB(baseline),
                lists ? qPrintable(QStringLiteral(" (%1 records)").arg(lists))
                      : qPrintable(QStringLiteral(" (%1)").arg(l.errors.value(1).left(60))));
}

void largeMessages()
{
    const QString header = QStringLiteral("<Header><SenderID>0</SenderID><TargetID>7</TargetID>"
                                          "<RequestID>1</RequestID><Command>%1</Command></Header>");
    // The 1,024 characters held back leave room for envelope and header below 16 MiB. The rest
    // makes 16,776,192 / 4 = 4,194,048 elements of four characters.
    const int bodyChars = 16 * 1024 * 1024 - 1024;
    const auto tiny = [](int chars) { return QStringLiteral("<a/>").repeated(chars / 4); };
    const auto twoErrors = [](Link &l) { return l.errors.size() >= 2; };
    largeMessage("16 MiB of empty elements with a header, 8-bit",
                 frame(QStringLiteral("<Envelope>%1<Body>%2</Body></Envelope>").arg(header.arg(6), tiny(bodyChars)),
                       false),
                 twoErrors);
    largeMessage("16 MiB of empty elements, no header, 8-bit",
                 frame(QStringLiteral("<Envelope><Body>%1</Body></Envelope>").arg(tiny(bodyChars)), false), twoErrors);
    // UTF-16 spends two bytes on each of these characters, so half as many elements, 2,097,024,
    // fill the same number of bytes. Both placeholders are replaced in a single arg() call, so
    // text put in for one is not searched for the other.
    largeMessage("list reply of 16 MiB of empty elements, UTF-16",
                 frame(QStringLiteral("<Envelope>%1<Body>%2</Body></Envelope>").arg(header.arg(53), tiny(bodyChars / 2)),
                       true),
                 twoErrors);
    // The most a message may hold: 400,000 nodes, here without a header, so
    // that its (cut) text is reported.
    largeMessage("399,998 empty elements (the budget), no header",
                 frame(QStringLiteral("<Envelope><Body>%1</Body></Envelope>").arg(tiny(399998 * 4)), false),
                 [](Link &l) { return !l.errors.isEmpty(); });
    const QList<EventItem> events = ManagerLists::largestEventList();
    {
        const QString text = Message::createListEventsReply(0, ClientID, 1, events).toString();
        QElapsedTimer t;
        t.start();
        QDomDocument doc;
        const bool ok = Message::parseDocument(text, doc);
        std::printf("(document of the 10,000-record list alone: %s in %.1f ms)\n", ok ? "read" : "refused",
                    t.nsecsElapsed() / 1e6);
    }
    // The predicate stays false, so only the list signal can end this case before the timeout.
    largeMessage("list reply of 10,000 records, UTF-16",
                 frame(Message::createListEventsReply(0, ClientID, 1, events).toString(), true),
                 [](Link &) { return false; });
}

// Junk without end after a length that is no int, and a heartbeat every
// 200 ms; bytesPerSecond 0: as fast as the socket takes it.
void junkStream(double seconds, double bytesPerSecond, int peerSendBuffer = 0)
{
    Link l;
    if (!l.ok)
        return;
    // A small send buffer at the peer: what send() has taken has then
    // reached the client's side.
    if (peerSendBuffer > 0)
        ::setsockopt(l.peer, SOL_SOCKET, SO_SNDBUF, &peerSendBuffer, sizeof peerSendBuffer);
    const QByteArray heartbeat = frame(Message::createHeartbeat(0, ClientID).toString(), false);
    const QByteArray junk(64 * 1024, 'x');
    // Guards sent and answered, which the writer, the reader and this thread's predicate share.
    // The flags and the byte count are atomics and need no lock.
    std::mutex lock;
    std::vector<qint64> sent, answered;
    std::atomic<qint64> junkBytes{0};
    std::atomic<bool> writing{true};
    std::atomic<bool> stopReading{false};
    QElapsedTimer clock;
    clock.start();
    std::thread writer([&] {
        sendAll(l.peer, "Content-Length: 4294967296\r\n", 28);
        qint64 nextBeat = 200000000;
        while (clock.nsecsElapsed() < qint64(seconds * 1e9)) {
            if (clock.nsecsElapsed() >= nextBeat) {
                // Heartbeats go between whole blocks of junk. The time is noted after sending, so
                // waiting for room in the socket is not charged to the client.
                sendAll(l.peer, heartbeat.constData(), size_t(heartbeat.size()));
                std::lock_guard<std::mutex> g(lock);
                sent.push_back(clock.nsecsElapsed());
                nextBeat += 200000000;
            }
            if (!sendAll(l.peer, junk.constData(), size_t(junk.size())))
                break;
            junkBytes += junk.size();
            // Holds back until the bytes sent so far are due: at 4 MB/s the first 65,536 bytes are
            // due at 16.4 ms. Without a rate the socket alone sets the pace.
            if (bytesPerSecond > 0)
                while (junkBytes / bytesPerSecond * 1e9 > clock.nsecsElapsed())
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Set last, so that once the predicate sees it the byte count and the list of sent
        // heartbeats are final.
        writing = false;
    });
    std::thread reader([&] {
        QByteArray got;
        char buf[4096];
        for (;;) {
            // Polling with a limit of 100 ms lets the thread notice stopReading; blocked in recv()
            // on a quiet connection it could not be joined.
            pollfd p{l.peer, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                if (stopReading)
                    return;
                continue;
            }
            const ssize_t n = ::recv(l.peer, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            got.append(buf, int(n));
            qsizetype at;
            // Each Content-Length found counts as one answer. Removing up to its end, 14
            // characters, prevents counting it twice, and a marker split between two reads stays
            // in got until the rest arrives.
            while ((at = got.indexOf("Content-Length")) >= 0) {
                got.remove(0, at + 14);
                std::lock_guard<std::mutex> g(lock);
                answered.push_back(clock.nsecsElapsed());
            }
        }
    });
    StallMeter meter;
    meter.start();
    spin([&] {
        std::lock_guard<std::mutex> g(lock);
        return !writing && l.ateChars >= junkBytes && answered.size() >= sent.size();
    }, int(seconds * 1000) + 60000);
    const double stall = meter.stop();
    const double total = clock.nsecsElapsed() / 1e9;
    // The reader runs until it is told to stop, so the flag has to be set before the joins. Both
    // threads use locals of this function and must have ended before it returns.
    stopReading = true;
    writer.join();
    reader.join();
    double worst = 0;
    std::vector<double> late;
    // The n-th answer is taken to belong to the n-th heartbeat; heartbeats without an answer are
    // left out of the delays and show only in the counts.
    for (size_t i = 0; i < sent.size() && i < answered.size(); ++i)
        late.push_back((answered[i] - sent[i]) / 1e6);
    std::sort(late.begin(), late.end());
    if (!late.empty())
        worst = late.back();
    std::printf("junk %s%s for %.0f s: %lld bytes, %d reported (%.1f MB/s eaten); %zu of %zu heartbeats answered, "
                "median %.1f ms, worst %.1f ms late; longest stall %.1f ms\n",
                bytesPerSecond > 0 ? qPrintable(QStringLiteral("at %1 MB/s").arg(bytesPerSecond / 1e6))
                                   : "at full rate",
                peerSendBuffer > 0 ? qPrintable(QStringLiteral(" (peer send buffer %1 KiB)").arg(peerSendBuffer / 1024)) : "",
                seconds, qlonglong(junkBytes.load()), l.ateChars, l.ateChars / total / 1e6, answered.size(),
                sent.size(), late.empty() ? 0.0 : late[late.size() / 2], worst, stall);
}

// A million 1,500-byte datagrams at the Parlux socket, its poll running.
void datagramFlood()
{
    constexpr int Count = 1000000;
    // This socket stands in for a supply: it receives the discover request sent below, and the
    // request's source port tells the flood where to aim. It must be bound before sendDiscover(),
    // or the request would be lost.
    const int sink = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(sink, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(6038);
    if (::bind(sink, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        std::perror("bind 6038");
        return;
    }
    Parlux parlux;
    long signalled = 0;
    QObject::connect(&parlux, &Parlux::signalBlinkScanResponse, [&] { ++signalled; });
    parlux.sendDiscover("10.1.1.1");
    pollfd p{sink, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) {
        std::printf("flood: the discover request did not arrive\n");
        return;
    }
    char buf[64];
    sockaddr_in from;
    socklen_t fromLen = sizeof from;
    ::recvfrom(sink, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &fromLen);
    ::close(sink);
    const quint16 port = ntohs(from.sin_port);

    // Every tenth datagram a blink scan reply, the rest of a type nobody has.
    const QByteArray datagram(1500, '\xA5');
    StallMeter meter;
    const qint64 baseline = resetPeak();
    std::atomic<bool> done{false};
    std::atomic<long> sentCount{0};
    QElapsedTimer clock;
    clock.start();
    meter.start();
    std::thread sender([&] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to;
        std::memset(&to, 0, sizeof to);
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QByteArray d = datagram;
        for (int i = 0; i < Count; ++i) {
            // The type sits at byte 6 in little-endian order. i % 10 == 0 holds for 100,000 of the
            // million, so that many blink scan replies are attempted.
            qToLittleEndian<quint16>(i % 10 == 0 ? 0x0202 : 0x7777, d.data() + 6);
            // Success here means only that the kernel took the datagram. UDP drops what does not
            // fit the receive buffer, so the replies signalled may be far fewer than those sent.
            if (::sendto(fd, d.constData(), size_t(d.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to) > 0)
                ++sentCount;
        }
        ::close(fd);
        done = true;
    });
    spin([&] { return done.load(); }, 120000);
    const double floodMs = clock.nsecsElapsed() / 1e6;
    spin([] { return false; }, 1200); // two more polls take what is queued
    const double stall = meter.stop();
    sender.join();
    std::printf("flood of %d datagrams of 1,500 bytes (%ld sent) in %.0f ms: %ld replies signalled, "
                "longest stall %.1f ms, peak +%.1f MiB (resident %.1f MiB)\n",
                Count, sentCount.load(), floodMs, signalled, stall, peakAboveMiB(baseline),
                statusKiB("VmHWM:") / 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool all = args.size() < 2;
    // Runs only when named, not as part of the default set. The sleep inside a timer handler
    // blocks the loop on purpose, to check that StallMeter sees it.
    if (args.contains(QStringLiteral("selftest"))) {
        StallMeter meter;
        meter.start();
        QTimer::singleShot(20, [] { ::usleep(50000); });
        spin([] { return false; }, 200);
        std::printf("self test: a 50 ms block shows as a %.1f ms stall\n", meter.stop());
    }
    if (all || args.contains(QStringLiteral("messages")))
        largeMessages();
    if (all || args.contains(QStringLiteral("junk"))) {
        junkStream(3, 4e6);
        junkStream(3, 16e6);
        junkStream(3, 0);
        junkStream(3, 0, 64 * 1024);
    }
    if (all || args.contains(QStringLiteral("flood")))
        datagramFlood();
    return 0;
}
