/*
 * Pins down the defaults of a new VellMapModel and its records, and the ownership and lookup rules
 * of the dictionaries and lists that hold them. Records are made with new and belong to the
 * container once inserted; the tests then look at lookup order, re-keying and taking records back.
 * Each slot builds its own objects, so no records are shared. The id counter behind getUniqueID()
 * is shared by the whole process, so the test on ids works relative to the values it is given.
 */
#include "MapTestSupport.h"

#include <QtTest>

using namespace MapTest;

class TestMapRecords : public QObject
{
    Q_OBJECT

private slots:
    void modelDefaults();
    void recordDefaults();
    void duplicateKeysKeptAndNewestFound();
    void takeAndReinsertKeepsRecord();
    void uniqueIdAvoidsIdDictionaries();
    void fixtureTemplateBounds_data();
    void fixtureTemplateBounds();
    void ownedListTakeHandsBack();
    void modelBoundsAndClearChangeNothing();
};

void TestMapRecords::modelDefaults()
{
    VellMapModel m;
    QCOMPARE(m.getMapFileVersion(), 2u);
    QCOMPARE(m.getLibraryMapFileVersion(), 2u);
    QCOMPARE(m.getVersion(), QStringLiteral("1.8.0"));
    QCOMPARE(m.getBuildNumber(), 2);
    QCOMPARE(m.vminx, 0.0);
    QCOMPARE(m.vminy, 0.0);
    QCOMPARE(m.vmaxx, 0.0);
    QCOMPARE(m.vmaxy, 0.0);
    QVERIFY(m.scalexfit);
    QVERIFY(m.scaleyfit);
    QCOMPARE(m.xoffset, 0.0);
    QCOMPARE(m.yoffset, 0.0);
    QCOMPARE(m.xscale, 1.0);
    QCOMPARE(m.yscale, 1.0);
    QVERIFY(m.regions.isEmpty());
    QVERIFY(m.fixtureTemplates.isEmpty());
    QVERIFY(m.interfaceTemplates.isEmpty());
    QVERIFY(m.interfaces.isEmpty());
    QVERIFY(m.getLastError().isNull());
    // A key goes into bucket key % 17, so this count decides the order in which records are
    // iterated and saved.
    QCOMPARE(m.regions.bucketCount(), 17);
    QVERIFY(m.regions.isOwning() && m.fixtureTemplates.isOwning()
            && m.interfaceTemplates.isOwning() && m.interfaces.isOwning());
}

void TestMapRecords::recordDefaults()
{
    const VellRegion r;
    QCOMPARE(r.number, 0u);
    QCOMPARE(r.name, QStringLiteral("New Region"));
    QCOMPARE(r.color.name(), QStringLiteral("#ff0000"));

    const VellFixtureTemplate ft;
    // All bits set is the uid until one is assigned, so records inserted under their default uid
    // share one key.
    QCOMPARE(ft.uid, 0xFFFFFFFFu);
    QCOMPARE(ft.name, QStringLiteral("Fixture Template"));
    QVERIFY(ft.locked);
    QCOMPARE(ft.xoffset, 0.0);
    QCOMPARE(ft.yoffset, 0.0);
    QVERIFY(ft.nodelist.isEmpty());

    const VellInterfaceTemplate it;
    QCOMPARE(it.uid, 0xFFFFFFFFu);
    QCOMPARE(it.name, QStringLiteral("Interface Template"));
    QVERIFY(it.locked);
    QVERIFY(it.outputs.isEmpty());

    const VellInterfaceOutput out;
    QCOMPARE(out.portnum, quint8(1));
    QCOMPARE(out.porttype, quint8(0));
    QVERIFY(out.fixtures.isEmpty());

    const VellFixture f;
    QCOMPARE(f.templateid, 0xFFFFFFFFu);
    QCOMPARE(f.name, QStringLiteral("Fixture"));
    QCOMPARE(f.x, 0.0);
    QCOMPARE(f.theta, 0.0);
    QCOMPARE(f.baseaddr, 0);

    const VellNode n;
    QCOMPARE(n.x, 0.0);
    QCOMPARE(n.y, 0.0);
    QCOMPARE(n.addr, 0);

    const VellInterface in;
    QCOMPARE(in.uid, 0xFFFFFFFFu);
    QCOMPARE(in.templateid, 0xFFFFFFFFu);
    QCOMPARE(in.region, 666u);
    QCOMPARE(in.name, QStringLiteral("Interface"));
    QCOMPARE(in.ip, QStringLiteral("0.0.0.0"));
    QCOMPARE(in.mac, QStringLiteral("BC:BC:DE:AD:BE:EF"));
    QCOMPARE(in.flags, quint8(0));
    QCOMPARE(in.sn, 0xFFFFFFFFu);
    QCOMPARE(in.ver, quint16(0));
    QCOMPARE(in.uni, 0u);
    QVERIFY(in.vers.isNull());
    QCOMPARE(in.id, QStringLiteral("Interface ID String"));
}

void TestMapRecords::duplicateKeysKeptAndNewestFound()
{
    // Run under the sanitizers: destroying the model frees both records.
    VellMapModel m;
    auto *first = new VellRegion;
    auto *second = new VellRegion;
    first->number = second->number = 9;
    // insert() neither replaces nor rejects a key that is already there: both records stay, and
    // the later one hides the earlier from find().
    m.regions.insert(9, first);
    m.regions.insert(9, second);
    QCOMPARE(m.regions.count(), 2);
    QCOMPARE(m.regions.find(9), second);
    QCOMPARE(m.regions.values(), (QList<VellRegion *>{second, first}));
}

void TestMapRecords::takeAndReinsertKeepsRecord()
{
    VellMapModel m;
    auto *ft = new VellFixtureTemplate;
    ft->uid = 5000;
    m.fixtureTemplates.insert(5000, ft);
    // Re-keying as the document does: find, change, take, insert.
    VellFixtureTemplate *found = m.fixtureTemplates.find(5000);
    // Changing the uid does not move the record. It stays filed under 5000 until it is taken out
    // and inserted again, so take() needs the old key.
    found->uid = 6000;
    QCOMPARE(m.fixtureTemplates.take(5000), ft);
    m.fixtureTemplates.insert(6000, ft);
    QVERIFY(!m.fixtureTemplates.find(5000));
    QCOMPARE(m.fixtureTemplates.find(6000), ft);
    QCOMPARE(m.fixtureTemplates.count(), 1);

    // take() hands ownership back.
    VellFixtureTemplate *mine = m.fixtureTemplates.take(6000);
    QVERIFY(m.fixtureTemplates.isEmpty());
    delete mine;
}

void TestMapRecords::uniqueIdAvoidsIdDictionaries()
{
    VellMapModel m;
    const quint32 a = m.getUniqueID();
    const quint32 b = m.getUniqueID();
    QVERIFY(a != b);

    // Occupy the next ids in each of the three id dictionaries, and the
    // regions too: only the regions may be handed out.
    auto *ft = new VellFixtureTemplate;
    ft->uid = b + 1;
    m.fixtureTemplates.insert(ft->uid, ft);
    auto *it = new VellInterfaceTemplate;
    it->uid = b + 2;
    m.interfaceTemplates.insert(it->uid, it);
    auto *in = new VellInterface;
    in->uid = b + 3;
    m.interfaces.insert(in->uid, in);
    auto *r = new VellRegion;
    r->number = b + 4;
    m.regions.insert(r->number, r);
    // b + 1 to b + 3 are skipped as taken. b + 4 is given out although a region has that number.
    QCOMPARE(m.getUniqueID(), b + 4);

    // The counter is shared by every model of the process.
    VellMapModel other;
    // other is empty, so b + 5 can only come from the counter going on after b + 4.
    QCOMPARE(other.getUniqueID(), b + 5);
}

void TestMapRecords::fixtureTemplateBounds_data()
{
    QTest::addColumn<QList<QPointF>>("nodes");
    QTest::addColumn<QList<double>>("bounds");
    QTest::newRow("none") << QList<QPointF>{} << QList<double>{0, 0, 0, 0};
    QTest::newRow("two") << QList<QPointF>{{10, 10}, {30, 50}} << QList<double>{10, 10, 30, 50};
    // The minimum does not rise above 1000000: a single node at x = 2000000 gives minx 1000000 but
    // maxx 2000000.
    QTest::newRow("far right") << QList<QPointF>{{2000000, 5}}
                               << QList<double>{1000000, 5, 2000000, 5};
    QTest::newRow("negative") << QList<QPointF>{{-4, 3}, {2, -8}} << QList<double>{-4, -8, 2, 3};
}

void TestMapRecords::fixtureTemplateBounds()
{
    QFETCH(QList<QPointF>, nodes);
    QFETCH(QList<double>, bounds);
    VellFixtureTemplate ft;
    for (const QPointF &p : nodes) {
        auto *n = new VellNode;
        n->x = p.x();
        n->y = p.y();
        ft.nodelist.append(n);
    }
    // Starting from -1 shows that getBounds() writes all four values, even the zeros for an empty
    // node list.
    double minx = -1, miny = -1, maxx = -1, maxy = -1;
    ft.getBounds(minx, miny, maxx, maxy);
    QCOMPARE((QList<double>{minx, miny, maxx, maxy}), bounds);
}

void TestMapRecords::ownedListTakeHandsBack()
{
    VellInterfaceOutput out;
    auto *a = new VellFixture;
    auto *b = new VellFixture;
    out.fixtures.append(a);
    out.fixtures.append(b);
    QCOMPARE(out.fixtures.at(1), b);
    // An index outside the list, negative or past the end, gives null from at(), and take() past
    // the end removes nothing.
    QVERIFY(!out.fixtures.at(2));
    QVERIFY(!out.fixtures.at(-1));
    QVERIFY(!out.fixtures.take(5));
    QCOMPARE(out.fixtures.take(0), a);
    QCOMPARE(out.fixtures.count(), 1);
    QCOMPARE(out.fixtures.first(), b);
    delete a; // ours again; b goes with the output
    QVERIFY(out.fixtures.takeItem(b));
    QVERIFY(!out.fixtures.takeItem(b));
    // takeItem() gave b back without freeing it; appending it again leaves its release to out.
    out.fixtures.append(b);
}

void TestMapRecords::modelBoundsAndClearChangeNothing()
{
    VellMapModel m;
    fillSmallModel(m);
    // Four different values would show any argument that getBounds() wrote to or swapped.
    double a = 1, b = 2, c = 3, d = 4;
    m.getBounds(a, b, c, d);
    QCOMPARE((QList<double>{a, b, c, d}), (QList<double>{1, 2, 3, 4}));
    // clear() reports success while the records stay, so a caller that needs an empty model cannot
    // rely on it.
    QVERIFY(m.clear());
    QCOMPARE(m.regions.count(), 1);
    QCOMPARE(m.interfaces.count(), 1);
}

// GUILESS gives the tests a QCoreApplication only. The .moc include that follows is needed because
// the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestMapRecords)
#include "tst_maprecords.moc"
