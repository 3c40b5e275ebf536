// The status bar's counts over a discovery burst: 4,000 supplies found on
// the network while 4,000 supply templates of 8 outputs by 10 fixtures are
// placed. Counted once per announcement (every new supply announces
// itself) against the coalesced recount the window runs, and against the
// natural limit: one pass over the placed templates. Run inside the
// private network namespace, on a Release build:
//   tests/support/netns-run build-release/bin/bench_statuscounts

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTextStream>

#include "BenchWorld.h"
#include "DocumentCanvas.h"
#include "FixtureItem.h"
#include "Parluxkit.h"
#include "PowerSupply.h"
#include "SupplyCounts.h"
#include "TemplateItem.h"

#include <unistd.h>
#include <vector>

namespace R = FakeSupplyReplies;

namespace {

QTextStream out(stdout);

constexpr int Placed = 4000;
constexpr int Discovered = 4000;
constexpr int Outputs = 8;
constexpr int FixturesPerOutput = 10;
constexpr int Chunk = 100; // datagrams per poll, well inside a socket buffer

struct World : BenchWorld
{
    World() : BenchWorld(parts()) {}

    // The templates' slots hold fixtures; the controller follows the placed
    // supplies.
    static BenchWorldParts parts()
    {
        BenchWorldParts p;
        p.fixtures = true;
        p.canvasAttached = true;
        return p;
    }

    // Placed supplies, all with one template of Outputs by FixturesPerOutput.
    void placeTemplates()
    {
        FixtureItem *f = fixtures->createNewFixture();
        f->setNodeCount(5);
        TemplateItem *t = templates->createNewTemplate();
        for (int o = 1; o <= Outputs; ++o) {
            t->insertOutput(unsigned(o), 1);
            for (int i = 0; i < FixturesPerOutput; ++i) {
                t->insertFixture(unsigned(o), i, nullptr, nullptr);
                t->setFixture(unsigned(o), i, f,
                              DocumentCanvas::createSlotItem(templates->templateCanvas()));
            }
        }
        for (int i = 0; i < Placed; ++i) {
            PowerSupply *s = registry->createNewSupply();
            s->setTemplate(t);
            s->setLocation(30 + (i % 80) * 10, 30 + (i / 80) * 10);
        }
    }
};

enum class Counting { None, Eager, Coalesced, CoalescedOnePoll };

struct Result
{
    qint64 ns = 0;
    int recounts = 0;
    SupplyCounts::Counts counts;
    int listed = 0;
};

// One burst: the registry takes the replies a chunk at a time, and the
// event loop runs after each chunk, as if every chunk came with a poll of
// its own (the protocol object polls every 500 ms and drains what arrived;
// CoalescedOnePoll lets the loop run only after the whole burst, as when
// the burst arrives within one poll interval).
Result burst(Counting counting)
{
    World w;
    w.placeTemplates();
    SupplyCounts counts(w.registry.get());
    if (counting == Counting::None || counting == Counting::Eager)
        QObject::disconnect(w.registry.get(), &SupplyContainer::updatedList, &counts, nullptr);
    if (counting == Counting::Eager)
        QObject::connect(w.registry.get(), &SupplyContainer::updatedList, &counts,
                         &SupplyCounts::recount);
    QCoreApplication::processEvents();

    FakeSupply fake;
    const quint16 clientPort = learnClientPort(fake, w);
    std::vector<QByteArray> replies;
    for (int i = 0; i < Discovered; ++i)
        replies.push_back(R::discoverReply(0x7F000002 + quint32(i),
                                           QByteArray("\x00\x50\xC2\x00\x00\x01", 6), 2,
                                           0x100000u + quint32(i), 0, "b #xQRX-1 R:00",
                                           "Supply " + QByteArray::number(i)));
    const int sender = udpSocket();
    const int before = counts.recounts();

    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Discovered; i += Chunk) {
        for (int k = i; k < qMin(Discovered, i + Chunk); ++k)
            sendTo(sender, replies[size_t(k)], 0x7F000001, clientPort);
        w.registry->parluxkit()->checkSocket();
        if (counting != Counting::CoalescedOnePoll)
            QCoreApplication::processEvents();
        fake.clear();
    }
    QCoreApplication::processEvents();
    Result r;
    r.ns = t.nsecsElapsed();
    ::close(sender);
    r.recounts = counts.recounts() - before;
    r.counts = SupplyCounts::count(*w.registry);
    r.listed = w.registry->count();
    return r;
}

// The natural limit: one pass over the placed templates' slots.
qint64 onePass()
{
    World w;
    w.placeTemplates();
    QElapsedTimer t;
    qint64 best = -1;
    for (int i = 0; i < 5; ++i) {
        t.start();
        const SupplyCounts::Counts c = SupplyCounts::count(*w.registry);
        const qint64 ns = t.nsecsElapsed();
        if (c.interfaces != Placed)
            out << "unexpected count " << c.interfaces << "\n";
        if (best < 0 || ns < best)
            best = ns;
    }
    return best;
}

double ratio(qint64 a, qint64 b)
{
    return b > 0 ? double(a) / double(b) : 0.0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const qint64 pass = onePass();
    const Result none = burst(Counting::None);
    const Result coalesced = burst(Counting::Coalesced);
    const Result onePoll = burst(Counting::CoalescedOnePoll);
    const Result eager = burst(Counting::Eager);

    auto ms = [](qint64 ns) { return ns / 1e6; };
    out << "one recount over " << Placed << " placed templates of " << Outputs << " x "
        << FixturesPerOutput << " slots: " << ms(pass) << " ms\n";
    out << "discovery burst of " << Discovered << " supplies (" << none.listed
        << " listed), no recount: " << ms(none.ns) << " ms\n";
    out << "  coalesced recount: " << ms(coalesced.ns) << " ms, " << coalesced.recounts
        << " recounts (one per poll), counts " << coalesced.counts.interfaces << " interfaces "
        << coalesced.counts.nodes << " nodes; recount cost "
        << ratio(coalesced.ns - none.ns, pass) << " passes\n";
    out << "  coalesced, burst within one poll: " << ms(onePoll.ns) << " ms, " << onePoll.recounts
        << " recount(s); recount cost " << ratio(onePoll.ns - none.ns, pass) << " passes\n";
    out << "  recount per announcement: " << ms(eager.ns) << " ms, " << eager.recounts
        << " recounts; recount cost " << ratio(eager.ns - none.ns, pass) << " passes\n";
    out << "  per announcement / coalesced: " << ratio(eager.ns, coalesced.ns) << "\n";
    out.flush();
    return 0;
}
