// Bytes as the central manager's side of the command connection, split into
// a few writes, through the client's framing, the envelope and the dispatch
// (either encoding: each frame is tried as UTF-16LE, then as 8-bit text).
//
// Input: one byte of flags (bit 0: the client answers in UTF-16LE, bits 1-2:
// the number of cuts), two bytes per cut (its place in the stream), then the
// stream itself.
#include "FuzzSupport.h"

#include <QAbstractEventDispatcher>
#include <QTcpSocket>

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "ManagerLink.h"
#include "ManagerLinkFeed_p.h"

namespace {

constexpr unsigned long ClientID = 7;

void drain(int fd)
{
    char buf[65536];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
}

int pending(int fd)
{
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : 0;
}

// Runs the event loop until the client has taken everything written and
// nothing more happens.
void pump(ManagerLink &link, int client, int peer, const int &reports)
{
    int quietRounds = 0;
    int last = -1;
    for (int round = 0; round < 100000 && quietRounds < 3; ++round) {
        drain(peer);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QTcpSocket *socket = link.findChild<QTcpSocket *>();
        const bool idle = pending(client) == 0 && (!socket || socket->bytesAvailable() == 0);
        quietRounds = idle && reports == last ? quietRounds + 1 : 0;
        last = reports;
    }
}

void writeAll(ManagerLink &link, int client, int peer, const char *data, size_t size, const int &reports)
{
    while (size > 0) {
        const ssize_t n = ::send(peer, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN)
            return; // the client closed the connection
        // The socket buffer is full: let the client read.
        drain(peer);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!link.findChild<QTcpSocket *>())
            return; // the client closed the connection
    }
    pump(link, client, peer, reports);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool unicode = data[0] & 1;
    const int cutCount = (data[0] >> 1) & 3;
    size_t at = 1;
    std::vector<size_t> cuts;
    for (int i = 0; i < cutCount && at + 2 <= size; ++i, at += 2)
        cuts.push_back(size_t(data[at]) | size_t(data[at + 1]) << 8);
    const char *stream = reinterpret_cast<const char *>(data) + at;
    const size_t length = size - at;
    for (size_t &c : cuts)
        c %= length + 1;
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(length);

    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        FuzzSupport::fail("socketpair");
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    {
        ManagerLink link(ClientID, QStringLiteral("fuzz"));
        int reports = 0;
        QObject::connect(&link, &ManagerLink::errorMessage, [&reports] { ++reports; });
        QObject::connect(&link, &ManagerLink::statusMessage, [&reports] { ++reports; });
        if (!ManagerLinkFeed::adoptCommandSocket(link, fds[0], unicode))
            FuzzSupport::fail("the link does not take the socket");
        size_t from = 0;
        for (size_t cut : cuts) {
            writeAll(link, fds[0], fds[1], stream + from, cut - from, reports);
            from = cut;
        }
        ::close(fds[1]);
        pump(link, fds[0], -1, reports);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
