// The map document core: ids, fixture and supply templates, their merge on
// load, conversion to and from the map records, sorted lists and regions.

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include "Canvas.h"
#include "ContainerManager.h"
#include "FixtureContainer.h"
#include "FixtureItem.h"
#include "FixtureRef.h"
#include "RegionContainer.h"
#include "RegionItem.h"
#include "SortedLists.h"
#include "TemplateCanvasItem.h"
#include "TemplateContainer.h"
#include "TemplateItem.h"
#include "TemplateOutputItem.h"
#include "VellMapModel.h"

#include "../support/DocumentContainers.h"

namespace {

// Sets the count first, because only existing nodes can be moved; the default places given to new
// nodes are then overwritten one by one. An empty list leaves a fixture without nodes. The fixture
// must be unlocked, or the positions are ignored.
void setNodes(FixtureItem *f, const QList<QPointF> &nodes)
{
    f->setNodeCount(int(nodes.size()));
    for (int i = 0; i < nodes.size(); ++i)
        f->setNodeLocation(i, nodes[i].x(), nodes[i].y());
}

QList<QPointF> nodesOf(const FixtureItem *f)
{
    QList<QPointF> list;
    for (int i = 0; i < f->nodeCount(); ++i) {
        double x, y;
        f->getNodeLocation(i, x, y);
        list.append(QPointF(x, y));
    }
    return list;
}

// A fixture template record with nodes relative to the origin (ox, oy).
VellFixtureTemplate *fixtureRecord(quint32 uid, const QString &name,
                                   const QList<QPointF> &nodes, double ox = 10, double oy = 10,
                                   bool locked = false)
{
    // The result is a bare pointer that the caller takes over: the tests insert it into a model or
    // wrap it in a unique_ptr.
    auto *r = new VellFixtureTemplate;
    r->uid = uid;
    r->name = name;
    r->locked = locked;
    r->xoffset = ox;
    r->yoffset = oy;
    for (int i = 0; i < nodes.size(); ++i) {
        auto *n = new VellNode;
        n->x = nodes[i].x();
        n->y = nodes[i].y();
        // A node takes three consecutive addresses, so nodes 0, 1 and 2 start at 0, 3 and 6.
        // fixtureBoundsAndSave() expects the same numbering from FixtureItem::save().
        n->addr = 3 * i;
        r->nodelist.append(n);
    }
    return r;
}

// A supply template record with one output holding the given fixtures.
VellInterfaceTemplate *templateRecord(quint32 uid, const QString &name,
                                      const QList<quint32> &fixtureIds)
{
    auto *r = new VellInterfaceTemplate;
    r->uid = uid;
    r->name = name;
    r->locked = false;
    r->xoffset = 10;
    r->yoffset = 10;
    auto *out = new VellInterfaceOutput;
    out->portnum = 1;
    double x = 0;
    // The fixtures are set out 20 apart, at x = 0, 20, 40 and so on relative to the offset, so no
    // two slots share a place. An id may occur more than once, and it need not exist in a library.
    for (quint32 id : fixtureIds) {
        auto *f = new VellFixture;
        f->templateid = id;
        f->x = x;
        x += 20;
        out->fixtures.append(f);
    }
    r->outputs.append(out);
    return r;
}

// Lists the ids in record order, output by output, with repeats kept. An unknown template gives an
// empty list, so a test that expects a reference fails instead of crashing. The merge tests use it
// to see whether references in the file's records were rewritten.
QList<quint32> referencedFixtures(const VellMapModel &model, quint32 templateUid)
{
    QList<quint32> ids;
    const VellInterfaceTemplate *t = model.interfaceTemplates.find(templateUid);
    if (t)
        for (const VellInterfaceOutput *out : t->outputs)
            for (const VellFixture *f : out->fixtures)
                ids.append(f->templateid);
    return ids;
}

// Sends the records through a real file, so whatever the format drops or rounds shows up in the
// second model. Returns false if opening, saving or loading fails.
bool writeAndRead(VellMapModel &out, VellMapModel &in, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream stream(&file);
    if (!out.save(stream))
        return false;
    // The file is closed before it is read back, since buffered text has to reach the disk before
    // loadFromFile() opens the same path.
    file.close();
    return in.loadFromFile(path);
}

// Counts only the canvas items that stand for a slot, telling them apart by their rtti() value.
// Comparing this number before and after an operation shows slot items that were left behind or
// lost.
int slotItemCount(Canvas *canvas)
{
    int n = 0;
    for (CanvasItem *item : canvas->allItems())
        if (item->rtti() == CanvasRtti::TemplateCanvasItem)
            ++n;
    return n;
}

} // namespace

// Keeps no state between tests. Ids start at 5000 in a fresh manager, and many expected numbers
// such as 5001 rest on that, so the tests build their own containers instead of sharing a
// document.
class TestDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void uniqueIds_data();
    void uniqueIds();
    void exhaustedIdsStayDistinct();
    void defaults();

    void nodeLayout();
    void fixtureBoundsAndSave_data();
    void fixtureBoundsAndSave();
    void fixtureLocked();
    void fixtureCompareAndClone();
    void fixtureRoundTripThroughFile();
    void versionName_data();
    void versionName();
    void brokenNumbersFromFile();
    void fixtureMerge_data();
    void fixtureMerge();
    void fixtureMergeFreshIdAvoidsFileIds();
    void fixtureMergeDuplicateKeys();
    void removeFixture();

    void slotLayout_data();
    void slotLayout();
    void slotTransform();
    void rotateFixtureWraps_data();
    void rotateFixtureWraps();
    void slotAngleKeptAsRead_data();
    void slotAngleKeptAsRead();
    void templateSaveBaseAddresses();
    void templateSlotRemovalRenumbers();
    void templateFollowsFixtureNodes();
    void templateCompareAndClone();
    void templateRoundTripThroughFile();
    void templateMerge();
    void templateMergeFailureDestroysTemplate();
    void templateMergeFreshIdAvoidsFileIds();
    void templateMergeDuplicateKeys();
    void removeTemplate();

    void sortedLists();

    void newRegionContainer();
    void removeRegions();
    void loadRegions_data();
    void loadRegions();
    void regionRoundTrip();

    void teardownOrder_data();
    void teardownOrder();
};

// ---------------------------------------------------------------------------
// ids

void TestDocument::uniqueIds_data()
{
    // Steps: positive numbers draw an id (expected value), negative ones
    // bump by their absolute value... expressed as pairs instead.
    QTest::addColumn<QList<quint32>>("bumps");
    // The first id drawn after the bumps. The test draws a second one as well, which must be one
    // higher.
    QTest::addColumn<quint32>("next");

    QTest::newRow("fresh") << QList<quint32>{} << quint32(5000);
    QTest::newRow("below counter") << QList<quint32>{4000} << quint32(5000);
    // Bumping means "this id is in use", so an id equal to the counter pushes it one further, to
    // 5001, while a lower id such as 4000 changes nothing.
    QTest::newRow("at counter") << QList<quint32>{5000} << quint32(5001);
    QTest::newRow("raise") << QList<quint32>{7000} << quint32(7001);
    QTest::newRow("never lowered") << QList<quint32>{7000, 6000} << quint32(7001);
    QTest::newRow("one more") << QList<quint32>{7000, 6000, 7001} << quint32(7002);
    QTest::newRow("record without id") << QList<quint32>{0xFFFFFFFFu} << quint32(5000);
    // Exhausted: the counter stays at 0xFFFFFFFF ("no id"), which is never
    // handed out; free ids are, from the first one on.
    QTest::newRow("last id") << QList<quint32>{0xFFFFFFFEu} << quint32(5000);
    QTest::newRow("last id, then no id")
        << QList<quint32>{0xFFFFFFFEu, 0xFFFFFFFFu} << quint32(5000);
}

void TestDocument::uniqueIds()
{
    QFETCH(QList<quint32>, bumps);
    QFETCH(quint32, next);
    ContainerManager m;
    for (quint32 id : bumps)
        m.bumpUniqueID(id);
    // In the exhausted rows these two ids come from the search for free ones and not from the
    // counter, yet they still have to differ: 5000, then 5001.
    QCOMPARE(m.getUniqueID(), next);
    QCOMPARE(m.getUniqueID(), next + 1);
}

// Once a file raised the counter to the top, new templates and regions
// still get ids of their own: none shared, none listed, none "no id".
void TestDocument::exhaustedIdsStayDistinct()
{
    Document d;
    VellMapModel model;
    // The highest id that can be handed out. Loading it moves the counter to 0xFFFFFFFF, from
    // where counting on is impossible and the manager has to search for free ids.
    model.fixtureTemplates.insert(0xFFFFFFFEu, fixtureRecord(0xFFFFFFFEu, QStringLiteral("Top"), {{0, 0}}));
    QVERIFY(d.fixtures->loadFixtureTemplates(model));
    QCOMPARE(d.manager.nextUniqueID(), 0xFFFFFFFFu);
    // A region listed under the id the search would try first.
    RegionItem *listed = d.regions->createNewRegion();
    QCOMPARE(listed->id(), 5001u);

    // Starts with the ids already in use: the loaded fixture, the base region with 5000 and the
    // region listed above with 5001. The loop adds each new id after checking it.
    QList<quint32> taken{0xFFFFFFFEu, d.regions->baseRegionId(), listed->id()};
    FixtureItem *f1 = d.fixtures->createNewFixture();
    TemplateItem *t1 = d.templates->createNewTemplate();
    RegionItem *r1 = d.regions->createNewRegion();
    FixtureItem *f2 = d.fixtures->createNewFixture();
    TemplateItem *t2 = d.templates->createNewTemplate();
    RegionItem *r2 = d.regions->createNewRegion();
    // Fixtures, supply templates and regions share one range of ids, so the three kinds are
    // created in turn and checked against one common list.
    for (quint32 id : {f1->id(), t1->id(), r1->id(), f2->id(), t2->id(), r2->id()}) {
        QVERIFY2(!taken.contains(id), qPrintable(QString::number(id, 16)));
        QVERIFY(id != ContainerManager::NoId && id != 666);
        taken.append(id);
    }
    QCOMPARE(d.manager.nextUniqueID(), 0xFFFFFFFFu);

    // Removing the older of two new ones leaves the newer in place.
    d.fixtures->removeFixture(f1->id());
    // Removal and lookup both go by id. Had the two new fixtures shared one, f2 would be gone or
    // f1 would be found in its place.
    QCOMPARE(d.fixtures->getFixtureItem(f2->id()), f2);
    d.templates->removeTemplate(t1->id());
    QCOMPARE(d.templates->getTemplateItem(t2->id()), t2);
    QVERIFY(d.regions->removeRegion(r1));
    QCOMPARE(d.regions->getRegionItem(r2->id()), r2);
    // What remains is the fixture loaded from the file and f2; of the supply templates only t2 is
    // left.
    QCOMPARE(d.fixtures->count(), 2);
    QCOMPARE(d.templates->count(), 1);
}

void TestDocument::defaults()
{
    Document d;
    // The region container draws the first id for its base region.
    QCOMPARE(d.regions->baseRegionId(), 5000u);
    QVERIFY(d.templates->allowRepaints());
    SortedFixtureList fl;
    SortedTemplateList tl;
    QCOMPARE(int(fl.sortType()), 0);
    QCOMPARE(int(tl.sortType()), 0);
    QCOMPARE(d.fixtures->fixtureCanvas()->width(), 1000);
    QCOMPARE(d.templates->templateCanvas()->height(), 1000);
    // A fixture without a container can still be built and carries the same default name and
    // colours.
    FixtureItem f(nullptr);
    QCOMPARE(f.name(), QStringLiteral("New Fixture"));
    QCOMPARE(f.firstNodeColor(), QColor(Qt::magenta));
    QCOMPARE(f.selectionColor(), QColor(Qt::red));
}

// ---------------------------------------------------------------------------
// fixture templates

void TestDocument::nodeLayout()
{
    Document d;
    FixtureItem *created = d.fixtures->createNewFixture();
    // The region container has already drawn 5000 for its base region, so the first fixture in a
    // new document gets 5001.
    QCOMPARE(created->id(), 5001u);
    QCOMPARE(created->nodeCount(), 50);
    // Fifty nodes run down a column in steps of 10 from (10, 10), so the last one lies at 10 + 49
    // * 10 = 500.
    QCOMPARE(nodesOf(created).last(), QPointF(10, 500));

    // Built directly and not through createNewFixture(), so it does not get the fifty nodes and
    // the test deletes it itself.
    auto *f = new FixtureItem(d.fixtures);
    QSignalSpy values(f, &FixtureItem::valuesChanged);
    f->setNodeCount(3);
    QCOMPARE(nodesOf(f), (QList<QPointF>{{10, 10}, {10, 20}, {10, 30}}));
    // Adding three nodes is announced once, not once per node.
    QCOMPARE(values.count(), 1);
    // Node 1 moves to (20, 20) while node 2 stays at (10, 30), a step of (-10, 10). The node added
    // next must therefore land at (0, 40) and not below node 2 at (10, 40).
    f->setNodeLocation(1, 20, 20);
    f->setNodeCount(4);
    // Continues the line from node 1 through node 2.
    QCOMPARE(nodesOf(f).at(3), QPointF(0, 40));
    // Shrinking cuts nodes off the end; those that remain keep their places, including the one
    // moved by hand.
    f->setNodeCount(2);
    QCOMPARE(nodesOf(f), (QList<QPointF>{{10, 10}, {20, 20}}));
    values.clear();
    // Setting the count it already has must stay silent, or listeners would redraw for nothing.
    f->setNodeCount(2);
    QCOMPARE(values.count(), 0);
    delete f;
}

void TestDocument::fixtureBoundsAndSave_data()
{
    QTest::addColumn<QList<QPointF>>("nodes");
    QTest::addColumn<QRect>("bounds"); // left, top, right, bottom as coordinates
    QTest::addColumn<QList<QPointF>>("saved");

    // A fixture without nodes still reports success and gives a rectangle whose two corners are
    // both (0, 0), so its record is saved with zero offsets.
    QTest::newRow("empty") << QList<QPointF>{} << QRect(QPoint(0, 0), QPoint(0, 0))
                           << QList<QPointF>{};
    // Corners are cut to whole numbers: left is 10.7 cut to 10, right is 30 + 10 = 40, and bottom
    // is 40.2 + 10 cut to 50. The fraction is not lost, because nodes are saved relative to that
    // corner: 10.7 - 10 = 0.7 and 40.2 - 10 = 30.2.
    QTest::newRow("fractions") << QList<QPointF>{{10.7, 10}, {30, 40.2}}
                               << QRect(QPoint(10, 10), QPoint(40, 50))
                               << QList<QPointF>{{0.7, 0}, {20, 30.2}};
    QTest::newRow("row") << QList<QPointF>{{10, 10}, {20, 10}, {30, 10}}
                         << QRect(QPoint(10, 10), QPoint(40, 20))
                         << QList<QPointF>{{0, 0}, {10, 0}, {20, 0}};
}

void TestDocument::fixtureBoundsAndSave()
{
    QFETCH(QList<QPointF>, nodes);
    QFETCH(QRect, bounds);
    QFETCH(QList<QPointF>, saved);
    Document d;
    FixtureItem *f = d.fixtures->createNewFixture();
    setNodes(f, nodes);
    QRect r;
    // The second argument is the size of a node. It is added at the right and bottom only, so a
    // single row of nodes still has a height.
    QVERIFY(f->getBoundingRect(r, 10));
    QCOMPARE(r, bounds);

    VellFixtureTemplate record;
    QVERIFY(f->save(record));
    QCOMPARE(record.uid, f->id());
    QCOMPARE(record.xoffset, double(bounds.left()));
    QCOMPARE(record.yoffset, double(bounds.top()));
    QCOMPARE(record.nodelist.count(), saved.size());
    for (int i = 0; i < saved.size(); ++i) {
        // QCOMPARE on doubles allows a tiny relative difference, which results such as 40.2 - 10
        // need.
        QCOMPARE(record.nodelist.at(i)->x, saved[i].x());
        QCOMPARE(record.nodelist.at(i)->y, saved[i].y());
        QCOMPARE(record.nodelist.at(i)->addr, 3 * i);
    }

    // Loading the record gives back the same template.
    auto *back = new FixtureItem(d.fixtures);
    QVERIFY(back->load(record));
    QCOMPARE(back->id(), f->id());
    // Adding the offset to the saved positions must give the old ones back, for example 10 + 0.7 =
    // 10.7.
    QCOMPARE(nodesOf(back), nodesOf(f));
    QVERIFY(back->compare(*f));
    delete back;
}

void TestDocument::fixtureLocked()
{
    Document d;
    FixtureItem *f = d.fixtures->createNewFixture();
    // From here on the setters for id, name and node positions do nothing and report nothing. The
    // lock itself can still be changed, as fixtureCompareAndClone() does.
    f->setLocked(true);
    f->setId(1);
    f->setName(QStringLiteral("other"));
    f->setNodeLocation(0, 100, 100);
    QCOMPARE(f->id(), 5001u);
    QCOMPARE(f->name(), QStringLiteral("New Fixture"));
    QCOMPARE(nodesOf(f).first(), QPointF(10, 10));

    // A locked record still loads id, name and positions.
    std::unique_ptr<VellFixtureTemplate> r(
        fixtureRecord(77, QStringLiteral("L"), {{0, 0}, {5, 0}}, 20, 30, true));
    auto *l = new FixtureItem(d.fixtures);
    // The record's lock must take effect after its contents have been stored, since a locked
    // fixture ignores its setters. The nodes (0, 0) and (5, 0) end up at (20, 30) and (25, 30)
    // through the record's offset.
    l->load(*r);
    QCOMPARE(l->id(), 77u);
    QVERIFY(l->locked());
    QCOMPARE(nodesOf(l), (QList<QPointF>{{20, 30}, {25, 30}}));
    delete l;

    // Removing a locked or unknown template changes nothing.
    QSignalSpy list(d.fixtures, &FixtureContainer::updatedList);
    // The removal is refused without a return value or signal, so a caller has to look the fixture
    // up again to learn whether it went.
    d.fixtures->removeFixture(f->id());
    d.fixtures->removeFixture(12345);
    QCOMPARE(d.fixtures->getFixtureItem(5001), f);
    QCOMPARE(list.count(), 0);
}

void TestDocument::fixtureCompareAndClone()
{
    Document d;
    FixtureItem *a = d.fixtures->createNewFixture();
    setNodes(a, {{10, 10}, {20, 10}});
    a->setName(QStringLiteral("Strip"));
    a->setLocked(true);

    // The copy has the same nodes but its own id and a prefixed name, and it starts unlocked even
    // though the source is locked.
    FixtureItem *c = d.fixtures->cloneFixture(a);
    QCOMPARE(c->name(), QStringLiteral("Copy of Strip"));
    QVERIFY(!c->locked());
    QCOMPARE(nodesOf(c), nodesOf(a));
    QVERIFY(!a->compare(*c)); // different id and name

    auto *b = new FixtureItem(d.fixtures);
    VellFixtureTemplate r;
    // Saving and loading is how the test obtains a second fixture with the same id; cloning would
    // draw a new one.
    a->save(r);
    b->load(r);
    QVERIFY(a->compare(*b));
    // The record came from a locked fixture, so b was locked too. Unlocking it is also what lets
    // the changes below take effect.
    b->setLocked(false);
    QVERIFY(a->compare(*b)); // the lock is not compared
    // Half a unit is enough to make two fixtures differ, and putting the node back makes them
    // equal again. The name check that follows is sensitive to case.
    b->setNodeLocation(1, 20.5, 10);
    QVERIFY(!a->compare(*b));
    b->setNodeLocation(1, 20, 10);
    b->setName(QStringLiteral("strip"));
    QVERIFY(!a->compare(*b));
    delete b;
}

void TestDocument::fixtureRoundTripThroughFile()
{
    QTemporaryDir dir;
    Document d;
    FixtureItem *a = d.fixtures->createNewFixture();
    setNodes(a, {{10, 10}, {20, 10}, {35, 47}});
    // The umlaut makes the comparison below depend on the file keeping characters outside ASCII.
    a->setName(QStringLiteral("Bühne"));
    FixtureItem *b = d.fixtures->createNewFixture();
    setNodes(b, {{100, 200}});

    VellMapModel out;
    QVERIFY(d.fixtures->saveAllFixtureTemplates(out));
    QCOMPARE(out.fixtureTemplates.count(), 2);
    const QString firstXml = out.toXml();

    // Records to document to records: identical text.
    Document e;
    VellMapModel in;
    QVERIFY(writeAndRead(out, in, dir.filePath(QStringLiteral("f.tps"))));
    QSignalSpy dirty(e.fixtures, &FixtureContainer::dirty);
    QVERIFY(e.fixtures->loadFixtureTemplates(in));
    // Loading into an empty library takes the records as they are, so nothing has changed compared
    // with the file and the document is not marked dirty.
    QCOMPARE(dirty.count(), 0);
    QCOMPARE(e.fixtures->count(), 2);
    QVERIFY(e.fixtures->getFixtureItem(a->id())->compare(*a));
    // The counter has to move past the highest id loaded, or the next new item would take an id
    // already in use.
    QVERIFY(e.manager.nextUniqueID() > b->id());
    VellMapModel again;
    e.fixtures->saveAllFixtureTemplates(again);
    // Comparing the whole text also covers the order of the records and the way numbers are
    // written, which comparing single fixtures would miss.
    QCOMPARE(again.toXml(), firstXml);

    // Merging what was just saved into the same library adds nothing.
    QSignalSpy dirtyOwn(d.fixtures, &FixtureContainer::dirty);
    // Both fixtures have ids below the counter, and both equal what the library holds, so the
    // merge must drop them and leave count, counter and dirty state as they are.
    const quint32 counter = d.manager.nextUniqueID();
    VellMapModel in2;
    QVERIFY(writeAndRead(out, in2, dir.filePath(QStringLiteral("g.tps"))));
    QVERIFY(d.fixtures->loadFixtureTemplates(in2));
    QCOMPARE(d.fixtures->count(), 2);
    QCOMPARE(dirtyOwn.count(), 0);
    QCOMPARE(d.manager.nextUniqueID(), counter); // ids below the counter raise nothing
}

void TestDocument::versionName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("next");
    // A name without a number counts as the first version, so its successor is v2. A name is taken
    // as numbered only if a space, a 'v' and digits stand at its very end.
    QTest::newRow("plain") << "Strip" << "Strip v2";
    QTest::newRow("numbered") << "Strip v2" << "Strip v3";
    // Only the last number is raised; the earlier " v9" belongs to the name.
    QTest::newRow("greedy") << "Strip v9 v2" << "Strip v9 v3";
    QTest::newRow("not at end") << "Strip v2 x" << "Strip v2 x v2";
    QTest::newRow("final newline") << "Strip v2\n" << "Strip v2\n v2";
    QTest::newRow("line break inside") << "A\nB v2" << "A\nB v3";
    // One more than the largest int must not wrap to a negative number.
    QTest::newRow("int max") << "S v2147483647" << "S v2147483648";
    // This number is too large to be read. The result is v1, as if it had been read as 0 and then
    // raised by one.
    QTest::newRow("too large") << "S v99999999999" << "S v1";
    QTest::newRow("empty") << "" << " v2";
}

void TestDocument::versionName()
{
    QFETCH(QString, name);
    QFETCH(QString, next);
    QCOMPARE(nextVersionName(name), next);
}

void TestDocument::brokenNumbersFromFile()
{
    // A broken file may carry "nan", "inf" or "1e300": loading keeps every
    // position finite and within range, so nothing truncates garbage.
    QTemporaryDir dir;
    VellMapModel written;
    // Covers both places a position comes from: the first node is infinite in either direction,
    // while the offsets are not a number in x and far out of range in y. The second node is
    // ordinary, so it shows the effect of the offsets alone.
    auto *broken = fixtureRecord(1389, QStringLiteral("F"), {{qInf(), -qInf()}, {5, 5}}, qQNaN(), 1e300);
    written.fixtureTemplates.insert(1389, broken);
    VellMapModel model;
    QVERIFY(writeAndRead(written, model, dir.filePath(QStringLiteral("broken.tps"))));
    QCOMPARE(model.fixtureTemplates.count(), 1);
    // The bad value survives the file and the reader. Cleaning it up is therefore left to the load
    // step of the items tested below.
    QVERIFY(std::isnan(model.fixtureTemplates.find(1389)->xoffset));
    Document d;
    QVERIFY(d.fixtures->loadFixtureTemplates(model));
    // The id is taken from the model after the merge, because loading may give a record a new id
    // and move it to another key.
    FixtureItem *f = d.fixtures->getFixtureItem(model.fixtureTemplates.values().first()->uid);
    QVERIFY(f);
    for (const QPointF &p : nodesOf(f)) {
        QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
        // The limit of 1e7 leaves room to add node sizes and offsets and still convert the result
        // to int for the bounding rectangle.
        QVERIFY(std::abs(p.x()) <= 1e7 && std::abs(p.y()) <= 1e7);
    }
    QRect r;
    QVERIFY(f->getBoundingRect(r, 10));

    // A slot record of the same kind.
    VellInterfaceTemplate rec;
    rec.uid = 9000;
    rec.xoffset = qInf();
    auto *out = new VellInterfaceOutput;
    auto *fx = new VellFixture;
    fx->templateid = f->id();
    fx->x = qQNaN();
    fx->theta = qInf();
    out->fixtures.append(fx);
    rec.outputs.append(out);
    auto *t = new TemplateItem(d.templates);
    QVERIFY(t->load(rec));
    double x, y;
    QVERIFY(t->fixtureLocation(x, y, 1, 0));
    QVERIFY(std::isfinite(x) && std::abs(x) <= 1e7);
    // A rotation that is not finite becomes 0, while a position is brought into range. Large but
    // finite angles are kept, see slotAngleKeptAsRead().
    QCOMPARE(t->fixtureRotation(1, 0), 0.0);
    QVERIFY(t->getBoundingRect(r, 10));
    delete t;
}

void TestDocument::fixtureMerge_data()
{
    QTest::addColumn<QString>("libraryName");  // empty: no template under 5300
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("fileLocked");
    QTest::addColumn<QString>("expectName");   // the file's template after the merge
    QTest::addColumn<bool>("freshId");
    QTest::addColumn<int>("expectCount");
    QTest::addColumn<int>("expectDirty");

    // Four outcomes are covered: a free id is kept, an equal template is dropped, and a different
    // one under the same id gets a new name and id, whether it is locked or not. An empty expected
    // name stands for the dropped case.
    QTest::newRow("free id kept") << "" << "Strip" << false << "Strip" << false << 1 << 0;
    QTest::newRow("equal dropped") << "Strip" << "Strip" << false << "" << false << 1 << 0;
    QTest::newRow("different renamed") << "Other" << "Strip" << false << "Strip v2" << true
                                       << 2 << 1;
    // The new name comes from the version rule tested in versionName(): "Strip v4" leads to "Strip
    // v5", not to "Strip v4 v2".
    QTest::newRow("number raised") << "Other" << "Strip v4" << false << "Strip v5" << true << 2
                                   << 1;
    QTest::newRow("locked still renamed") << "Other" << "Strip" << true << "Strip v2" << true
                                          << 2 << 1;
}

void TestDocument::fixtureMerge()
{
    QFETCH(QString, libraryName);
    QFETCH(QString, fileName);
    QFETCH(bool, fileLocked);
    QFETCH(QString, expectName);
    QFETCH(bool, freshId);
    QFETCH(int, expectCount);
    QFETCH(int, expectDirty);

    Document d;
    const QList<QPointF> nodes{{0, 0}, {10, 0}};
    if (!libraryName.isEmpty()) {
        VellMapModel lib;
        // The library fixture and the one in the file share id and nodes, so the name alone
        // decides whether they are equal.
        lib.fixtureTemplates.insert(5300, fixtureRecord(5300, libraryName, nodes));
        d.fixtures->loadFixtureTemplates(lib);
    }
    const quint32 counterBefore = d.manager.nextUniqueID();

    VellMapModel model;
    model.fixtureTemplates.insert(5300, fixtureRecord(5300, fileName, nodes, 10, 10, fileLocked));
    // A supply template in the same file uses fixture 5300. Its reference shows whether the merge
    // rewrote the file's records along with the fixture.
    model.interfaceTemplates.insert(6000, templateRecord(6000, QStringLiteral("T"), {5300}));
    QSignalSpy dirty(d.fixtures, &FixtureContainer::dirty);
    QSignalSpy list(d.fixtures, &FixtureContainer::updatedList);
    QVERIFY(d.fixtures->loadFixtureTemplates(model));
    QCOMPARE(d.fixtures->count(), expectCount);
    // The document becomes dirty only if the merge had to rename and renumber something. The list
    // signal comes once either way, even when nothing was added.
    QCOMPARE(dirty.count(), expectDirty);
    QCOMPARE(list.count(), 1);

    if (expectName.isEmpty()) {
        QCOMPARE(d.manager.nextUniqueID(), counterBefore); // dropped: nothing raised
        // The reference may stay because the library's own 5300 is equal to the dropped fixture.
        QCOMPARE(referencedFixtures(model, 6000), QList<quint32>{5300});
        return;
    }
    if (!freshId) {
        QCOMPARE(d.fixtures->getFixtureItem(5300)->name(), expectName);
        // A kept id above the counter must raise it, here past 5300.
        QVERIFY(d.manager.nextUniqueID() > 5300);
        QCOMPARE(referencedFixtures(model, 6000), QList<quint32>{5300});
        return;
    }
    // The existing one is untouched; the loaded one has a fresh id and the
    // file's supply template names it.
    QCOMPARE(d.fixtures->getFixtureItem(5300)->name(), libraryName);
    // value(0) gives 0 if the supply template names no fixture, and the lookup below then fails
    // cleanly.
    const quint32 fresh = referencedFixtures(model, 6000).value(0);
    QVERIFY(fresh != 5300);
    FixtureItem *loaded = d.fixtures->getFixtureItem(fresh);
    QVERIFY(loaded);
    QCOMPARE(loaded->name(), expectName);
    // A lock in the file must not stop the merge from renaming, and it must still be set
    // afterwards.
    QCOMPARE(loaded->locked(), fileLocked);
    // The record moves to its new key in the model and carries the same number inside, so later
    // steps that look it up by reference find it.
    QCOMPARE(model.fixtureTemplates.find(fresh)->uid, fresh);
    QVERIFY(!model.fixtureTemplates.contains(5300));
}

void TestDocument::fixtureMergeFreshIdAvoidsFileIds()
{
    // The library holds 5001; the counter stands at 5002. The file holds a
    // different 5001 and a free 5002, and a supply template using both. The
    // fresh id for the first must not be 5002, or the second would be
    // taken for it and both references would end at one template.
    Document d;
    FixtureItem *own = d.fixtures->createNewFixture();
    QCOMPARE(own->id(), 5001u);
    QCOMPARE(d.manager.nextUniqueID(), 5002u);

    VellMapModel model;
    // Bucket order: 5001 % 17 = 5, 5002 % 17 = 6, so 5001 is merged first.
    model.fixtureTemplates.insert(5001, fixtureRecord(5001, QStringLiteral("A"), {{0, 0}}));
    model.fixtureTemplates.insert(5002, fixtureRecord(5002, QStringLiteral("B"), {{0, 0}, {0, 10}}));
    model.interfaceTemplates.insert(6000, templateRecord(6000, QStringLiteral("T"), {5001, 5002}));
    QVERIFY(d.fixtures->loadFixtureTemplates(model));

    // The library's own fixture, "A v2" under a fresh id and B under its own id 5002.
    QCOMPARE(d.fixtures->count(), 3);
    QCOMPARE(d.fixtures->getFixtureItem(5002)->name(), QStringLiteral("B"));
    const QList<quint32> refs = referencedFixtures(model, 6000);
    QCOMPARE(refs.size(), 2);
    // Neither id used by the file may be drawn, although 5002 is the next one the counter would
    // give.
    QVERIFY(refs[0] != 5001 && refs[0] != 5002);
    QCOMPARE(d.fixtures->getFixtureItem(refs[0])->name(), QStringLiteral("A v2"));
    QCOMPARE(refs[1], 5002u);

    // The supply template then loads against the right fixtures.
    QVERIFY(d.templates->loadTemplates(model));
    TemplateItem *t = d.templates->getTemplateItem(6000);
    QVERIFY(t);
    QCOMPARE(t->fixture(1, 0)->name(), QStringLiteral("A v2"));
    QCOMPARE(t->fixture(1, 1)->name(), QStringLiteral("B"));
}

void TestDocument::fixtureMergeDuplicateKeys()
{
    // Two records under one id: each is taken once, and re-keying takes out
    // that very record, not the newest under the key.
    Document d;
    // Takes the id that both records below use, so both clash with the library and both need an id
    // of their own.
    FixtureItem *own = d.fixtures->createNewFixture();
    VellMapModel model;
    auto *first = fixtureRecord(own->id(), QStringLiteral("X"), {{0, 0}});
    auto *second = fixtureRecord(own->id(), QStringLiteral("Y"), {{0, 0}});
    model.fixtureTemplates.insert(own->id(), first);
    model.fixtureTemplates.insert(own->id(), second);
    QVERIFY(d.fixtures->loadFixtureTemplates(model));
    QCOMPARE(d.fixtures->count(), 3);
    // Still two records: re-keying moved both and lost neither. The lookups below compare
    // pointers, so a swap between the two would show as well.
    QCOMPARE(model.fixtureTemplates.count(), 2);
    QVERIFY(first->uid != own->id() && second->uid != own->id() && first->uid != second->uid);
    QCOMPARE(model.fixtureTemplates.find(first->uid), first);
    QCOMPARE(model.fixtureTemplates.find(second->uid), second);

    // The file's supply template named the id; it keeps naming the record
    // merged first under it (the newer one: same bucket, newest first).
    Document e;
    // A second document looks at the reference side. The supply template names one id shared by
    // two records, and merging the second must not redirect a reference that already follows the
    // first.
    FixtureItem *present = e.fixtures->createNewFixture();
    VellMapModel file;
    auto *older = fixtureRecord(present->id(), QStringLiteral("X"), {{0, 0}});
    auto *newer = fixtureRecord(present->id(), QStringLiteral("Y"), {{0, 0}});
    file.fixtureTemplates.insert(present->id(), older);
    file.fixtureTemplates.insert(present->id(), newer);
    file.interfaceTemplates.insert(6000, templateRecord(6000, QStringLiteral("T"), {present->id()}));
    QVERIFY(e.fixtures->loadFixtureTemplates(file));
    QCOMPARE(referencedFixtures(file, 6000), QList<quint32>{newer->uid});
    QCOMPARE(e.fixtures->getFixtureItem(newer->uid)->name(), QStringLiteral("Y v2"));
}

void TestDocument::removeFixture()
{
    Document d;
    FixtureItem *f = d.fixtures->createNewFixture();
    FixtureItem *g = d.fixtures->createNewFixture();
    TemplateItem *t = d.templates->createNewTemplate();
    t->insertOutput(1, 0);
    for (FixtureItem *x : {f, g, f}) {
        // The current count is the index just past the last slot. Inserting with a null fixture
        // makes an empty slot there, and setFixture() then fills it.
        const int i = t->fixtureCount(1);
        t->insertFixture(1, i, nullptr, nullptr);
        t->setFixture(1, i, x, new TemplateCanvasItem(d.templates->templateCanvas()));
    }
    QCOMPARE(slotItemCount(d.templates->templateCanvas()), 3);
    QSignalSpy changed(t, &TemplateItem::templateChanged);
    // Copied before the removal, since f must not be used once its container has removed it.
    const quint32 id = f->id();
    d.fixtures->removeFixture(id);
    QVERIFY(!d.fixtures->getFixtureItem(id));
    // The slots held f, g, f. Slots 0 and 2 go, and g moves from index 1 to 0.
    QCOMPARE(t->fixtureCount(1), 1);
    QCOMPARE(t->fixture(1, 0), g);
    // The canvas item keeps its own copy of the slot index. It has to follow the move, or dragging
    // or turning the item would reach the wrong slot.
    QCOMPARE(static_cast<TemplateCanvasItem *>(t->templateCanvasItem(1, 0))->fixtureIndex(), 0u);
    QCOMPARE(slotItemCount(d.templates->templateCanvas()), 1);
    // Two slots were removed, but listeners hear of it once.
    QCOMPARE(changed.count(), 1);
}

// ---------------------------------------------------------------------------
// supply templates

void TestDocument::slotLayout_data()
{
    QTest::addColumn<QList<QPointF>>("nodes");
    QTest::addColumn<QPointF>("slot1");
    QTest::addColumn<QPointF>("slot2");
    // A new slot goes beside the previous one across its shorter side, with a gap of 1. Three
    // nodes in a row measure 30 by 10, so the next slot lies below, at 10 + 10 + 1 = 21 and then
    // 32. A column goes to the right, and so does a square.
    QTest::newRow("row: below") << QList<QPointF>{{10, 10}, {20, 10}, {30, 10}} << QPointF(10, 21)
                                << QPointF(10, 32);
    QTest::newRow("column: right") << QList<QPointF>{{10, 10}, {10, 20}, {10, 30}}
                                   << QPointF(21, 10) << QPointF(32, 10);
    QTest::newRow("square: right") << QList<QPointF>{{10, 10}} << QPointF(21, 10)
                                   << QPointF(32, 10);
}

void TestDocument::slotLayout()
{
    QFETCH(QList<QPointF>, nodes);
    QFETCH(QPointF, slot1);
    QFETCH(QPointF, slot2);
    Document d;
    FixtureItem *f = d.fixtures->createNewFixture();
    setNodes(f, nodes);
    TemplateItem *t = d.templates->createNewTemplate();
    QVERIFY(t->insertOutput(1, 0));
    QVERIFY(!t->setFixture(2, 0, f, nullptr)); // no such output
    QList<QPointF> expected{{10, 10}, slot1, slot2};
    for (int i = 0; i < 3; ++i) {
        // The slot is created empty and gets its place only when setFixture() fills it, because
        // the place depends on the fixture's size.
        QVERIFY(t->insertFixture(1, i, nullptr, nullptr));
        QVERIFY(t->setFixture(1, i, f, new TemplateCanvasItem(d.templates->templateCanvas())));
        double x, y;
        QVERIFY(t->fixtureLocation(x, y, 1, i));
        QCOMPARE(QPointF(x, y), expected[i]);
    }
    // Refilling a slot keeps its place and rotation.
    t->setFixtureRotation(90, 1, 1);
    QVERIFY(t->setFixture(1, 1, f, new TemplateCanvasItem(d.templates->templateCanvas())));
    double x, y;
    t->fixtureLocation(x, y, 1, 1);
    QCOMPARE(QPointF(x, y), slot1);
    QCOMPARE(t->fixtureRotation(1, 1), 90.0);
    // Still three: refilling slot 1 must remove the item it showed before, or a stale one would
    // stay on the canvas.
    QCOMPARE(slotItemCount(d.templates->templateCanvas()), 3);

    // A locked supply template refuses structural changes and says so with false, unlike the
    // fixture setters, which stay silent.
    t->setLocked(true);
    QVERIFY(!t->insertFixture(1, 3, f, nullptr));
    QVERIFY(!t->removeFixture(1, 0));
    QVERIFY(!t->insertOutput(2, 0));
}

void TestDocument::slotTransform()
{
    Document d;
    FixtureItem *f = d.fixtures->createNewFixture();
    setNodes(f, {{0, 0}, {10, 0}, {20, 0}, {30, 0}}); // 40 by 10
    TemplateItem *t = d.templates->createNewTemplate();
    // Holds arbitrary numbers so that the next two lines can show that a failed call leaves the
    // caller's rectangle alone.
    QRect r(1, 2, 3, 4);
    QVERIFY(!t->getBoundingRect(r, 10)); // nothing placed
    QCOMPARE(r, QRect(1, 2, 3, 4));
    t->insertOutput(1, 0);
    t->insertFixture(1, 0, nullptr, nullptr);
    t->setFixture(1, 0, f, new TemplateCanvasItem(d.templates->templateCanvas()));
    t->setFixtureLocation(10, 10, 1, 0);
    t->insertFixture(1, 1, nullptr, nullptr);
    auto *item = new TemplateCanvasItem(d.templates->templateCanvas());
    t->setFixture(1, 1, f, item);
    t->setFixtureLocation(50, 20, 1, 1);
    // A quarter turn makes the 40 by 10 fixture 10 wide and 40 high, now extending left and down
    // from (50, 20). The canvas item is 2 larger each way, hence -12 and 42; the sign carries the
    // direction.
    t->setFixtureRotation(90, 1, 1);
    // The turned slot's size runs left of its position.
    QCOMPARE(item->width(), -12);
    QCOMPARE(item->height(), 42);

    QVERIFY(t->getBoundingRect(r, 10));
    // Slot 0 covers (10,10)-(50,20); slot 1 turned by 90 covers (40,20)-(50,60).
    QCOMPARE(r, QRect(QPoint(10, 10), QPoint(50, 60)));
    QTransform m;
    t->fixtureXForm(m, 1, 1);
    // The transform is relative to the corner of the whole template, (10, 10). The point (5, 0)
    // turns to (0, 5), and the slot's place adds (50 - 10, 20 - 10) = (40, 10), which gives (40,
    // 15).
    QCOMPARE(m.map(QPointF(5, 0)), QPointF(40, 15));

    VellInterfaceTemplate rec;
    t->save(rec);
    QCOMPARE(rec.xoffset, 10.0);
    QCOMPARE(rec.yoffset, 10.0);
    // Slot positions are saved relative to the template's corner, so 50 becomes 50 - 10 = 40,
    // while the rotation is saved as it is.
    QCOMPARE(rec.outputs.first()->fixtures.at(1)->x, 40.0);
    QCOMPARE(rec.outputs.first()->fixtures.at(1)->theta, 90.0);
}

void TestDocument::rotateFixtureWraps_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("by");
    QTest::addColumn<double>("result");
    // The result stays from 0 up to, but not including, 360: 390 becomes 30, -60 becomes 300, and
    // exactly 360 becomes 0.
    QTest::newRow("300 + 90") << 300.0 << 90.0 << 30.0;
    QTest::newRow("30 - 90") << 30.0 << -90.0 << 300.0;
    QTest::newRow("270 + 90") << 270.0 << 90.0 << 0.0;
    QTest::newRow("0 - 90") << 0.0 << -90.0 << 270.0;
}

void TestDocument::rotateFixtureWraps()
{
    QFETCH(double, start);
    QFETCH(double, by);
    QFETCH(double, result);
    Document d;
    FixtureItem *f = d.fixtures->createNewFixture();
    TemplateItem *t = d.templates->createNewTemplate();
    t->insertOutput(1, 0);
    t->insertFixture(1, 0, nullptr, nullptr);
    t->setFixture(1, 0, f, new TemplateCanvasItem(d.templates->templateCanvas()));
    t->setFixtureRotation(start, 1, 0);
    // The argument order differs from the setter above: rotateFixture() takes output and slot
    // first and the angle last, while setFixtureRotation() takes the angle first. All three are
    // numbers, so the compiler does not notice a mix-up.
    t->rotateFixture(1, 0, by);
    QCOMPARE(t->fixtureRotation(1, 0), result);
}

void TestDocument::slotAngleKeptAsRead_data()
{
    QTest::addColumn<double>("read");
    QTest::addColumn<double>("kept");
    // Reading does not wrap an angle the way rotateFixture() does. Wrapping 450 to 90 would look
    // the same on screen but change the file on the next save.
    QTest::newRow("beyond a turn") << 450.0 << 450.0;
    QTest::newRow("two turns and a half") << 720.5 << 720.5;
    QTest::newRow("negative") << -30.0 << -30.0;
    QTest::newRow("large") << 1e300 << 1e300;
    QTest::newRow("infinite") << qInf() << 0.0;
    QTest::newRow("not a number") << qQNaN() << 0.0;
}

// A slot's rotation from a supply template file is stored as read and
// saved again unchanged; only a non-finite one is replaced.
void TestDocument::slotAngleKeptAsRead()
{
    QFETCH(double, read);
    QFETCH(double, kept);
    Document d;
    FixtureItem *f = d.fixtures->createNewFixture();
    // The fixture must already be in the library, since loading fails for a slot whose fixture id
    // is unknown.
    VellInterfaceTemplate *rec = templateRecord(9000, QStringLiteral("T"), {f->id()});
    rec->outputs.first()->fixtures.first()->theta = read;
    auto *t = new TemplateItem(d.templates);
    QVERIFY(t->load(*rec));
    // The record goes away before the checks, so the template must have copied what it needs.
    delete rec;
    QCOMPARE(t->fixtureRotation(1, 0), kept);
    VellInterfaceTemplate saved;
    QVERIFY(t->save(saved));
    QCOMPARE(saved.outputs.first()->fixtures.first()->theta, kept);
    QRect r;
    // Even a rotation of 1e300 has to yield a bounding rectangle, because the value is passed on
    // to the trigonometry unwrapped.
    QVERIFY(t->getBoundingRect(r, 10));
    t->deleteAllCanvasItems();
    delete t;
}

void TestDocument::templateSaveBaseAddresses()
{
    Document d;
    FixtureItem *big = d.fixtures->createNewFixture(); // 50 nodes
    FixtureItem *small = d.fixtures->createNewFixture();
    small->setNodeCount(20);
    TemplateItem *t = d.templates->createNewTemplate();
    t->insertOutput(1, 3);
    t->insertFixture(1, 0, nullptr, nullptr);
    t->setFixture(1, 0, big, new TemplateCanvasItem(d.templates->templateCanvas()));
    // An empty slot between two filled ones. It takes up no addresses and is not written, so slot
    // 2 becomes the second saved fixture.
    t->insertFixture(1, 1, nullptr, nullptr); // stays empty
    t->insertFixture(1, 2, nullptr, nullptr);
    t->setFixture(1, 2, small, new TemplateCanvasItem(d.templates->templateCanvas()));

    VellInterfaceTemplate rec;
    QVERIFY(t->save(rec));
    QCOMPARE(rec.outputs.count(), 1);
    const VellInterfaceOutput *out = rec.outputs.first();
    QCOMPARE(int(out->portnum), 1);
    QCOMPARE(int(out->porttype), 3);
    QCOMPARE(out->fixtures.count(), 2);
    QCOMPARE(out->fixtures.at(0)->baseaddr, 0);
    // The first fixture has 50 nodes with three addresses each, so the second starts at 150.
    QCOMPARE(out->fixtures.at(1)->baseaddr, 150);
    QCOMPARE(out->fixtures.at(1)->templateid, small->id());

    auto *back = new TemplateItem(d.templates);
    QVERIFY(back->load(rec));
    // The empty slot does not come back, so the smaller fixture is found at index 1 after loading,
    // not at 2.
    QCOMPARE(back->fixtureCount(1), 2);
    QCOMPARE(back->fixture(1, 1), small);
    delete back;

    QCOMPARE(t->outputItem(1)->fixtureIds(), (QList<quint32>{big->id(), small->id()}));
    t->insertOutput(7, 0);
    bool ok = false;
    // nthOutput() goes by position from 0 and returns the output's number, here 1 and then 7. Past
    // the end it gives 0, and the flag tells that apart from a real number.
    QCOMPARE(t->nthOutput(1, ok), 7u);
    QVERIFY(ok);
    QCOMPARE(t->nthOutput(2, ok), 0u);
    QVERIFY(!ok);
    QCOMPARE(int(t->portType(1)), 3);
    // Asking for an unknown output or slot is allowed and gives a neutral value: port type 0, no
    // fixture, rotation 0.
    QCOMPARE(int(t->portType(9)), 0);
    QVERIFY(!t->fixture(9, 0));
    QVERIFY(!t->fixture(1, 5));
    QCOMPARE(t->fixtureRotation(9, 0), 0.0);
}

void TestDocument::templateSlotRemovalRenumbers()
{
    Document d;
    FixtureItem *f = d.fixtures->createNewFixture();
    TemplateItem *t = d.templates->createNewTemplate();
    t->insertOutput(1, 0);
    QList<TemplateCanvasItem *> items;
    for (int i = 0; i < 3; ++i) {
        items.append(new TemplateCanvasItem(d.templates->templateCanvas()));
        t->insertFixture(1, i, nullptr, nullptr);
        t->setFixture(1, i, f, items.last());
    }
    QSignalSpy repaint(d.templates, &TemplateContainer::mapRepaintRequested);
    // Removes the middle slot, so the one behind it has to move up from index 2 to 1.
    QVERIFY(t->removeFixture(1, 1));
    QCOMPARE(repaint.count(), 1);
    QCOMPARE(t->fixtureCount(1), 2);
    QCOMPARE(items[2]->fixtureIndex(), 1u);
    // Turning the canvas item reaches the slot through the item's stored index. With a stale index
    // the slot checked below would not have turned.
    items[2]->rotate(90);
    QCOMPARE(t->fixtureRotation(1, 1), 90.0);
    QCOMPARE(slotItemCount(d.templates->templateCanvas()), 2);

    // Repaints can be switched off.
    const int repaints = repaint.count();
    // This only silences the repaint signal. The output, its slots and their canvas items must
    // still go, as the checks below show.
    d.templates->setAllowRepaints(false);
    QVERIFY(t->removeOutput(1));
    QCOMPARE(repaint.count(), repaints);
    QCOMPARE(slotItemCount(d.templates->templateCanvas()), 0);
    QVERIFY(t->outputList().isEmpty());
}

void TestDocument::templateFollowsFixtureNodes()
{
    Document d;
    FixtureItem *f = d.fixtures->createNewFixture();
    setNodes(f, {{10, 10}, {20, 10}});
    TemplateItem *t = d.templates->createNewTemplate();
    t->insertOutput(1, 0);
    t->insertFixture(1, 0, nullptr, nullptr);
    auto *item = new TemplateCanvasItem(d.templates->templateCanvas());
    t->setFixture(1, 0, f, item);
    // The nodes span 10 to 20 and the node size adds 10, which makes 20, plus 2 for the item. With
    // the second node at 40 the same sum gives 42, and with a single node 12.
    QCOMPARE(item->width(), 22);
    QSignalSpy changed(t, &TemplateItem::templateChanged);
    f->setNodeLocation(1, 40, 10);
    QVERIFY(changed.count() > 0);
    QCOMPARE(item->width(), 42);
    // Dropping nodes: whoever follows the template (a placed copy on the
    // map) sees the fixture's new extent at once.
    QRect seen;
    // The handler measures the template while the signal is being delivered. It sees the right
    // size only if the fixture's change has been taken over completely before templateChanged is
    // sent.
    const auto follower = connect(t, &TemplateItem::templateChanged, t,
                                  [t, &seen] { t->getBoundingRect(seen, 10.0); });
    f->setNodeCount(1);
    QCOMPARE(item->width(), 12);
    QCOMPARE(seen, QRect(QPoint(10, 10), QPoint(20, 20)));
    // The handler writes to a local variable by reference, and the document, created earlier,
    // outlives that variable. Disconnecting keeps a late signal from writing to it.
    disconnect(follower);
    // Once no slot holds the fixture, its changes are no longer followed.
    QVERIFY(t->removeFixture(1, 0));
    changed.clear();
    f->setNodeLocation(1, 50, 10);
    QCOMPARE(changed.count(), 0);
}

void TestDocument::templateCompareAndClone()
{
    Document d;
    FixtureItem *f = d.fixtures->createNewFixture();
    TemplateItem *t = d.templates->createNewTemplate();
    t->setName(QStringLiteral("Supply"));
    // The only output has number 2, so the calls below have to find it by number and not by
    // position.
    t->insertOutput(2, 1);
    t->insertFixture(2, 0, nullptr, nullptr); // empty slot before the fixture
    t->insertFixture(2, 1, nullptr, nullptr);
    t->setFixture(2, 1, f, new TemplateCanvasItem(d.templates->templateCanvas()));
    t->setFixtureLocation(40, 50, 2, 1);
    t->setFixtureRotation(180, 2, 1);
    t->insertFixture(2, 2, nullptr, nullptr); // trailing empty slot
    t->setLocked(true);

    TemplateItem *c = d.templates->cloneTemplate(t);
    QCOMPARE(c->name(), QStringLiteral("Copy of Supply"));
    QVERIFY(!c->locked());
    QCOMPARE(c->outputList(), QList<unsigned int>{2});
    QCOMPARE(int(c->portType(2)), 1);
    // The empty slot before the fixture is copied, which keeps the fixture at index 1, but the
    // trailing empty one is not, so three slots become two.
    QCOMPARE(c->fixtureCount(2), 2);
    QVERIFY(!c->fixture(2, 0));
    // The clone refers to the same fixture and does not copy it, so later changes to the fixture
    // show in both supply templates.
    QCOMPARE(c->fixture(2, 1), f);
    double x, y;
    QVERIFY(c->fixtureLocation(x, y, 2, 1));
    QCOMPARE(QPointF(x, y), QPointF(40, 50));
    QCOMPARE(c->fixtureRotation(2, 1), 180.0);

    // Empty slots are not saved, so a template with empty slots differs
    // from what it loads back as: the slot counts differ.
    VellInterfaceTemplate withEmpty;
    t->save(withEmpty);
    auto *loadedEmpty = new TemplateItem(d.templates);
    QVERIFY(loadedEmpty->load(withEmpty));
    QVERIFY(!t->compare(*loadedEmpty));
    delete loadedEmpty;

    // Equality: the same record loaded again.
    t->setLocked(false);
    // The lock had to come off first, since removal is refused otherwise. The higher index goes
    // first because removing slot 0 would shift the others down. One filled slot remains, now at
    // index 0.
    QVERIFY(t->removeFixture(2, 2));
    QVERIFY(t->removeFixture(2, 0));
    VellInterfaceTemplate rec;
    t->save(rec);
    auto *back = new TemplateItem(d.templates);
    QVERIFY(back->load(rec));
    QVERIFY(t->compare(*back));
    // Checked in both directions, since a comparison that walks only one side would miss extras on
    // the other.
    QVERIFY(back->compare(*t));
    back->setLocked(false);
    back->setFixtureRotation(90, 2, 0);
    QVERIFY(!t->compare(*back));
    back->setFixtureRotation(180, 2, 0);
    back->setFixtureLocation(41, 50, 2, 0);
    QVERIFY(!t->compare(*back));
    back->setFixtureLocation(40, 50, 2, 0);
    QVERIFY(t->compare(*back));
    // An additional output counts as a difference even while it has no slots.
    back->insertOutput(3, 0);
    QVERIFY(!t->compare(*back));
    delete back;
}

void TestDocument::templateRoundTripThroughFile()
{
    QTemporaryDir dir;
    Document d;
    FixtureItem *f = d.fixtures->createNewFixture();
    setNodes(f, {{10, 10}, {20, 10}, {30, 15}});
    FixtureItem *g = d.fixtures->createNewFixture();
    g->setNodeCount(5);
    // Two supply templates with two outputs of two slots each make eight slot items, the number
    // checked further down. Places and rotations vary so that a swapped slot cannot go unnoticed.
    for (int k = 0; k < 2; ++k) {
        TemplateItem *t = d.templates->createNewTemplate();
        t->setName(QStringLiteral("T%1").arg(k));
        for (unsigned int o = 1; o <= 2; ++o) {
            t->insertOutput(o, quint8(o));
            for (int i = 0; i < 2; ++i) {
                t->insertFixture(o, i, nullptr, nullptr);
                t->setFixture(o, i, i ? g : f, new TemplateCanvasItem(d.templates->templateCanvas()));
                t->setFixtureLocation(20 + 30 * i + k, 100 * o, o, i);
                t->setFixtureRotation(90 * i, o, i);
            }
        }
    }
    VellMapModel out;
    d.fixtures->saveAllFixtureTemplates(out);
    d.templates->saveAllTemplates(out);
    const QString xml = out.toXml();

    Document e;
    VellMapModel in;
    QVERIFY(writeAndRead(out, in, dir.filePath(QStringLiteral("t.tps"))));
    QVERIFY(e.fixtures->loadFixtureTemplates(in));
    QVERIFY(e.templates->loadTemplates(in));
    QCOMPARE(e.templates->count(), 2);
    // The reader numbers the outputs itself; port types come back as 0.
    VellMapModel again;
    e.fixtures->saveAllFixtureTemplates(again);
    e.templates->saveAllTemplates(again);
    QString expected = xml;
    QCOMPARE(again.interfaceTemplates.count(), 2);
    for (const auto &entry : again.interfaceTemplates)
        for (VellInterfaceOutput *o : entry.second->outputs)
            QCOMPARE(int(o->porttype), 0);

    // Merging the saved file back into the library adds nothing.
    QSignalSpy dirty(d.templates, &TemplateContainer::dirty);
    VellMapModel in2;
    QVERIFY(writeAndRead(out, in2, dir.filePath(QStringLiteral("u.tps"))));
    QVERIFY(d.fixtures->loadFixtureTemplates(in2));
    QVERIFY(d.templates->loadTemplates(in2));
    // The library's outputs have port types 1 and 2 while the file gives back 0. The templates
    // still count as equal, so compare() does not look at the port type.
    QCOMPARE(d.templates->count(), 2);
    QCOMPARE(dirty.count(), 0);
    // Loading builds slot items before it can compare, so those of the dropped templates must be
    // gone again.
    QCOMPARE(slotItemCount(d.templates->templateCanvas()), 8);

    // Records to document to records: the same text, once the port types
    // the file format keeps are the same.
    Document g2;
    VellMapModel in3;
    for (const auto &entry : out.interfaceTemplates)
        for (VellInterfaceOutput *o : entry.second->outputs)
            o->porttype = 0;
    // Taken after the port types were set to 0. The earlier text still contains 1 and 2 and could
    // not match what comes back from the file.
    const QString xml0 = out.toXml();
    QVERIFY(writeAndRead(out, in3, dir.filePath(QStringLiteral("v.tps"))));
    g2.fixtures->loadFixtureTemplates(in3);
    g2.templates->loadTemplates(in3);
    VellMapModel again2;
    g2.fixtures->saveAllFixtureTemplates(again2);
    g2.templates->saveAllTemplates(again2);
    QCOMPARE(again2.toXml(), xml0);
    Q_UNUSED(expected);
}

void TestDocument::templateMerge()
{
    Document d;
    FixtureItem *f = d.fixtures->createNewFixture();
    TemplateItem *t = d.templates->createNewTemplate();
    t->setName(QStringLiteral("Supply"));
    t->insertOutput(1, 0);
    t->insertFixture(1, 0, nullptr, nullptr);
    t->setFixture(1, 0, f, new TemplateCanvasItem(d.templates->templateCanvas()));

    // The file: a different template under the same id, and a supply on it.
    VellMapModel model;
    // Same id and name as the library's template, but with two slots instead of one, which is
    // enough to make it different.
    model.interfaceTemplates.insert(t->id(), templateRecord(t->id(), QStringLiteral("Supply"),
                                                            {f->id(), f->id()}));
    auto *iface = new VellInterface;
    iface->uid = 0x1234;
    iface->templateid = t->id();
    model.interfaces.insert(iface->uid, iface);
    QSignalSpy dirty(d.templates, &TemplateContainer::dirty);
    QVERIFY(d.templates->loadTemplates(model));
    QCOMPARE(d.templates->count(), 2);
    QCOMPARE(dirty.count(), 1);
    // The supply read from the file has to follow its own template to the new id. Left alone, it
    // would silently take on the library's different one.
    QVERIFY(iface->templateid != t->id());
    TemplateItem *copy = d.templates->getTemplateItem(iface->templateid);
    QVERIFY(copy);
    QCOMPARE(copy->name(), QStringLiteral("Supply v2"));
    QCOMPARE(copy->fixtureCount(1), 2);
    // The fresh id was drawn during the merge, so the counter must already be past it.
    QVERIFY(d.manager.nextUniqueID() > copy->id());

    // An equal one is dropped, with its canvas items.
    const int items = slotItemCount(d.templates->templateCanvas());
    VellMapModel same;
    // Saving the library's own template yields an equal one with the same id.
    auto *rec = new VellInterfaceTemplate;
    t->save(*rec);
    same.interfaceTemplates.insert(rec->uid, rec);
    QVERIFY(d.templates->loadTemplates(same));
    QCOMPARE(d.templates->count(), 2);
    QCOMPARE(slotItemCount(d.templates->templateCanvas()), items);
    // Still the one signal from the first merge, since a dropped template changes nothing.
    QCOMPARE(dirty.count(), 1);
}

void TestDocument::templateMergeFailureDestroysTemplate()
{
    Document d;
    FixtureItem *f = d.fixtures->createNewFixture();
    VellMapModel model;
    // 7000 % 17 = 13, 7001 % 17 = 14: the good one merges first.
    model.interfaceTemplates.insert(7000, templateRecord(7000, QStringLiteral("good"), {f->id()}));
    // The second fixture id does not exist, so loading fails only after the first slot has been
    // made.
    model.interfaceTemplates.insert(7001, templateRecord(7001, QStringLiteral("bad"),
                                                         {f->id(), 999999}));
    QSignalSpy list(d.templates, &TemplateContainer::updatedList);
    QVERIFY(!d.templates->loadTemplates(model));
    // There is no rollback: the template merged before the failure stays in the library although
    // the call returns false.
    QCOMPARE(d.templates->count(), 1);
    QVERIFY(d.templates->getTemplateItem(7000));
    QVERIFY(!d.templates->getTemplateItem(7001));
    QCOMPARE(list.count(), 0);
    // The failed one made a slot item before it stopped; it went with it.
    QCOMPARE(slotItemCount(d.templates->templateCanvas()), 1);
}

void TestDocument::templateMergeFreshIdAvoidsFileIds()
{
    Document d;
    FixtureItem *f = d.fixtures->createNewFixture();
    TemplateItem *own = d.templates->createNewTemplate(); // 5002
    own->setName(QStringLiteral("own"));
    // This is the id the counter would hand out next, and the file already uses it for B. The
    // merge has to notice that when it looks for a new id for A.
    const quint32 next = d.manager.nextUniqueID();      // 5003
    VellMapModel model;
    model.interfaceTemplates.insert(own->id(), templateRecord(own->id(), QStringLiteral("A"), {f->id()}));
    model.interfaceTemplates.insert(next, templateRecord(next, QStringLiteral("B"), {f->id()}));
    auto *a = new VellInterface;
    a->uid = 1;
    a->templateid = own->id();
    auto *b = new VellInterface;
    b->uid = 2;
    b->templateid = next;
    model.interfaces.insert(1, a);
    model.interfaces.insert(2, b);
    QVERIFY(d.templates->loadTemplates(model));
    QCOMPARE(d.templates->count(), 3);
    // The two supplies must end up at different templates: the first follows A to its new id, the
    // second keeps the id that B was able to keep.
    QCOMPARE(d.templates->getTemplateItem(a->templateid)->name(), QStringLiteral("A v2"));
    QCOMPARE(b->templateid, next);
    QCOMPARE(d.templates->getTemplateItem(next)->name(), QStringLiteral("B"));
}

void TestDocument::templateMergeDuplicateKeys()
{
    // The library holds a template under the id; the file holds two other
    // records under it and a supply naming it. The supply keeps naming the
    // record merged first (the newer: same bucket, newest first).
    Document d;
    FixtureItem *f = d.fixtures->createNewFixture();
    TemplateItem *own = d.templates->createNewTemplate();
    own->setName(QStringLiteral("own"));
    VellMapModel model;
    auto *older = templateRecord(own->id(), QStringLiteral("A"), {f->id()});
    auto *newer = templateRecord(own->id(), QStringLiteral("B"), {f->id()});
    model.interfaceTemplates.insert(own->id(), older);
    model.interfaceTemplates.insert(own->id(), newer);
    auto *supply = new VellInterface;
    supply->uid = 1;
    supply->templateid = own->id();
    model.interfaces.insert(1, supply);
    QVERIFY(d.templates->loadTemplates(model));
    // The library's own template plus both records from the file; neither is taken for a copy of
    // the other.
    QCOMPARE(d.templates->count(), 3);
    QVERIFY(older->uid != newer->uid && older->uid != own->id() && newer->uid != own->id());
    // The reference was rewritten once, when the newer record moved. Moving the older one
    // afterwards must not touch it.
    QCOMPARE(supply->templateid, newer->uid);
    QCOMPARE(d.templates->getTemplateItem(supply->templateid)->name(), QStringLiteral("B v2"));
    QCOMPARE(d.templates->getTemplateItem(own->id()), own);
}

void TestDocument::removeTemplate()
{
    Document d;
    FixtureItem *f = d.fixtures->createNewFixture();
    TemplateItem *t = d.templates->createNewTemplate();
    t->insertOutput(1, 0);
    t->insertFixture(1, 0, nullptr, nullptr);
    t->setFixture(1, 0, f, new TemplateCanvasItem(d.templates->templateCanvas()));
    QSignalSpy removing(d.templates, &TemplateContainer::templateAboutToBeRemoved);
    QSignalSpy list(d.templates, &TemplateContainer::updatedList);

    // A refused removal must not announce itself either, or listeners would drop supplies that use
    // a template which is still there.
    t->setLocked(true);
    d.templates->removeTemplate(t->id());
    d.templates->removeTemplate(4242);
    QCOMPARE(removing.count(), 0);
    QCOMPARE(list.count(), 0);

    t->setLocked(false);
    // Copied first, because t must not be used after the removal.
    const quint32 id = t->id();
    d.templates->removeTemplate(id);
    QCOMPARE(removing.count(), 1);
    QCOMPARE(list.count(), 1);
    QVERIFY(!d.templates->getTemplateItem(id));
    QCOMPARE(slotItemCount(d.templates->templateCanvas()), 0);
}

// ---------------------------------------------------------------------------
// sorted lists

void TestDocument::sortedLists()
{
    Document d;
    for (const char *n : {"beta", "Alpha", "alpha2"})
        d.fixtures->createNewFixture()->setName(QString::fromLatin1(n));
    for (const char *n : {"gamma", "beta", "Alpha"})
        d.templates->createNewTemplate()->setName(QString::fromLatin1(n));

    QStringList names;
    SortedFixtureList list;
    d.fixtures->listFixtures(names, list);
    QCOMPARE(names, (QStringList{"Alpha", "alpha2", "beta"}));
    QCOMPARE(list.size(), 3);
    // Names and entries run in parallel, so index 1 in one belongs to index 1 in the other.
    QCOMPARE(list.at(1)->name(), QStringLiteral("alpha2"));
    // An index outside the list gives null instead of reading past the ends.
    QVERIFY(!list.entry(-1));
    QVERIFY(!list.entry(3));

    // Neither list is emptied: the list sorts again with the new entries
    // and all names are appended.
    d.fixtures->listFixtures(names, list);
    QCOMPARE(list.size(), 6);
    // The sorted list grows from 3 to 6 entries, and the names of all six are added to the three
    // already there, which makes 9. A caller who wants one clean listing has to start with empty
    // lists.
    QCOMPARE(names.size(), 9);
    QCOMPARE(names.mid(3), (QStringList{"Alpha", "Alpha", "alpha2", "alpha2", "beta", "beta"}));

    QStringList tnames;
    SortedTemplateList tlist;
    d.templates->listTemplates(tnames, tlist);
    QCOMPARE(tnames, (QStringList{"Alpha", "beta", "gamma"}));

    // Another sort type leaves every entry equal.
    SortedTemplateList unsorted;
    unsorted.setSort(Unsorted);
    QCOMPARE(unsorted.compareItems(tlist.at(0), tlist.at(2)), 0);
    // A missing entry compares as equal, so sorting does not need to look into it. The next check
    // shows the sign convention: negative when the first name comes earlier.
    QCOMPARE(tlist.compareItems(nullptr, tlist.at(0)), 0);
    QVERIFY(tlist.compareItems(tlist.at(0), tlist.at(1)) < 0);
}

// ---------------------------------------------------------------------------
// regions

void TestDocument::newRegionContainer()
{
    // The manager is declared first so that it outlives the region container, which draws its ids
    // from it.
    ContainerManager m;
    RegionContainer regions(&m, nullptr, QString(), QColor(Qt::darkCyan));
    // The constructor already adds a locked base region and makes it current, so a usable
    // container is not empty.
    QCOMPARE(regions.count(), 1);
    RegionItem *base = regions.currentRegion();
    QVERIFY(base);
    QCOMPARE(base->name(), QStringLiteral("Base Region"));
    QVERIFY(base->locked());
    QCOMPARE(base->color(), QColor(Qt::darkCyan));
    QCOMPARE(base->id(), 5000u);
    QCOMPARE(regions.baseRegion(), base);

    // The colour is random, so a single draw would prove little. Saturation and value are fixed at
    // 255, which leaves the hue to vary and keeps the colours strong.
    for (int i = 0; i < 200; ++i) {
        const QColor c = RegionContainer::randomColor();
        QVERIFY(c.isValid());
        QCOMPARE(c.saturation(), 255);
        QCOMPARE(c.value(), 255);
    }
}

void TestDocument::removeRegions()
{
    ContainerManager m;
    RegionContainer regions(&m);
    RegionItem *base = regions.baseRegion();
    RegionItem *a = regions.createNewRegion();
    RegionItem *b = regions.createNewRegion();
    QCOMPARE(a->name(), QStringLiteral("New Region"));
    QVERIFY(!a->locked());
    // The second argument of this signal names the region that takes over the supplies; the checks
    // below read it with at(1).
    QSignalSpy removing(&regions, &RegionContainer::regionAboutToBeRemoved);

    QVERIFY(!regions.removeRegion(base));
    QVERIFY(!regions.removeRegion(nullptr));
    QCOMPARE(regions.count(), 3);
    // Even unlocked, the base region stays: the container holds on to it.
    base->setLocked(false);
    QVERIFY(!regions.removeRegion(base));
    QCOMPARE(regions.baseRegion(), base);
    QCOMPARE(regions.count(), 3);
    base->setLocked(true);

    // Removing another region: its supplies go to the current region.
    regions.setCurrentRegion(a);
    QVERIFY(regions.removeRegion(b));
    QCOMPARE(removing.count(), 1);
    QCOMPARE(removing.at(0).at(1).value<RegionItem *>(), a);
    // Removing the current one: the base region becomes current and takes them.
    QVERIFY(regions.removeRegion(a));
    QCOMPARE(regions.currentRegion(), base);
    QCOMPARE(removing.at(1).at(1).value<RegionItem *>(), base);
    QCOMPARE(regions.count(), 1);

    // Clearing removes the base region too, handing its supplies no region.
    regions.createNewRegion();
    regions.clear();
    QCOMPARE(regions.count(), 0);
    QVERIFY(!regions.currentRegion());
    // Without a base region its id reads as 0, which is not an id the counter would give.
    QCOMPARE(regions.baseRegionId(), 0u);
    QVERIFY(!removing.last().at(1).value<RegionItem *>());
}

void TestDocument::loadRegions_data()
{
    QTest::addColumn<QList<quint32>>("numbers"); // inserted in this order
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<quint32>("baseId");     // 0: a new one
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<int>("count");

    // Loading a map without regions must not leave the container empty, so a new base region is
    // made. Its expected id of 0 tells the test to check only for a valid colour.
    QTest::newRow("none") << QList<quint32>{} << QStringList{} << 0u << "Base Region" << 1;
    // 5005 % 17 = 7, 5018 % 17 = 3: 5018 comes first.
    QTest::newRow("dictionary order") << QList<quint32>{5005, 5018} << QStringList{"A", "B"}
                                      << 5018u << "B" << 2;
    // Two records share a number. The newer one is met first and taken, and the older is skipped
    // because its id is already in use.
    QTest::newRow("duplicate skipped") << QList<quint32>{6000, 6000} << QStringList{"old", "new"}
                                       << 6000u << "new" << 1;
    // Both numbers fall into the same bucket, since 17 % 17 is 0, and the newer comes first there.
    // So 17 becomes the base region, while the one numbered 0 is still loaded as an ordinary
    // region.
    QTest::newRow("number 0") << QList<quint32>{0, 17} << QStringList{"zero", "seventeen"}
                              << 17u << "seventeen" << 2;
    QTest::newRow("large") << QList<quint32>{9000} << QStringList{"R"} << 9000u << "R" << 1;
}

void TestDocument::loadRegions()
{
    QFETCH(QList<quint32>, numbers);
    QFETCH(QStringList, names);
    QFETCH(quint32, baseId);
    QFETCH(QString, baseName);
    QFETCH(int, count);

    ContainerManager m;
    RegionContainer regions(&m);
    RegionItem *extra = regions.createNewRegion();
    Q_UNUSED(extra);
    VellMapModel model;
    for (int i = 0; i < numbers.size(); ++i) {
        auto *r = new VellRegion;
        r->number = numbers[i];
        r->name = names[i];
        r->color = QColor(10 * i, 20, 30);
        model.regions.insert(r->number, r);
    }
    // Empties the container, including its automatic base region, so that the first region loaded
    // can become the base. The spy is created afterwards and therefore counts only what loading
    // sends.
    regions.clear();
    QSignalSpy list(&regions, &RegionContainer::updatedList);
    QVERIFY(regions.loadRegions(model));
    QVERIFY(list.count() >= 1);
    QCOMPARE(regions.count(), count);
    RegionItem *base = regions.baseRegion();
    QVERIFY(base);
    QVERIFY(base->locked());
    QCOMPARE(regions.currentRegion(), base);
    QCOMPARE(base->name(), baseName);
    if (baseId)
        QCOMPARE(base->id(), baseId);
    else
        QVERIFY(base->color().isValid());
    int locked = 0;
    QStringList listed;
    QList<RegionItem *> items;
    regions.listRegions(listed, items);
    for (RegionItem *r : items) {
        locked += r->locked() ? 1 : 0;
        // Looking a region up by its id must give the same object, which would fail if two regions
        // shared an id.
        QCOMPARE(regions.getRegionItem(r->id()), r);
    }
    // Exactly one region is locked, and it is the base region checked above.
    QCOMPARE(locked, 1);
    // The container had already drawn 5000 and 5001 before it was cleared. The counter must not
    // fall back below those, even if the file holds only small numbers.
    quint32 maxId = 5001;
    for (quint32 n : numbers)
        maxId = qMax(maxId, n);
    QVERIFY(m.nextUniqueID() > maxId);
    // Every listed region can be removed (by identity) except the base one.
    for (RegionItem *r : items)
        QCOMPARE(regions.removeRegion(r), r != base);
    QCOMPARE(regions.count(), 1);
}

void TestDocument::regionRoundTrip()
{
    QTemporaryDir dir;
    ContainerManager m;
    RegionContainer regions(&m);
    RegionItem *a = regions.createNewRegion();
    a->setName(QStringLiteral("Stage left"));
    a->setColor(QColor(0x12, 0x34, 0x56));
    VellMapModel out;
    QVERIFY(regions.saveRegions(out));
    QCOMPARE(out.regions.count(), 2);
    VellMapModel in;
    QVERIFY(writeAndRead(out, in, dir.filePath(QStringLiteral("r.vlp"))));
    // A second manager starts again at 5000, so matching ids can only come from the file.
    ContainerManager m2;
    RegionContainer loaded(&m2);
    // The new container's own base region also has id 5000. Unless it is cleared, it would clash
    // with the region of that id in the file.
    loaded.clear();
    loaded.loadRegions(in);
    RegionItem *b = loaded.getRegionItem(a->id());
    QVERIFY(b);
    QCOMPARE(b->name(), a->name());
    QCOMPARE(b->color(), a->color());
    VellMapModel again;
    loaded.saveRegions(again);
    // Regions 5000 (bucket 2) and 5001 (bucket 3): same order both times.
    QCOMPARE(again.toXml(), out.toXml());

    // The file does not mark the base region: after a reload it is the
    // first region in dictionary order, here 5015 (bucket 0).
    m.bumpUniqueID(5014);
    RegionItem *first = regions.createNewRegion();
    QCOMPARE(first->id(), 5015u);
    VellMapModel out2;
    regions.saveRegions(out2);
    VellMapModel in2;
    QVERIFY(writeAndRead(out2, in2, dir.filePath(QStringLiteral("r2.vlp"))));
    loaded.clear();
    loaded.loadRegions(in2);
    QCOMPARE(loaded.baseRegionId(), 5015u);
    // The lock follows the role and not the region: the new base is locked on loading, and the
    // former base region is an ordinary one again.
    QVERIFY(loaded.getRegionItem(5015)->locked());
    QVERIFY(!loaded.getRegionItem(5000)->locked());
    QCOMPARE(loaded.getRegionItem(5015)->name(), QStringLiteral("New Region"));
}

// ---------------------------------------------------------------------------
// teardown

void TestDocument::teardownOrder_data()
{
    QTest::addColumn<int>("order");
    // With order 0 neither branch below runs, and deleting the document takes everything down in
    // its own order.
    QTest::newRow("manager first (children in creation order)") << 0;
    QTest::newRow("fixtures before templates") << 1;
    QTest::newRow("templates before fixtures") << 2;
}

void TestDocument::teardownOrder()
{
    // Slots hold fixtures, fixtures and slots own canvas items, containers
    // own canvases: no order may delete an item twice or touch a freed one
    // (AddressSanitizer watches this test).
    QFETCH(int, order);
    // Created on the heap so that the test decides when it is destroyed and can take parts out
    // before.
    auto *d = new Document;
    FixtureItem *f = d->fixtures->createNewFixture();
    TemplateItem *t = d->templates->createNewTemplate();
    t->insertOutput(1, 0);
    t->insertFixture(1, 0, nullptr, nullptr);
    t->setFixture(1, 0, f, new TemplateCanvasItem(d->templates->templateCanvas()));
    // Slot items that are shown are in use by the canvas, so destroying them also has to take them
    // off it.
    t->showCanvasItems(true);
    if (order == 1) {
        delete d->fixtures;
        // The manager must forget the container at once, since what is destroyed next may still
        // ask it for the fixtures.
        d->manager.setFixtureContainer(nullptr);
        // The templates now point at destroyed fixtures; destroying them
        // must not look at those.
        delete d->templates;
        d->manager.setTemplateContainer(nullptr);
    } else if (order == 2) {
        // The reverse order: the slots go while their fixtures still exist, so the links between
        // them have to be undone from the slot side.
        delete d->templates;
        d->manager.setTemplateContainer(nullptr);
        delete d->fixtures;
        d->manager.setFixtureContainer(nullptr);
    }
    delete d;
}

// Written out instead of using QTEST_MAIN, because the environment has to be set before the
// application object exists.
int main(int argc, char **argv)
{
    // Qt reads the system locale when the application object is built, so setting this variable
    // later would come too late.
    qputenv("LC_ALL", "C.UTF-8");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    // QSignalSpy stores signal arguments as QVariant and needs these pointer types registered
    // before a spy is attached to a signal that carries them. removeRegions() reads such an
    // argument back.
    qRegisterMetaType<RegionItem *>();
    qRegisterMetaType<TemplateItem *>();
    TestDocument tc;
    // qExec() returns 0 only if no test failed, so its result can serve as the exit code.
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_document.moc"
