// The interface editor against the registry: a discovery burst with the
// editor open and with it closed, one refill of the editor's list, and a
// plain QListWidget fill of the same size. Datagrams are counted by the
// kernel (UDP OutDatagrams of this network namespace), so the figures hold
// whatever the sockets drop. Run inside the private network namespace:
//   tests/support/netns-run build/bench/bench_interfaceeditor [sizes...]

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QTextStream>

#include "BenchWorld.h"
#include "Parluxkit.h"
#include "PowerSupply.h"
#include "SupplyDialog.h"
#include "SupplyListBox.h"
#include "TemplateItem.h"

#include <unistd.h>

#include <memory>
#include <vector>

namespace R = FakeSupplyReplies;

namespace {

QTextStream out(stdout);

constexpr quint32 FirstAddress = 0x7F000002; // 127.0.0.2
constexpr int Chunk = 100; // replies in flight, well inside a socket buffer

// UDP datagrams sent in this namespace so far.
qint64 udpOut()
{
    QFile f(QStringLiteral("/proc/net/snmp"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith("Udp: ") || !lines[i + 1].startsWith("Udp: "))
            continue;
        const QList<QByteArray> names = lines[i].simplified().split(' ');
        const QList<QByteArray> values = lines[i + 1].simplified().split(' ');
        const int at = int(names.indexOf("OutDatagrams"));
        return at > 0 && at < values.size() ? values[at].toLongLong() : -1;
    }
    return -1;
}

struct World : BenchWorld
{
    World()
    {
        // The supply the user last chose: a placed placeholder, which Refresh
        // and every burst keep listed.
        TemplateItem *t = templates->createNewTemplate();
        PowerSupply *p = registry->createNewSupply();
        p->setTemplate(t);
        p->setLocation(100, 100);
    }
    ~World() { dialog.reset(); }

    void openEditor()
    {
        dialog = std::make_unique<SupplyDialog>(registry.get(), nullptr,
                                                QStringLiteral("supply dialog"));
        QObject::connect(dialog->supplyList(), &SupplyListBox::updateSupplyCount,
                         [this](int) { ++refills; });
        dialog->show();
        QCoreApplication::processEvents();
        refills = 0;
    }

    std::unique_ptr<SupplyDialog> dialog;
    int refills = 0;
};

struct Burst
{
    double ms = 0;
    qint64 datagrams = 0; // sent by the program, the replies not counted
    int refills = 0;
    int listed = 0;
};

// count protocol 1 supplies answer a discovery (each has its port at once,
// so each forced selection sends it one DMX frame). passes: the replies
// are handled in that many event-loop passes (1: one poll drains them all).
Burst discoveryBurst(int count, bool editorOpen, int passes)
{
    World w;
    FakeSupply fake;
    const quint16 clientPort = learnClientPort(fake, w);
    if (editorOpen)
        w.openEditor();
    std::vector<QByteArray> replies;
    replies.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        replies.push_back(R::discoverReply(FirstAddress + quint32(i),
                                           QByteArray("\x00\x50\xC2\x00\x00\x01", 6), 1,
                                           0x100000u + quint32(i), 0, "b #xQRX-1 R:00",
                                           "Supply " + QByteArray::number(i)));
    const int sender = udpSocket();
    const int perPass = (count + passes - 1) / passes;

    const qint64 before = udpOut();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; i += Chunk) {
        const int end = qMin(count, i + Chunk);
        for (int k = i; k < end; ++k)
            sendTo(sender, replies[size_t(k)], 0x7F000001, clientPort);
        w.registry->parluxkit()->checkSocket();
        fake.clear();
        if (end % perPass == 0 || end == count)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    Burst b;
    b.ms = t.nsecsElapsed() / 1e6;
    b.datagrams = udpOut() - before - count;
    b.refills = w.refills;
    b.listed = w.registry->count();
    ::close(sender);
    return b;
}

struct Refill
{
    double ms = 0;
    qint64 datagrams = 0;
    int refills = 0;
};

// One registry list change with count supplies listed and the editor open.
// Protocol 1 supplies on the network take one frame each; placeholders
// take none, which leaves the rows and the selection walk.
Refill oneRefill(int count, bool onNetwork)
{
    World w;
    for (int i = 0; i < count; ++i) {
        PowerSupply *s = w.registry->createNewSupply();
        if (!onNetwork)
            continue;
        s->setIP(QHostAddress(FirstAddress + quint32(i)));
        s->setProtocolVersion(1);
        s->setInWorld(true);
        s->setNodeCount(1, 170);
        s->setPortType(1, 3);
    }
    w.openEditor();
    const qint64 before = udpOut();
    QElapsedTimer t;
    t.start();
    emit w.registry->updatedList();
    QCoreApplication::processEvents();
    Refill r;
    r.ms = t.nsecsElapsed() / 1e6;
    r.datagrams = udpOut() - before;
    r.refills = w.refills;
    return r;
}

// The natural limit of a refill's rows: a plain list of as many rows with
// a 10 by 10 swatch each, emptied and filled again.
double plainListFill(int count)
{
    QListWidget list;
    QPixmap swatch(10, 10);
    auto fill = [&] {
        list.clear();
        for (int i = 0; i < count; ++i) {
            swatch.fill(Qt::blue);
            list.addItem(new QListWidgetItem(QIcon(swatch), QStringLiteral("Supply %1").arg(i)));
        }
    };
    fill();
    QElapsedTimer t;
    t.start();
    fill();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(QByteArray(argv[i]).toInt());
    if (sizes.isEmpty())
        sizes = {500, 2000, 4000};

    for (int n : sizes) {
        const Refill r = oneRefill(n, true);
        const Refill rows = oneRefill(n, false);
        out << n << " supplies, one list change with the editor open: " << r.ms << " ms, "
            << r.refills << " refill(s), " << r.datagrams << " datagrams; placeholders only "
            << rows.ms << " ms, " << rows.datagrams << " datagrams; plain list fill "
            << plainListFill(n) << " ms\n";
        out.flush();
    }
    for (int n : sizes) {
        const Burst closed = discoveryBurst(n, false, 1);
        out << "burst of " << n << ", editor closed: " << closed.ms << " ms, "
            << closed.datagrams << " datagrams (" << closed.listed << " listed)\n";
        out.flush();
        for (int passes : {1, n / Chunk}) {
            const Burst open = discoveryBurst(n, true, passes);
            // What the editor adds: the frames of its refills.
            const qint64 frames = open.datagrams - closed.datagrams;
            out << "burst of " << n << ", editor open, " << passes << " pass(es): " << open.ms
                << " ms, " << open.refills << " refills, " << open.datagrams << " datagrams ("
                << frames << " frames of refills, "
                << (open.refills ? frames / open.refills : 0) << " per refill), "
                << double(open.datagrams) / double(qMax<qint64>(1, closed.datagrams))
                << "x closed\n";
            out.flush();
        }
    }
    return 0;
}
