// Supplies: a discovery burst, a select-all that lights every placed
// supply, and a smart association, each against the natural limit of the
// same work measured in this run. Run inside the private network
// namespace: tests/support/netns-run build/bin/bench_supplies

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTextStream>

#include "AssociateProgress.h"
#include "BenchWorld.h"
#include "Canvas.h"
#include "CanvasContainer.h"
#include "CanvasView.h"
#include "ContainerManager.h"
#include "FakeSupply.h"
#include "Parluxkit.h"
#include "PowerSupply.h"
#include "RegionContainer.h"
#include "RegionItem.h"
#include "SupplyContainer.h"
#include "TemplateContainer.h"
#include "TemplateItem.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

namespace R = FakeSupplyReplies;

namespace {

QTextStream out(stdout);

constexpr quint32 FirstAddress = 0x7F000002; // 127.0.0.2
constexpr int Chunk = 100; // datagrams in flight, well inside a socket buffer

quint32 addressOf(int i)
{
    return FirstAddress + quint32(i);
}

using World = BenchWorld;

quint16 boundPort(int fd)
{
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    return ntohs(a.sin_port);
}

// The fields of a discover reply as a receiver must at least take them.
struct Parsed
{
    quint32 ip = 0, serial = 0, universe = 0;
    quint16 version = 0;
    char mac[6];
    char text[2][512];
};

quint32 le32(const unsigned char *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

bool parseDiscoverReply(const unsigned char *d, int len, Parsed &p)
{
    if (len < 33)
        return false;
    p.ip = quint32(d[12]) << 24 | quint32(d[13]) << 16 | quint32(d[14]) << 8 | d[15];
    std::memcpy(p.mac, d + 16, 6);
    p.version = quint16(d[22] | d[23] << 8);
    p.serial = le32(d + 24);
    p.universe = le32(d + 28);
    int at = 32;
    for (char *text : p.text) {
        int n = 0;
        while (at < len && d[at] && n < 511)
            text[n++] = char(d[at++]);
        text[n] = '\0';
        ++at;
    }
    return true;
}

double ratio(qint64 a, qint64 b)
{
    return b > 0 ? double(a) / double(b) : 0.0;
}

// 1. A burst of discover replies: the registry from the first reply until
// it is idle, against receiving and parsing the same datagrams.
void discoveryBurst(int count)
{
    std::vector<QByteArray> replies;
    for (int i = 0; i < count; ++i)
        replies.push_back(R::discoverReply(addressOf(i), QByteArray("\x00\x50\xC2\x00\x00\x01", 6),
                                           2, 0x100000u + quint32(i), 0, "b #xQRX-1 R:00",
                                           "Supply " + QByteArray::number(i)));
    const int sender = udpSocket();

    // The natural limit.
    const int bare = udpSocket();
    const quint16 barePort = boundPort(bare);
    QElapsedTimer t;
    t.start();
    Parsed parsed;
    unsigned char buf[4096];
    int received = 0;
    for (int i = 0; i < count; i += Chunk) {
        const int end = qMin(count, i + Chunk);
        for (int k = i; k < end; ++k)
            sendTo(sender, replies[size_t(k)], 0x7F000001, barePort);
        for (int k = i; k < end; ++k) {
            const ssize_t n = ::recv(bare, buf, sizeof buf, 0);
            if (n > 0 && parseDiscoverReply(buf, int(n), parsed))
                ++received;
        }
    }
    const qint64 bareNs = t.nsecsElapsed();

    // Sends the burst Chunk datagrams at a time and drains each chunk as a
    // receiver must: it cannot know how many datagrams come, so a drain ends
    // when a 1 ms wait brings nothing, as the registry's does; the socket
    // buffer holds about Chunk datagrams, so both drain in as many passes.
    // With a requester, each reply also gets the port request back.
    const auto drainInChunks = [&](int requester) {
        int taken = 0;
        const QByteArray portRequest(12, '\0');
        for (int i = 0; i < count; i += Chunk) {
            const int end = qMin(count, i + Chunk);
            for (int k = i; k < end; ++k)
                sendTo(sender, replies[size_t(k)], 0x7F000001, barePort);
            for (;;) {
                pollfd pfd{bare, POLLIN, 0};
                if (::poll(&pfd, 1, 1) <= 0)
                    break;
                const ssize_t n = ::recv(bare, buf, sizeof buf, 0);
                if (n > 0 && parseDiscoverReply(buf, int(n), parsed)) {
                    ++taken;
                    if (requester >= 0)
                        sendTo(requester, portRequest, parsed.ip, 6038);
                }
            }
        }
        return taken;
    };

    t.restart();
    const int drained = drainInChunks(-1);
    const qint64 drainNs = t.nsecsElapsed();

    // What the registry must do at least: the same, plus the port request
    // each reply sends back and the 1 ms wait that ends each drain.
    const int requester = udpSocket();
    t.restart();
    const int floorReceived = drainInChunks(requester);
    const qint64 floorNs = t.nsecsElapsed();
    ::close(requester);
    ::close(bare);

    // The registry: the same datagrams to the protocol object's socket.
    World w;
    FakeSupply fake;
    const quint16 clientPort = learnClientPort(fake, w);
    t.restart();
    for (int i = 0; i < count; i += Chunk) {
        const int end = qMin(count, i + Chunk);
        for (int k = i; k < end; ++k)
            sendTo(sender, replies[size_t(k)], 0x7F000001, clientPort);
        w.registry->parluxkit()->checkSocket();
        fake.clear(); // the port requests the registry sent meanwhile
    }
    const qint64 registryNs = t.nsecsElapsed();
    ::close(sender);

    out << "discovery burst of " << count << " supplies: registry " << registryNs / 1000000.0
        << " ms (" << w.registry->count() << " listed), receive and parse " << bareNs / 1000000.0
        << " ms (" << received << " parsed), ratio " << ratio(registryNs, bareNs) << ", "
        << registryNs / 1000.0 / count << " us per reply; with the port requests and the 1 ms "
        << "wait per drain " << floorNs / 1000000.0 << " ms (" << floorReceived << "), ratio "
        << ratio(registryNs, floorNs) << "; drained as a receiver must (a drain ends after a 1 ms "
        << "wait that brings nothing) " << drainNs / 1000000.0 << " ms (" << drained << "), ratio "
        << ratio(registryNs, drainNs) << "\n";
}

// 2. Select all of the placed supplies: frames per second against a raw
// sendto loop of the same frames.
void selectAll(int count)
{
    World w;
    TemplateItem *t = w.templates->createNewTemplate();
    for (int i = 0; i < count; ++i) {
        PowerSupply *s = w.registry->createNewSupply();
        s->setIP(QHostAddress(addressOf(i)));
        s->setProtocolVersion(2);
        s->setPortType(1, 1);
        s->setTemplate(t);
        s->setLocation(30 + (i % 50) * 20, 30 + (i / 50) * 20);
    }
    QElapsedTimer timer;
    timer.start();
    w.view->selectAllItems();
    const qint64 selectNs = timer.nsecsElapsed();
    int selected = 0;
    for (PowerSupply *s : w.registry->supplies())
        selected += s->selected();

    // One port-out frame of 513 colour bytes per supply.
    const QByteArray frame(537, '\x7F');
    const int fd = udpSocket();
    timer.restart();
    for (int i = 0; i < count; ++i)
        sendTo(fd, frame, addressOf(i), 6038);
    const qint64 rawNs = timer.nsecsElapsed();
    ::close(fd);

    const double fps = count / (selectNs / 1e9);
    const double rawFps = count / (rawNs / 1e9);
    out << "select all of " << count << " placed supplies (" << selected << " selected): "
        << fps << " frames/s, raw sendto " << rawFps << " frames/s, ratio "
        << ratio(selectNs, rawNs) << "\n";
}

class SilentProgress : public AssociateProgress
{
public:
    void start(const QString &, const QString &, const QString &, int) override {}
    void setProgress(int) override {}
    bool wasCanceled() const override { return false; }
};

// 3. Smart association of placeholders on a grid with as many supplies,
// against sending the two scan requests each association must send.
void smartAssociation(int pairs)
{
    AssociateProgress::installFactory([] { return std::make_unique<SilentProgress>(); });
    World w;
    TemplateItem *t = w.templates->createNewTemplate();
    for (int i = 0; i < pairs; ++i) {
        PowerSupply *p = w.registry->createNewSupply();
        p->setTemplate(t);
        p->setLocation(30 + (i % 40) * 25, 30 + (i / 40) * 25);
    }
    FakeSupply fake;
    const quint16 clientPort = learnClientPort(fake, w);
    const int sender = udpSocket();
    for (int i = 0; i < pairs; i += Chunk) {
        for (int k = i; k < qMin(pairs, i + Chunk); ++k)
            sendTo(sender,
                   R::discoverReply(addressOf(k), QByteArray(6, '\0'), 2, 0x200000u + quint32(k),
                                    0, "v", "s"),
                   0x7F000001, clientPort);
        w.registry->parluxkit()->checkSocket();
        fake.clear();
    }

    QElapsedTimer timer;
    timer.start();
    w.registry->smartAssociate(RowsThenColumns, LeftToRight, TopToBottom, true, AllTemplates,
                               AllSupplies, 0, QHostAddress(), QHostAddress());
    const qint64 assocNs = timer.nsecsElapsed();
    int placedReal = 0;
    for (PowerSupply *s : w.registry->supplies())
        placedReal += s->inWorld() && s->inMap();

    const QByteArray request(16, '\0');
    timer.restart();
    for (int i = 0; i < pairs; ++i) {
        sendTo(sender, request, addressOf(i), 6038);
        sendTo(sender, request, addressOf(i), 6038);
    }
    const qint64 rawNs = timer.nsecsElapsed();

    // The same sends, plus the scene work an association implies: the
    // placeholder's item leaves a scene holding as many items as the map,
    // and the supply's item enters it.
    QGraphicsScene scene(0, 0, 2000, 2000);
    std::vector<QGraphicsRectItem *> items;
    for (int i = 0; i < 2 * pairs; ++i) {
        auto *r = new QGraphicsRectItem(30 + (i % 40) * 25, 30 + (i / 40) * 25, 20, 20);
        r->setZValue(5);
        scene.addItem(r);
        items.push_back(r);
    }
    timer.restart();
    for (int i = 0; i < pairs; ++i) {
        sendTo(sender, request, addressOf(i), 6038);
        sendTo(sender, request, addressOf(i), 6038);
        delete items[size_t(i)];
        auto *r = new QGraphicsRectItem(30 + (i % 40) * 25, 30 + (i / 40) * 25, 20, 20);
        r->setZValue(5);
        scene.addItem(r);
    }
    const qint64 sceneNs = timer.nsecsElapsed();
    ::close(sender);
    AssociateProgress::installFactory({});

    out << "smart association of " << pairs << " pairs (" << placedReal << " associated): "
        << assocNs / 1000000.0 << " ms, raw scan requests " << rawNs / 1000000.0
        << " ms, ratio " << ratio(assocNs, rawNs) << "; sends and scene items replaced "
        << sceneNs / 1000000.0 << " ms, ratio " << ratio(assocNs, sceneNs) << "\n";
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Parts may be named: discovery, select, association (default: all).
    const QStringList parts = app.arguments().mid(1);
    auto wanted = [&](const char *part) { return parts.isEmpty() || parts.contains(QLatin1String(part)); };
    // Per-reply cost at two sizes: the address lookups do not grow with
    // the registry.
    if (wanted("discovery")) {
        discoveryBurst(1000);
        discoveryBurst(4000);
    }
    if (wanted("select")) {
        selectAll(2000);
        selectAll(20000);
    }
    if (wanted("association")) {
        for (int pairs : {250, 1000, 4000})
            smartAssociation(pairs);
    }
    out.flush();
    return 0;
}
