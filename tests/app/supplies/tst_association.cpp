// Association of one supply with a placed template, and smart association.

#include "SupplyWorld.h"

#include "../support/ScriptedDialogSeam.h"
#include "AssociateProgress.h"

#include <QApplication>
#include <QElapsedTimer>

namespace {

const QString ConflictText = QStringLiteral(
    "Unable to associate with a template that is associated\nwith a supply of a different version");

// The progress dialog as a test sees it: records the steps and presses
// Stop before the given step.
struct ProgressLog
{
    QString caption, label, cancelText;
    // Stays -1 until start() is called, which tells a run without progress from one with 0 steps.
    int total = -1;
    QList<int> steps;
    // A negative value never stops the run.
    int stopAt = -1;
};

// It writes into a log outside itself because the factory hands the object away in a unique_ptr,
// and it may be gone when the test reads the result.
class ScriptedProgress : public AssociateProgress
{
public:
    // The log is not owned and has to outlive this object.
    explicit ScriptedProgress(ProgressLog *log) : m_log(log) {}
    void start(const QString &caption, const QString &label, const QString &cancelText,
               int total) override
    {
        m_log->caption = caption;
        m_log->label = label;
        m_log->cancelText = cancelText;
        m_log->total = total;
    }
    void setProgress(int step) override { m_log->steps.append(step); }
    bool wasCanceled() const override
    {
        // Cancelled once the last step reaches stopAt, except on the final step. With stopAt 1 and
        // total 2, step 0 gives false, step 1 true and step 2 false again. The empty check comes
        // first because last() needs an element.
        return m_log->stopAt >= 0 && !m_log->steps.isEmpty() && m_log->steps.last() >= m_log->stopAt
               && m_log->steps.last() != m_log->total;
    }

private:
    ProgressLog *m_log;
};

// Installs the scripted progress for its own lifetime. The factory lambda captures this, so the
// object must stay where it was built.
struct ProgressScript
{
    ProgressScript()
    {
        AssociateProgress::installFactory(
            [this] { return std::make_unique<ScriptedProgress>(&log); });
    }
    ~ProgressScript() { AssociateProgress::installFactory({}); }
    // One log serves every progress object the factory makes, and steps are appended, so a test
    // that compares them should run one association per script.
    ProgressLog log;
};

// A null supply gives "-" just like an unplaced one, so the result of a failed lookup can be
// passed straight in.
QString where(PowerSupply *s)
{
    if (!s || !s->inMap())
        return QStringLiteral("-");
    double x, y;
    s->location(x, y);
    return QStringLiteral("%1,%2").arg(x).arg(y);
}

// A placeholder p placed with template t at (100, 100), a protocol 2
// supply b to associate it with, and v1, a real protocol 1 supply that
// already holds a copy of t (at (300, 300)).
struct Holder
{
    TemplateItem *t;
    PowerSupply *p, *b, *v1;
};

// Sets up the conflict: associating p with b would put a protocol 2 supply on template t while v1
// holds it with protocol 1.
Holder placedWithHolder(SupplyWorld &w)
{
    Holder h;
    h.t = w.makeTemplate();
    h.p = w.place(h.t, 100, 100);
    h.b = w.discover("127.0.0.3", 0x20, 2);
    h.v1 = w.discover("127.0.0.2", 0x21, 1);
    h.v1->setTemplate(h.t);
    h.v1->setLocation(300, 300);
    return h;
}

} // namespace

class TestAssociation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("conflict");
        QTest::newRow("unknown from") << "unknown from" << false;
        QTest::newRow("unknown to") << "unknown to" << false;
        QTest::newRow("same supply") << "same" << false;
        QTest::newRow("from not on the map") << "unplaced" << false;
        // Only this refusal shows a message box; the others just return false.
        QTest::newRow("protocol conflict") << "conflict" << true;
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(bool, conflict);
        SupplyWorld w;
        ScriptedDialogSeam seam;
        const Holder h = placedWithHolder(w);
        PowerSupply *p = h.p, *b = h.b, *v1 = h.v1;
        // For the other kinds v1 moves to a template of its own. Otherwise the version conflict
        // could be what refuses the call, and the case would prove nothing.
        if (kind != QLatin1String("conflict"))
            v1->setTemplate(w.makeTemplate());
        // The serials start as a valid pair, and each kind spoils one of them. No supply here has
        // 0x999.
        unsigned long from = p->serialNumber(), to = b->serialNumber();
        if (kind == QLatin1String("unknown from"))
            from = 0x999;
        else if (kind == QLatin1String("unknown to"))
            to = 0x999;
        else if (kind == QLatin1String("same"))
            to = from;
        else if (kind == QLatin1String("unplaced"))
            from = w.registry->createNewSupply()->serialNumber();
        // Counted after the "unplaced" case has added its placeholder, so the comparison below
        // sees only what associate() changes.
        const int count = w.registry->count();
        QSignalSpy dirty(w.registry, &SupplyContainer::dirty);
        QVERIFY(!w.registry->associate(from, to));
        QCOMPARE(w.registry->count(), count);
        QCOMPARE(where(p), QStringLiteral("100,100"));
        QVERIFY(!b->inMap());
        // A refused association must not mark the document as changed.
        QCOMPARE(dirty.count(), 0);
        QCOMPARE(seam.messages.size(), conflict ? 1 : 0);
        if (conflict) {
            QCOMPARE(seam.messages.first().kind, QStringLiteral("critical"));
            QCOMPARE(seam.messages.first().title, QStringLiteral("Associate Error"));
            QCOMPARE(seam.messages.first().text, ConflictText);
            // The box is shown without a parent window.
            QVERIFY(!seam.lastParent);
        }
    }

    // The version check follows every change of the supplies placed with
    // the template, made before the association.
    void conflictFollowsChanges_data()
    {
        // In all but the three cases with true, the change removes the conflict and the second
        // association must succeed.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("conflict");
        QTest::newRow("none") << "none" << true;
        QTest::newRow("holder moved to another template") << "other template" << false;
        QTest::newRow("holder's version now the same") << "same version" << false;
        QTest::newRow("holder off the network") << "off the network" << false;
        QTest::newRow("holder deleted") << "deleted" << false;
        QTest::newRow("holder unplaced and placed again") << "placed again" << true;
        QTest::newRow("template renumbered") << "renumbered" << true;
        QTest::newRow("holder rediscovered with the other version") << "rediscovered" << false;
    }
    void conflictFollowsChanges()
    {
        QFETCH(QString, change);
        QFETCH(bool, conflict);
        SupplyWorld w;
        ScriptedDialogSeam seam;
        const Holder h = placedWithHolder(w);
        TemplateItem *t = h.t;
        // These are shorthands for the supplies in h. After the "deleted" case v1 dangles, so it
        // is not used past the change.
        PowerSupply *p = h.p, *b = h.b, *v1 = h.v1;
        // A first check builds what the next ones use.
        QVERIFY(!w.registry->associate(p->serialNumber(), b->serialNumber()));
        // The first refusal has already shown a box. Clearing it lets the count at the end cover
        // the second call alone.
        seam.messages.clear();
        if (change == QLatin1String("other template")) {
            v1->setTemplate(w.makeTemplate());
        } else if (change == QLatin1String("same version")) {
            v1->setProtocolVersion(2);
        } else if (change == QLatin1String("off the network")) {
            v1->setInWorld(false);
        } else if (change == QLatin1String("deleted")) {
            w.registry->deleteSupply(v1);
        } else if (change == QLatin1String("placed again")) {
            // Takes the holder off its template and puts it back, so a check that forgot the
            // holder on removal has to pick it up again.
            v1->setTemplate(nullptr);
            v1->setTemplate(t);
        } else if (change == QLatin1String("renumbered")) {
            // Only the id changes, not the template object. A check that looked the holders up
            // under the old id would miss the conflict.
            t->setId(t->id() + 100);
        } else if (change == QLatin1String("rediscovered")) {
            // The same serial from the same address, now with protocol 2, so the version changes
            // through a reply and not through the setter.
            w.discover("127.0.0.2", 0x21, 2);
        }
        QCOMPARE(w.registry->associate(p->serialNumber(), b->serialNumber()), !conflict);
        QCOMPARE(seam.messages.size(), conflict ? 1 : 0);
    }

    void associate()
    {
        SupplyWorld w;
        TemplateItem *t = w.makeTemplate();
        PowerSupply *p = w.place(t, 130, 80);
        // The placeholder is rotated by 90 and b by 180 below; the different values show whose
        // rotation survives.
        p->setRotation(90);
        RegionItem *region = w.regions->createNewRegion();
        p->setRegion(region);
        // The association deletes p, so its serial is kept for the lookup afterwards and p is not
        // used again.
        const unsigned long ps = p->serialNumber();
        PowerSupply *b = w.discover("127.0.0.3", 0x20, 2);
        b->setRotation(180);
        // Lets the datagrams caused by the discovery arrive before the record is cleared.
        // Otherwise they would be counted as requests of the association.
        w.sent(0);
        w.fake.clear();
        QSignalSpy listed(w.registry, &SupplyContainer::updatedList);
        QSignalSpy dirty(w.registry, &SupplyContainer::dirty);
        QVERIFY(w.registry->associate(ps, 0x20));
        QVERIFY(!w.registry->supply(ps));
        QCOMPARE(b->templateItem(), t);
        QCOMPARE(where(b), QStringLiteral("130,80"));
        QCOMPARE(b->region(), region);
        QCOMPARE(b->rotation(), 180.0); // its own rotation
        // One association marks the document dirty exactly once, while the list may be announced
        // several times.
        QVERIFY(dirty.count() == 1 && listed.count() >= 1);
        // A newly associated supply is asked for its ports and for a scan, once each.
        QCOMPARE(w.sent(Req::DiscoverPorts, 1).size(), 1);
        QCOMPARE(w.sent(Req::BlinkScan2, 1).size(), 1);
        QVERIFY(b->discoveredLights());

        // Associated elsewhere, b leaves a placeholder in its old place.
        PowerSupply *q = w.place(t, 500, 500);
        QVERIFY(w.registry->associate(q->serialNumber(), 0x20));
        QCOMPARE(where(b), QStringLiteral("500,500"));
        int placeholdersAt130 = 0;
        // Each comparison adds 0 or 1. The old place keeps its template through one new
        // placeholder.
        for (PowerSupply *s : w.registry->supplies())
            placeholdersAt130 += !s->inWorld() && where(s) == QLatin1String("130,80");
        QCOMPARE(placeholdersAt130, 1);

        // Associating a real supply with a placed real one: the latter stays listed.
        PowerSupply *c = w.discover("127.0.0.4", 0x30, 2);
        // Here the placed side is a real supply. A placeholder would be deleted, but b stays
        // registered under its serial and only loses its place.
        QVERIFY(w.registry->associate(0x20, 0x30));
        QCOMPARE(where(c), QStringLiteral("500,500"));
        QCOMPARE(w.registry->supply(0x20), b);
        QVERIFY(!b->inMap());
    }

    // After an association the light counts start from 0, also on the
    // ports the supply reports again afterwards.
    void associateCountsLightsAfresh()
    {
        SupplyWorld w;
        // The fake supply answers from this profile by itself: one port with four light serials,
        // which is where the expected count of 4 comes from.
        FakeSupply::SupplyProfile prof;
        prof.address = ip4("127.0.0.3");
        prof.serial = 0x40;
        prof.protocol = 2;
        FakeSupply::PortProfile port;
        port.number = 1;
        port.type = 1;
        port.serials = {1, 2, 3, 4};
        prof.ports = {port};
        w.fake.addSupply(prof);
        w.registry->discoverSupplies();
        // The request has to reach the fake supply before checkSocket() can find its answer. The
        // test has no event loop running, so it reads the socket by hand.
        w.fake.waitForDatagrams(w.fake.count() + 1);
        w.registry->parluxkit()->checkSocket();
        PowerSupply *b = w.registry->supply(0x40);
        QVERIFY(b);
        PowerSupply *p = w.place(w.makeTemplate(), 10, 10);
        QVERIFY(w.registry->associate(p->serialNumber(), 0x40));
        // Ports and lights come back over several exchanges, and an answer may lead to the next
        // request. Each round waits for the traffic to settle and then reads what came.
        for (int i = 0; i < 5; ++i) {
            w.fake.nothingMoreWithin(30);
            w.registry->parluxkit()->checkSocket();
        }
        // Four and not more: lights reported again after the association must not be added to an
        // earlier count.
        QCOMPARE(b->nodeCount(1), 4u);
        QCOMPARE(int(b->portType(1)), 1);
    }

    void unassociate()
    {
        SupplyWorld w;
        // Null and a supply that is not on the map are both refused with a null result.
        QVERIFY(!w.registry->unassociate(nullptr));
        PowerSupply *b = w.discover("127.0.0.3", 0x20, 2);
        QVERIFY(!w.registry->unassociate(b));
        TemplateItem *t = w.makeTemplate();
        b->setTemplate(t);
        b->setLocation(40, 60);
        b->setRotation(90);
        RegionItem *region = w.regions->createNewRegion();
        b->setRegion(region);
        // The returned placeholder takes over the template, place and region of b. The rotation is
        // left behind, so p has 0 although b had 90.
        PowerSupply *p = w.registry->unassociate(b);
        QVERIFY(p);
        QVERIFY(!p->inWorld());
        QCOMPARE(p->templateItem(), t);
        QCOMPARE(where(p), QStringLiteral("40,60"));
        QCOMPARE(p->region(), region);
        QCOMPARE(p->rotation(), 0.0);
        QVERIFY(!b->inMap());
        QVERIFY(!b->region());
        // Only the place is given up; the supply itself stays listed under its serial.
        QCOMPARE(w.registry->supply(0x20), b);
    }

    // Four placeholders on a grid, four supplies by address: which place
    // each address gets.
    void smartOrder_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QStringList>("places"); // for 127.0.0.2 .. 127.0.0.5
        // The grid has a and b in the upper row and c and d in the lower one, as y grows
        // downwards.
        const QString a = "100,100", b = "200,100", c = "100,200", d = "200,200";
        QTest::newRow("rows, left to right, top to bottom") << 0 << 0 << 0 << QStringList{a, b, c, d};
        QTest::newRow("rows, right to left, top to bottom") << 0 << 1 << 0 << QStringList{b, a, d, c};
        QTest::newRow("rows, left to right, bottom to top") << 0 << 0 << 1 << QStringList{c, d, a, b};
        QTest::newRow("rows, right to left, bottom to top") << 0 << 1 << 1 << QStringList{d, c, b, a};
        // Now the left column is filled first, a then c, and then the right one. The flags keep
        // their meaning: rows still sets left or right, cols top or bottom.
        QTest::newRow("columns, left to right, top to bottom") << 1 << 0 << 0 << QStringList{a, c, b, d};
        QTest::newRow("columns, right to left, top to bottom") << 1 << 1 << 0 << QStringList{b, d, a, c};
        QTest::newRow("columns, left to right, bottom to top") << 1 << 0 << 1 << QStringList{c, a, d, b};
        QTest::newRow("columns, right to left, bottom to top") << 1 << 1 << 1 << QStringList{d, b, c, a};
    }
    void smartOrder()
    {
        QFETCH(int, direction);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QStringList, places);
        SupplyWorld w;
        ProgressScript progress;
        TemplateItem *t = w.makeTemplate();
        for (auto [x, y] : {std::pair{200, 200}, {100, 100}, {100, 200}, {200, 100}})
            w.place(t, x, y);
        // Listed in another order than their addresses.
        const char *addresses[] = {"127.0.0.4", "127.0.0.2", "127.0.0.5", "127.0.0.3"};
        for (int i = 0; i < 4; ++i)
            w.discover(addresses[i], 0x100u + quint32(i) * 0x11u, 2);
        // With all templates and all supplies chosen, region 0 and the two null addresses have no
        // part in the result.
        w.registry->smartAssociate(AssociateDirection(direction), RowOrder(rows), ColOrder(cols),
                                   true, AllTemplates, AllSupplies, 0, QHostAddress(),
                                   QHostAddress());
        QStringList got;
        for (const char *a : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
            PowerSupply *s = nullptr;
            for (PowerSupply *c : w.registry->supplies())
                if (c->inWorld() && c->IP() == QHostAddress(QString::fromLatin1(a)))
                    s = c;
            got.append(where(s));
        }
        QCOMPARE(got, places);
        // Eight supplies before the run, four after it: each association removed the placeholder
        // it replaced.
        QCOMPARE(w.registry->count(), 4); // every placeholder went
        QCOMPARE(progress.log.caption, QStringLiteral("Smart Associate"));
        QCOMPARE(progress.log.label, QStringLiteral("Associating supplies..."));
        QCOMPARE(progress.log.cancelText, QStringLiteral("Stop"));
        QCOMPARE(progress.log.total, 4);
        // One step is reported before each pair, 0 to 3, and the total closes the run.
        QCOMPARE(progress.log.steps, (QList<int>{0, 1, 2, 3, 4}));
    }

    void smartShorterLists()
    {
        SupplyWorld w;
        ProgressScript progress;
        TemplateItem *t = w.makeTemplate();
        w.place(t, 100, 100);
        w.place(t, 200, 100);
        // The place that comes last in row order. With three places and two supplies it is the one
        // left over.
        PowerSupply *third = w.place(t, 300, 100);
        w.discover("127.0.0.2", 0x10, 2);
        w.discover("127.0.0.3", 0x11, 2);
        w.registry->smartAssociate(RowsThenColumns, LeftToRight, TopToBottom, true, AllTemplates,
                                   AllSupplies, 0, QHostAddress(), QHostAddress());
        QCOMPARE(where(w.registry->supply(0x10)), QStringLiteral("100,100"));
        QCOMPARE(where(w.registry->supply(0x11)), QStringLiteral("200,100"));
        QVERIFY(!third->inWorld());
        QCOMPARE(where(third), QStringLiteral("300,100"));
        // Two pairs report 0 and 1, and then the bar jumps to 3, the number of places and not of
        // pairs.
        QCOMPARE(progress.log.steps, (QList<int>{0, 1, 3}));
    }

    void smartRange()
    {
        SupplyWorld w;
        ProgressScript progress;
        TemplateItem *t = w.makeTemplate();
        // The places lie in one row at x 100, 200, 300 and 400, one more than the three addresses
        // in the range.
        for (int i = 0; i < 4; ++i)
            w.place(t, 100 + 100 * i, 100);
        for (int i = 0; i < 5; ++i)
            w.discover(QByteArray("127.0.0." + QByteArray::number(4 + i)).constData(),
                       0x10u + quint32(i), 2);
        // 127.0.0.5 to 127.0.0.7, both included.
        w.registry->smartAssociate(RowsThenColumns, LeftToRight, TopToBottom, true, AllTemplates,
                                   SuppliesInRange, 0, QHostAddress(QStringLiteral("127.0.0.5")),
                                   QHostAddress(QStringLiteral("127.0.0.7")));
        QStringList got;
        for (quint32 i = 0; i < 5; ++i)
            got.append(where(w.registry->supply(0x10 + i)));
        QCOMPARE(got, (QStringList{"-", "100,100", "200,100", "300,100", "-"}));
    }

    void smartSelectedWithSkip()
    {
        SupplyWorld w;
        ProgressScript progress;
        TemplateItem *t = w.makeTemplate();
        PowerSupply *a = w.place(t, 100, 100);
        PowerSupply *b = w.place(t, 200, 100);
        w.place(t, 300, 100); // not selected
        // A real supply that is already placed and will be selected as well. With skip on it must
        // keep its place.
        PowerSupply *real = w.discover("127.0.0.9", 0x50, 2);
        real->setTemplate(t);
        real->setLocation(400, 100);
        w.discover("127.0.0.2", 0x10, 2);
        w.discover("127.0.0.3", 0x11, 2);
        for (PowerSupply *s : {a, b, real})
            s->mapItem()->setSelected(true);
        w.registry->smartAssociate(RowsThenColumns, LeftToRight, TopToBottom, true,
                                   SelectedTemplates, AllSupplies, 0, QHostAddress(),
                                   QHostAddress());
        QCOMPARE(where(w.registry->supply(0x10)), QStringLiteral("100,100"));
        QCOMPARE(where(w.registry->supply(0x11)), QStringLiteral("200,100"));
        QCOMPARE(where(real), QStringLiteral("400,100"));
        // Three items are selected, but the real supply is skipped, which leaves 2. The unselected
        // place would have made it 3.
        QCOMPARE(progress.log.total, 2);
    }

    // Without skip a placed real supply gives its place to a placeholder
    // and is a candidate itself.
    void smartWithoutSkip_data()
    {
        QTest::addColumn<int>("selection");
        QTest::newRow("all templates") << int(AllTemplates);
        QTest::newRow("selected templates") << int(SelectedTemplates);
    }
    void smartWithoutSkip()
    {
        QFETCH(int, selection);
        SupplyWorld w;
        ProgressScript progress;
        TemplateItem *t = w.makeTemplate();
        PowerSupply *p = w.place(t, 100, 100);
        PowerSupply *real = w.discover("127.0.0.9", 0x50, 2);
        real->setTemplate(t);
        real->setLocation(200, 100);
        w.discover("127.0.0.2", 0x10, 2);
        // The real supply is selected too, since its place can only take part as a selected one.
        // The placeholder that takes over that place must count as selected as well.
        if (selection == SelectedTemplates) {
            p->mapItem()->setSelected(true);
            real->mapItem()->setSelected(true);
        }
        w.registry->smartAssociate(RowsThenColumns, LeftToRight, TopToBottom, false,
                                   TemplateSelection(selection), AllSupplies, 0, QHostAddress(),
                                   QHostAddress());
        QCOMPARE(where(w.registry->supply(0x10)), QStringLiteral("100,100"));
        QCOMPARE(where(real), QStringLiteral("200,100"));
        QCOMPARE(progress.log.total, 2);
        // Both placeholders are gone, p and the one that held the real supply's place, which
        // leaves the two discovered supplies.
        QCOMPARE(w.registry->count(), 2);
    }

    void smartInRegion()
    {
        SupplyWorld w;
        ProgressScript progress;
        TemplateItem *t = w.makeTemplate();
        RegionItem *other = w.regions->createNewRegion();
        // This place is first in row order but in another region, so it would win if the region
        // were not applied.
        w.place(t, 100, 100);
        PowerSupply *inOther = w.place(t, 200, 100);
        inOther->setRegion(other);
        w.discover("127.0.0.2", 0x10, 2);
        w.registry->smartAssociate(RowsThenColumns, LeftToRight, TopToBottom, true,
                                   TemplatesInRegion, AllSupplies, other->id(), QHostAddress(),
                                   QHostAddress());
        QCOMPARE(where(w.registry->supply(0x10)), QStringLiteral("200,100"));
        // The supply takes over the region of the place along with its position.
        QCOMPARE(w.registry->supply(0x10)->region(), other);
    }

    void smartStop()
    {
        SupplyWorld w;
        ProgressScript progress;
        // Stop is pressed at step 1, after the first pair and before the second.
        progress.log.stopAt = 1;
        TemplateItem *t = w.makeTemplate();
        w.place(t, 100, 100);
        PowerSupply *second = w.place(t, 200, 100);
        w.discover("127.0.0.2", 0x10, 2);
        w.discover("127.0.0.3", 0x11, 2);
        w.registry->smartAssociate(RowsThenColumns, LeftToRight, TopToBottom, true, AllTemplates,
                                   AllSupplies, 0, QHostAddress(), QHostAddress());
        QCOMPARE(where(w.registry->supply(0x10)), QStringLiteral("100,100"));
        QVERIFY(!w.registry->supply(0x11)->inMap());
        QCOMPARE(where(second), QStringLiteral("200,100"));
        // The closing step 2 is reported even after a stop, while the finished pair stays
        // associated and the second place keeps its placeholder.
        QCOMPARE(progress.log.steps, (QList<int>{0, 1, 2}));
    }

    // The program's own progress dialog: shown without a parent, gone
    // when the last pair is done.
    void smartWithProgressDialog()
    {
        // No ProgressScript is installed here, so the run uses the default progress dialog.
        SupplyWorld w;
        TemplateItem *t = w.makeTemplate();
        w.place(t, 100, 100);
        w.place(t, 200, 100);
        w.discover("127.0.0.2", 0x10, 2);
        w.discover("127.0.0.3", 0x11, 2);
        w.registry->smartAssociate(RowsThenColumns, LeftToRight, TopToBottom, true, AllTemplates,
                                   AllSupplies, 0, QHostAddress(), QHostAddress());
        QCOMPARE(where(w.registry->supply(0x11)), QStringLiteral("200,100"));
        // The dialog object may still exist after the run, but it must no longer be visible.
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY(top->objectName() != QLatin1String("progress dialog") || !top->isVisible());
    }

    // A refused pair shows its box and uses up both entries.
    // Association of many pairs costs the same per pair at any size: the
    // version check does not walk the registry.
    void smartManyPairsStaysLinear()
    {
        // Builds a fresh world for each size, so the small run leaves nothing behind for the large
        // one, and returns the number of associated supplies with the time taken.
        auto run = [](int pairs) {
            SupplyWorld w;
            ProgressScript progress;
            TemplateItem *t = w.makeTemplate();
            // The places form a grid 40 wide with a step of 25: i = 41 is the second in the second
            // row, at (65, 65). Every pair gets a place of its own.
            for (int i = 0; i < pairs; ++i)
                w.place(t, 40 + (i % 40) * 25, 40 + (i / 40) * 25);
            for (int i = 0; i < pairs; ++i) {
                const QByteArray address = QHostAddress(quint32(0x7F010000 + i)).toString().toLatin1();
                w.discover(address.constData(), 0x100000u + quint32(i), 2);
            }
            // Started after the setup, so creating places and delivering replies does not count.
            QElapsedTimer timer;
            timer.start();
            w.registry->smartAssociate(RowsThenColumns, LeftToRight, TopToBottom, true, AllTemplates,
                                       AllSupplies, 0, QHostAddress(), QHostAddress());
            const qint64 ns = timer.nsecsElapsed();
            int associated = 0;
            for (PowerSupply *s : w.registry->supplies())
                associated += s->inWorld() && s->inMap();
            return std::make_pair(associated, ns);
        };
        // From 100 to 800 pairs linear cost grows 8 times and quadratic cost 64 times. The limit
        // of 24 lies between them and leaves a factor of three for noise in the timing.
        const auto small = run(100);
        const auto large = run(800);
        QCOMPARE(small.first, 100);
        QCOMPARE(large.first, 800);
        // Eight times the pairs; a walk per pair would make it 64 times.
        QVERIFY2(large.second < small.second * 24,
                 qPrintable(QStringLiteral("%1 ms against %2 ms").arg(large.second / 1e6).arg(small.second / 1e6)));
    }

    void smartRefusedPair()
    {
        SupplyWorld w;
        ScriptedDialogSeam seam;
        ProgressScript progress;
        // Two templates, because a conflict is tied to one template: t is blocked by the protocol
        // 1 supply below, u is free.
        TemplateItem *t = w.makeTemplate();
        TemplateItem *u = w.makeTemplate();
        w.place(t, 100, 100);
        w.place(u, 200, 100);
        PowerSupply *v1 = w.discover("127.0.0.9", 0x50, 1);
        v1->setTemplate(t);
        v1->setLocation(900, 900);
        w.discover("127.0.0.2", 0x10, 2); // refused with t
        w.discover("127.0.0.3", 0x11, 2);
        w.registry->smartAssociate(RowsThenColumns, LeftToRight, TopToBottom, true, AllTemplates,
                                   AllSupplies, 0, QHostAddress(), QHostAddress());
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.messages.first().text, ConflictText);
        QVERIFY(!w.registry->supply(0x10)->inMap());
        QCOMPARE(where(w.registry->supply(0x11)), QStringLiteral("200,100"));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc code has to be included here,
// below the class.
QTEST_MAIN(TestAssociation)
#include "tst_association.moc"
