// Parluxkit throughput on loopback, against the natural limits measured in
// the same run:
//  - frame send rate of sendDMXFrame (1,041-byte datagrams) and sendPortOut
//    (513 data bytes) against a raw sendto loop of the same datagram sizes;
//  - the drain of a burst of 4,000 discover replies by one poll: replies
//    signalled out of 4,000 and time per datagram, against a raw recvfrom
//    loop over the same burst.
// Run it inside the private network namespace only:
//   tests/support/netns-run build/bin/bench_parluxkit

#include "Parluxkit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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
#include <thread>
#include <vector>

namespace {

constexpr int Port = 6038;
constexpr int Sends = 10000;
constexpr int Rounds = 30; // short alternating rounds, best of each: robust to a loaded host
constexpr int Burst = 4000;

// A socket set up as the library sets up its own.
int librarySocket()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    // The kernel caps these requests at its configured maximum, so the buffers may end up smaller
    // than asked. That is why drain() counts what the raw socket kept.
    int on = 1, snd = 1000000, rcv = 100000000;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &snd, sizeof snd);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof rcv);
    return fd;
}

// Takes address and port in host byte order and converts both: 0x7F000002 becomes 127.0.0.2.
sockaddr_in address(quint32 ip, int port)
{
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(ip);
    return a;
}

// Converts to a rate per second: 10,000 sends in 50,000,000 ns give 200,000/s. ns must not be
// zero.
double rate(qint64 ns, int n)
{
    return n * 1e9 / double(ns);
}

// Receives on 0.0.0.0:6038 in a thread of its own, so that the sender's
// queue never fills up.
class Sink
{
public:
    Sink()
    {
        m_fd = librarySocket();
        int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a = address(INADDR_ANY, Port);
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
            std::perror("bind 6038");
    }
    ~Sink() { stop(); ::close(m_fd); }
    // Call stop() before calling this again: assigning to a thread that is still joinable
    // terminates the program.
    void run()
    {
        m_stop = false;
        m_thread = std::thread([this] {
            std::vector<char> buf(65536);
            while (!m_stop) {
                // The 20 ms timeout bounds how long stop() waits on an idle socket. After a
                // wake-up the inner loop empties the queue without blocking.
                pollfd p{m_fd, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0)
                    while (::recv(m_fd, buf.data(), buf.size(), MSG_DONTWAIT) > 0)
                        ++m_received;
            }
        });
    }
    // May be called repeatedly: main() stops the sink before the drain and the destructor stops it
    // again, when there is no longer a thread to join.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // The source port of the next datagram.
    quint16 nextSourcePort()
    {
        // The receiving thread must be stopped first, or it could take the datagram from the same
        // socket. After 2 s without a datagram the result is 0.
        std::vector<char> buf(65536);
        sockaddr_in from;
        socklen_t len = sizeof from;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0)
            return 0;
        ::recvfrom(m_fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr *>(&from), &len);
        return ntohs(from.sin_port);
    }
    void flush()
    {
        std::vector<char> buf(65536);
        while (::recv(m_fd, buf.data(), buf.size(), MSG_DONTWAIT) > 0) {
        }
    }

private:
    int m_fd = -1;
    // Written by the controlling thread while the receiving thread polls it, hence atomic.
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_received{0};
    std::thread m_thread;
};

void sendRates(Parlux &parlux)
{
    const quint32 supply = 0x7F000002;
    std::vector<unsigned char> data(1020);
    // The cast keeps the low byte, so the pattern wraps: i = 37 gives 259, stored as 3.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (unsigned char)(i * 7);
    const int raw = librarySocket();
    const sockaddr_in to = address(supply, Port);

    struct Case
    {
        const char *name;
        int datagram;
        std::function<void()> library;
    };
    // The raw loop sends the full datagram size, headers included: 513 data bytes plus 24 others
    // make 537. Both library calls read from the same 1,020-byte buffer.
    const std::vector<Case> cases = {
        {"sendDMXFrame, 1041-byte datagrams", 1041,
         [&] { parlux.sendDMXFrame("127.0.0.2", 0, 0, data.data(), 1020); }},
        {"sendPortOut, 513 data bytes (537-byte datagrams)", 537,
         [&] { parlux.sendPortOut("127.0.0.2", 0ul, 1, 0u, 513u, 0xFFF0u, data.data()); }},
    };
    for (const Case &c : cases) {
        std::vector<char> buf(size_t(c.datagram), 'x');
        double bestLib = 0, bestRaw = 0;
        for (int r = 0; r < Rounds; ++r) {
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < Sends; ++i)
                c.library();
            bestLib = std::max(bestLib, rate(t.nsecsElapsed(), Sends));
            // The raw loop runs right after the library loop in the same round, so both meet
            // similar host load.
            t.restart();
            for (int i = 0; i < Sends; ++i)
                ::sendto(raw, buf.data(), buf.size(), 0, reinterpret_cast<const sockaddr *>(&to),
                         sizeof to);
            bestRaw = std::max(bestRaw, rate(t.nsecsElapsed(), Sends));
        }
        std::printf("%-50s library %9.0f/s  raw sendto %9.0f/s  ratio %.3f\n", c.name, bestLib,
                    bestRaw, bestLib / bestRaw);
    }
    ::close(raw);
}

// Builds a 32-byte header followed by two null-terminated strings. The index makes address, number
// and name distinct, so no two replies of a burst describe the same supply.
QByteArray discoverReply(int i)
{
    QByteArray d(32, '\0');
    qToLittleEndian<quint32>(0x4ADC0104, d.data());
    qToLittleEndian<quint16>(1, d.data() + 4);
    qToLittleEndian<quint16>(2, d.data() + 6);
    const quint32 ip = 0x0A000000u + quint32(i) + 1;
    qToLittleEndian<quint32>(ip, d.data() + 8);
    qToBigEndian<quint32>(ip, d.data() + 12);
    qToLittleEndian<quint16>(2, d.data() + 22);
    qToLittleEndian<quint32>(0x10000u + quint32(i), d.data() + 24);
    // The terminators are appended explicitly because a QByteArray made from a literal leaves out
    // the literal's null.
    d += QByteArray("QRX-517304-00 R:00") + '\0' + "Supply " + QByteArray::number(i) + '\0';
    return d;
}

// Send results are ignored: datagrams that don't fit the receiver's buffer are dropped, which
// shows up as a lower count in drain().
void sendBurst(int sender, quint16 port, const std::vector<QByteArray> &burst)
{
    const sockaddr_in to = address(INADDR_LOOPBACK, port);
    for (const QByteArray &d : burst)
        ::sendto(sender, d.constData(), size_t(d.size()), 0,
                 reinterpret_cast<const sockaddr *>(&to), sizeof to);
}

void drain(Sink &sink)
{
    std::vector<QByteArray> burst;
    for (int i = 0; i < Burst; ++i)
        burst.push_back(discoverReply(i));
    const int sender = librarySocket();

    Parlux parlux;
    long signalled = 0;
    // Sender and context live in this thread, so the slot runs directly during the emit and the
    // count needs no event loop.
    QObject::connect(&parlux, &Parlux::signalDiscoverResponse, &parlux,
                     [&](const char *, unsigned long, unsigned long, unsigned short, unsigned long,
                         const char *, const char *) { ++signalled; });
    // Leftovers of the send-rate run must go first, or nextSourcePort() would return the port of
    // an old sender instead of this object's.
    sink.flush();
    parlux.sendDiscover("10.134.134.134");
    const quint16 parluxPort = sink.nextSourcePort();

    // The raw receiver, set up as the library's socket.
    const int raw = librarySocket();
    // Port 0 lets the kernel choose a free port, which getsockname() then reads back for the
    // sender.
    sockaddr_in any = address(INADDR_ANY, 0);
    ::bind(raw, reinterpret_cast<sockaddr *>(&any), sizeof any);
    socklen_t len = sizeof any;
    ::getsockname(raw, reinterpret_cast<sockaddr *>(&any), &len);
    const quint16 rawPort = ntohs(any.sin_port);

    double bestLib = 1e30, bestRaw = 1e30;
    long worstSignalled = Burst, worstRaw = Burst;
    for (int r = 0; r < Rounds; ++r) {
        signalled = 0;
        // The whole burst is queued before the timer starts, so the time covers draining and not
        // sending.
        sendBurst(sender, parluxPort, burst);
        QElapsedTimer t;
        t.start();
        parlux.checkSocket();
        const qint64 libNs = t.nsecsElapsed();
        // Times keep the best round but counts keep the worst, so a single round with losses stays
        // visible in the report.
        worstSignalled = std::min(worstSignalled, signalled);
        // Dividing by the replies that arrived keeps the figure per datagram when some were
        // dropped; a round without replies is skipped.
        if (signalled)
            bestLib = std::min(bestLib, double(libNs) / double(signalled));

        sendBurst(sender, rawPort, burst);
        std::vector<char> buf(4096);
        long got = 0;
        t.restart();
        sockaddr_in from;
        socklen_t fromLen = sizeof from;
        while (::recvfrom(raw, buf.data(), buf.size(), MSG_DONTWAIT,
                          reinterpret_cast<sockaddr *>(&from), &fromLen) > 0)
            ++got;
        const qint64 rawNs = t.nsecsElapsed();
        worstRaw = std::min(worstRaw, got);
        if (got)
            bestRaw = std::min(bestRaw, double(rawNs) / double(got));
    }
    // Times are held in nanoseconds: 8 ms for 4,000 replies is 2,000 ns, printed as 2.00 us. With
    // a raw loop at 1.00 us the ratio is 0.500, so lower means a slower library.
    std::printf("drain of a %d-reply discover burst: %ld of %d signalled (raw socket kept %ld);\n"
                "  %.2f us per datagram in one poll (its closing 1 ms idle wait included),\n"
                "  raw recvfrom loop %.2f us per datagram; ratio raw/library %.3f\n",
                Burst, worstSignalled, Burst, worstRaw, bestLib / 1000, bestRaw / 1000,
                bestRaw / bestLib);
    ::close(raw);
    ::close(sender);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Sink sink;
    sink.run();
    {
        Parlux parlux;
        sendRates(parlux);
    }
    // The thread must end before drain(), which reads the sink's socket itself to learn the port.
    sink.stop();
    drain(sink);
    return 0;
}
