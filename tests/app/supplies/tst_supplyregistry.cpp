// The supply registry: discovery and take-over, port and fixture replies,
// placeholders, lists, and the map records.

#include "SupplyWorld.h"

#include "VellMapModel.h"

#include <QTemporaryDir>

namespace {

// Handles replies until the fake has nothing more to answer.
void settle(SupplyWorld &w)
{
    // An answer can make the registry send new requests, so one pass is not enough. The quiet flag
    // is taken before the socket is read, so whatever arrived in that wait is still handled before
    // the loop ends. The cap of 20 rounds ends the loop even if the traffic never stops.
    for (int round = 0; round < 20; ++round) {
        const bool quiet = w.fake.nothingMoreWithin(30);
        w.registry->parluxkit()->checkSocket();
        if (quiet)
            break;
    }
    // One more read after the loop, also when it ended on the round cap and not on silence.
    w.registry->parluxkit()->checkSocket();
}

FakeSupply::SupplyProfile profile(int i)
{
    FakeSupply::SupplyProfile p;
    p.address = ip4("127.0.0.2") + quint32(i);
    // The explicit length 5 keeps the zero bytes; without it QByteArray would stop at the leading
    // zero and hold nothing of the prefix.
    p.mac = QByteArray("\x00\x50\xC2\x00\x00", 5) + QByteArray(1, char(i));
    p.protocol = 2;
    p.serial = 0x10000u + quint32(i);
    p.version = "b #xQRX-517304-00 R:00";
    p.id = "Supply " + QByteArray::number(i);
    FakeSupply::PortProfile port1;
    port1.number = 1;
    port1.type = 1;
    // Port 1 gets i + 1 serials, so the light count differs per supply (1 for i = 0, 6 for i = 5)
    // and a reply credited to the wrong supply shows up.
    for (int k = 0; k <= i; ++k)
        port1.serials.append(0x900000u + quint32(k));
    FakeSupply::PortProfile port2;
    port2.number = 2;
    port2.type = 3;
    // Port 2 reports sizes instead of serials; its light count is the sum, 30 + 30 + 40 = 100.
    port2.sizes = {30, 30, 40};
    p.ports = {port1, port2};
    return p;
}

// "serial address world map" for every supply, by serial number; the
// serial of `alias` is written as its name.
QStringList content(SupplyContainer *registry, PowerSupply *alias = nullptr,
                    quint32 aliasSerial = 0, const QString &aliasName = QString())
{
    QStringList out;
    for (PowerSupply *s : registry->supplies()) {
        // The alias name is written only while the supply still has its former serial. A supply
        // that has been taken over prints its new number, so a "P" in the result shows that the
        // placeholder was left alone.
        const QString serial = (alias && s == alias && s->serialNumber() == aliasSerial)
                                   ? aliasName
                                   : QString::number(s->serialNumber(), 16);
        out.append(QStringLiteral("%1 %2 %3 %4")
                       .arg(serial, s->IP().toString(),
                            s->inWorld() ? QStringLiteral("world") : QStringLiteral("fake"),
                            s->inMap() ? QStringLiteral("placed") : QStringLiteral("unplaced")));
    }
    // Sorted as text, so the result does not depend on the registry's order. Digits come before
    // letters, which is why the "P" line stands last in the expected lists.
    out.sort();
    return out;
}

// Counts by walking the whole list, because a lookup by serial returns a single supply and would
// hide a second one under the same number.
int listedUnder(SupplyContainer *registry, quint32 serial)
{
    int n = 0;
    for (PowerSupply *s : registry->supplies())
        n += s->serialNumber() == serial;
    return n;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data function once per
// row. Every test builds its own SupplyWorld, so no supplies, templates or id counters carry over
// from one to the next.
class TestSupplyRegistry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void constructorBroadcastsDiscover()
    {
        SupplyWorld w;
        QVERIFY(w.fakeStarted);
        // The test itself asks for nothing, so the one datagram found here must come from setting
        // up the world.
        const auto all = w.fake.datagrams();
        QCOMPARE(all.size(), 1);
        QVERIFY(all.first().isBroadcast());
        // The length is given because the packet contains zero bytes, at which a plain string
        // conversion would cut it off.
        QCOMPARE(all.first().data, QByteArray("\x04\x01\xDC\x4A\x01\x00\x01\x00\x00\x00\x00\x00"
                                              "\x0A\x86\x86\x86", 16));
    }

    // N supplies answer one discover request; their ports and lights follow.
    void discoveryOfManySupplies()
    {
        const int n = 6;
        SupplyWorld w;
        for (int i = 0; i < n; ++i)
            w.fake.addSupply(profile(i));
        // Created after the world and before the request, so it counts only the list changes of
        // this discovery: one per new supply.
        QSignalSpy listed(w.registry, &SupplyContainer::updatedList);
        QCOMPARE(w.registry->discoverSupplies(), 1);
        // Discover replies lead to port requests, whose replies arrive later still; the checks
        // below need the whole chain to be finished.
        settle(w);
        QCOMPARE(w.registry->count(), n);
        QCOMPARE(listed.count(), n);
        // The test never calls discoverPorts(), so these requests, one per supply, are sent in
        // response to the discover replies.
        QCOMPARE(w.fake.datagrams(Req::DiscoverPorts).size(), n);
        for (int i = 0; i < n; ++i) {
            PowerSupply *s = w.registry->supply(0x10000u + quint32(i));
            QVERIFY(s);
            QCOMPARE(s->IP(), QHostAddress(ip4("127.0.0.2") + quint32(i)));
            QVERIFY(s->inWorld());
            QVERIFY(s->discovered());
            QVERIFY(s->locked());
            QVERIFY(s->paddedFrames());
            QCOMPARE(s->objectName(), QStringLiteral("discovered supply"));
            QCOMPARE(s->MAC(), QStringLiteral("00:50:C2:00:00:%1").arg(i, 2, 16, QLatin1Char('0')).toUpper());
            QCOMPARE(s->IDString(), QStringLiteral("Supply %1").arg(i));
            QCOMPARE(s->universe(), 0ul);
            QCOMPARE(s->ports(), (QList<int>{1, 2}));
            QCOMPARE(int(s->portType(2)), 3);
            QCOMPARE(s->nodeCount(1), 170u); // not counted before a light discovery
            // Only sends the request. The answers are handled by the settle() after the loop and
            // checked in the second loop.
            s->discoverLights();
        }
        settle(w);
        QCOMPARE(w.fake.datagrams(Req::BlinkScan2).size(), n);
        for (int i = 0; i < n; ++i) {
            PowerSupply *s = w.registry->supply(0x10000u + quint32(i));
            // The counted lights have replaced the default of 170: supply 0 has 1, supply 5 has 6.
            QCOMPARE(s->nodeCount(1), unsigned(i + 1));
            QCOMPARE(int(s->portType(1)), 1);
            QCOMPARE(s->nodeCount(2), 100u);
            QCOMPARE(int(s->portType(2)), 3);
        }
    }

    void repeatedReply()
    {
        SupplyWorld w;
        QSignalSpy listed(w.registry, &SupplyContainer::updatedList);
        PowerSupply *s = w.discover("127.0.0.2", 0x77, 1);
        QCOMPARE(listed.count(), 1);
        // The same serial must give back the same object, not a second entry. The list signal
        // stays at 1 because the list has not changed.
        QCOMPARE(w.discover("127.0.0.2", 0x77, 1), s);
        QCOMPARE(listed.count(), 1);
        QCOMPARE(w.registry->count(), 1);
        // A repeated reply changes nothing in the list but still asks for the ports again, hence
        // two requests for two replies.
        QCOMPARE(w.sent(Req::DiscoverPorts, 2).size(), 2);
        // A changed address follows the supply, also in the address index.
        QCOMPARE(w.discover("127.0.0.3", 0x77, 1), s);
        // Both directions matter: the new address must find the supply, and the old one must find
        // nothing, or later replies from that address would reach the wrong supply.
        QCOMPARE(w.registry->findSupplyByIP(QHostAddress(QStringLiteral("127.0.0.3"))), s);
        QVERIFY(!w.registry->findSupplyByIP(QHostAddress(QStringLiteral("127.0.0.2"))));
    }

    // Who takes a discover reply from serial 0x3000 at 127.0.0.5.
    void takeOver_data()
    {
        QTest::addColumn<bool>("known");       // a supply is listed under 0x3000
        QTest::addColumn<bool>("knownPlaced"); // and it is on the map
        QTest::addColumn<QString>("sharer");   // who else holds 127.0.0.5
        QTest::addColumn<bool>("takenOver");   // the sharer becomes 0x3000
        QTest::addColumn<QStringList>("after");

        // The start of the line that content() writes for the supply under test; the serial is in
        // hex without a prefix.
        const QString w5 = QStringLiteral("3000 127.0.0.5 world ");
        QTest::newRow("new supply") << false << false << "none" << false
                                    << QStringList{w5 + "unplaced"};
        QTest::newRow("new, placeholder") << false << false << "placeholder" << true
                                          << QStringList{w5 + "placed"};
        QTest::newRow("new, loaded") << false << false << "loaded" << true
                                     << QStringList{w5 + "placed"};
        QTest::newRow("new, present supply")
            << false << false << "present" << false
            << QStringList{w5 + "unplaced", "5555 127.0.0.5 world unplaced"};
        QTest::newRow("known unplaced") << true << false << "none" << false
                                        << QStringList{w5 + "unplaced"};
        QTest::newRow("known placed") << true << true << "none" << false
                                      << QStringList{w5 + "placed"};
        // A placed supply listed under the serial takes its own reply. The placeholder keeps its
        // number, its place and its address, although the address is now shared.
        QTest::newRow("known placed, placeholder")
            << true << true << "placeholder" << false
            << QStringList{w5 + "placed", "P 127.0.0.5 fake placed"};
        QTest::newRow("known placed, loaded")
            << true << true << "loaded" << false
            << QStringList{w5 + "placed", "4444 127.0.0.5 fake placed"};
        // One supply per serial number: the placed one takes the reply and
        // the unplaced one listed under the number gives way.
        QTest::newRow("known unplaced, placeholder") << true << false << "placeholder" << true
                                                     << QStringList{w5 + "placed"};
        QTest::newRow("known unplaced, loaded") << true << false << "loaded" << true
                                                << QStringList{w5 + "placed"};
        // Neither supply is on the map and the sharer is present, so each keeps its own entry and
        // only the address of 0x3000 changes.
        QTest::newRow("known unplaced, present supply")
            << true << false << "present" << false
            << QStringList{w5 + "unplaced", "5555 127.0.0.5 world unplaced"};
    }
    void takeOver()
    {
        QFETCH(bool, known);
        QFETCH(bool, knownPlaced);
        QFETCH(QString, sharer);
        QFETCH(bool, takenOver);
        QFETCH(QStringList, after);

        SupplyWorld w;
        TemplateItem *t = w.makeTemplate();
        if (known) {
            PowerSupply *k = w.discover("127.0.0.9", 0x3000, 2);
            if (knownPlaced) {
                // Giving it a template is what puts it on the map. The location 300, 300 differs
                // from the sharer's 100, 100, so the position shows whose place was kept.
                k->setTemplate(t);
                k->setLocation(300, 300);
            }
        }
        PowerSupply *other = nullptr;
        quint32 otherSerial = 0;
        if (sharer == QLatin1String("placeholder")) {
            other = w.place(t, 100, 100);
            other->setIP(QHostAddress(QStringLiteral("127.0.0.5")));
            // Rotation and location are set to values that can be recognised again after a
            // take-over.
            other->setRotation(90);
        } else if (sharer == QLatin1String("loaded")) {
            VellMapModel model;
            auto *r = new VellInterface;
            r->sn = r->uid = 0x4444;
            r->ip = QStringLiteral("127.0.0.5");
            r->templateid = quint32(t->id());
            // The record says 70, 70, yet the location checked after a take-over is 100, 100: with
            // this template and an angle of 90, the stored position and the supply's location
            // differ by 30 on both axes.
            r->x = 70;
            r->y = 70;
            r->theta = 90;
            model.interfaces.insert(r->uid, r);
            QVERIFY(w.registry->loadSupplies(model));
            other = w.registry->supply(0x4444);
        } else if (sharer == QLatin1String("present")) {
            other = w.discover("127.0.0.5", 0x5555, 2);
        }
        // Read before the reply is delivered. A take-over renumbers this very object to 0x3000,
        // and the old number is needed below to check that it no longer finds anything.
        if (other)
            otherSerial = quint32(other->serialNumber());

        // Set up only now, so that the changes made while preparing the row are not counted.
        QSignalSpy listed(w.registry, &SupplyContainer::updatedList);
        PowerSupply *s = w.discover("127.0.0.5", 0x3000, 2);
        QVERIFY(s);
        QCOMPARE(s->IP(), QHostAddress(QStringLiteral("127.0.0.5")));
        QVERIFY(s->inWorld() && s->discovered() && s->locked());
        // A take-over keeps the object and changes its identity, so pointers are compared. Without
        // a sharer, other is null and the result is false, as those rows expect.
        QCOMPARE(s == other, takenOver);
        // In the rows where a known unplaced supply meets a placeholder or a loaded one, two
        // objects could end up with this number; one of them has to go.
        QCOMPARE(listedUnder(w.registry, 0x3000), 1);
        if (takenOver) {
            QVERIFY(!w.registry->supply(otherSerial));
            // The identity comes from the network, but place and rotation stay those of the sharer
            // from the map.
            double x, y;
            s->location(x, y);
            QCOMPARE(x, 100.0);
            QCOMPARE(y, 100.0);
            QCOMPARE(s->rotation(), 90.0);
            // One signal for the whole take-over, even when another entry is removed along with
            // it.
            QCOMPARE(listed.count(), 1);
        }
        // The placeholder's serial comes from the id counter, so the table cannot spell it out.
        // The other sharers have the fixed numbers 4444 and 5555.
        PowerSupply *alias = sharer == QLatin1String("placeholder") ? other : nullptr;
        QCOMPARE(content(w.registry, alias, otherSerial, QStringLiteral("P")), after);
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        const quint32 a = ip4("127.0.0.2");
        QTest::newRow("blink scan") << R::blinkScanReply(a, 0x1234) << 1 << 1 << 1;
        // One reply carries the counts of both ports; this row and the next check one half each,
        // 12 and 34.
        QTest::newRow("zr scan port 1") << R::zrScanReply(a, 12, 34) << 1 << 3 << 12;
        QTest::newRow("zr scan port 2") << R::zrScanReply(a, 12, 34) << 2 << 3 << 34;
        // A ports reply sets the type only. The count stays at the 0 that the light discovery in
        // the test has set.
        QTest::newRow("ports") << R::portsReply(a, {{4, 9}, {1, 1}}) << 4 << 9 << 0;
        // With a list of serials the count is the number of entries, here 5, whatever their
        // values.
        QTest::newRow("serial list")
            << R::blinkScan2Reply(a, 0, {{3, 1, {1, 2, 3, 4, 5}}}) << 3 << 1 << 5;
        // With a list of sizes the entries are added up: 30 + 30 + 40 = 100. The 2 in the reply is
        // not the port type that results, which is 3.
        QTest::newRow("size list")
            << R::blinkScan2Reply(a, 0, {{2, 2, {30, 30, 40}}}) << 2 << 3 << 100;
        // The sum is 8589934597. It is limited to INT_MAX; a sum that wrapped at 32 bits would
        // come out as 5.
        QTest::newRow("size list beyond int")
            << R::blinkScan2Reply(a, 0, {{2, 2, {0xFFFFFFFFu, 0xFFFFFFFFu, 7}}}) << 2 << 3
            << INT_MAX;
        // The address inside the reply belongs to nobody listed, so port 1 of the supply keeps
        // type 0 and count 0.
        QTest::newRow("other address") << R::blinkScanReply(ip4("127.0.0.3"), 1) << 1 << 0 << 0;
    }
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, port);
        QFETCH(int, type);
        QFETCH(int, count);
        SupplyWorld w;
        PowerSupply *s = w.discover("127.0.0.2", 0x88, 2);
        // Must come before the reply: it sets the counts to 0, which the rows "ports" and "other
        // address" rely on.
        s->discoverLights();
        w.deliver(reply);
        QCOMPARE(int(s->portType(port)), type);
        QCOMPARE(s->nodeCount(port), unsigned(count));
    }

    // Light replies count from 0, also for ports the ports reply creates
    // after the light discovery began.
    void portsCreatedDuringLightDiscovery()
    {
        SupplyWorld w;
        PowerSupply *s = w.discover("127.0.0.2", 0x89, 2);
        const quint32 a = ip4("127.0.0.2");
        // The order is the point of the test: the light discovery begins while the ports reply is
        // still outstanding, and the ports are described only afterwards.
        s->discoverPorts();
        s->discoverLights();
        w.deliver(R::portsReply(a, {{1, 1}, {2, 3}}));
        // Three serials give 3 and a single size of 20 gives 20. Had the new ports started from
        // the default of 170, these counts would not come out.
        w.deliver(R::blinkScan2Reply(a, 0, {{1, 1, {7, 8, 9}}, {2, 2, {20}}}));
        QCOMPARE(s->nodeCount(1), 3u);
        QCOMPARE(s->nodeCount(2), 20u);
        // A port discovery afterwards starts from the defaults again.
        s->discoverPorts();
        w.deliver(R::portsReply(a, {{1, 1}}));
        QCOMPARE(s->nodeCount(1), 170u);
    }

    // A port or fixture reply goes to the supply present on the network,
    // also when a placeholder with the same address comes first in
    // dictionary order; the discover lookup keeps the first.
    void repliesPreferThePresentSupply()
    {
        SupplyWorld w;
        PowerSupply *real = w.discover("127.0.0.2", 3999, 2); // bucket 3999
        real->discoverLights();
        PowerSupply *p = w.registry->createNewSupply(); // 5001, bucket 1001
        p->setIP(QHostAddress(QStringLiteral("127.0.0.2")));
        // Checks the premise: bucket 1001 comes before 3999, so a plain lookup by address finds
        // the placeholder and not the real supply.
        QCOMPARE(w.registry->findSupplyByIP(QHostAddress(QStringLiteral("127.0.0.2"))), p);
        w.deliver(R::blinkScanReply(ip4("127.0.0.2"), 0x42));
        // The reply still reached the real supply, and the placeholder's count has not moved.
        QCOMPARE(real->nodeCount(1), 1u);
        QCOMPARE(p->nodeCount(1), 0u);
    }

    // The address index gives the first supply in dictionary order: lower
    // bucket first, the newer insertion first within a bucket.
    void firstInDictionaryOrder()
    {
        SupplyWorld w;
        const QHostAddress a(QStringLiteral("10.0.0.7"));
        // Raises the counter so that the next supply gets 6000. The buckets named here fit the
        // serial modulo 4000: 6000 gives 2000, while 9000 and 13000 both give 1000.
        w.manager.bumpUniqueID(5999);
        PowerSupply *p6000 = w.registry->createNewSupply(); // bucket 2000
        w.manager.bumpUniqueID(8999);
        PowerSupply *p9000 = w.registry->createNewSupply(); // bucket 1000
        w.manager.bumpUniqueID(12999);
        PowerSupply *p13000 = w.registry->createNewSupply(); // bucket 1000, newer
        for (PowerSupply *s : {p6000, p9000, p13000})
            s->setIP(a);
        QCOMPARE(w.registry->findSupplyByIP(a), p13000);
        // Removing the first holder must bring the next one forward, not leave the address without
        // an entry.
        w.registry->deleteSupply(p13000);
        QCOMPARE(w.registry->findSupplyByIP(a), p9000);
        // Moving a supply to another address has the same effect on the old one: the next holder,
        // 6000, takes over.
        p9000->setIP(QHostAddress(QStringLiteral("10.0.0.8")));
        QCOMPARE(w.registry->findSupplyByIP(a), p6000);
        QVERIFY(!w.registry->findSupplyByIP(QHostAddress(QStringLiteral("10.0.0.9"))));
    }

    void placeholders()
    {
        SupplyWorld w;
        // The region took 5000; a supply of the network holds 5001.
        PowerSupply *real = w.discover("127.0.0.2", 5001, 2);
        QSignalSpy listed(w.registry, &SupplyContainer::updatedList);
        PowerSupply *p = w.registry->createNewSupply();
        QVERIFY(p != real);
        // The counter stood at 5001, but that number is held by a supply from the network. Using
        // it would give two supplies one serial, so it is skipped.
        QCOMPARE(p->serialNumber(), 5002ul);
        QCOMPARE(w.registry->supply(5001), real);
        QCOMPARE(p->objectName(), QStringLiteral("created supply"));
        QCOMPARE(p->region(), w.regions->currentRegion());
        QCOMPARE(p->IP().toString(), QStringLiteral("127.0.0.1"));
        QVERIFY(!p->inWorld());
        QCOMPARE(listed.count(), 1);
    }

    void clear_data()
    {
        QTest::addColumn<bool>("keepPlaced");
        QTest::addColumn<int>("left");
        QTest::newRow("everything") << false << 0;
        // Of the four supplies set up below, one from the network and one placeholder are on the
        // map; these two stay.
        QTest::newRow("keep placed") << true << 2;
    }
    void clear()
    {
        QFETCH(bool, keepPlaced);
        QFETCH(int, left);
        SupplyWorld w;
        TemplateItem *t = w.makeTemplate();
        w.discover("127.0.0.2", 0x10, 2);
        w.discover("127.0.0.3", 0x11, 2)->setTemplate(t);
        w.place(t, 50, 50);
        w.registry->createNewSupply();
        // Drops the requests recorded during the set-up, so that the discover request found below
        // can only come from clear().
        w.fake.clear();
        QSignalSpy listed(w.registry, &SupplyContainer::updatedList);
        w.registry->clear(keepPlaced);
        QCOMPARE(w.registry->count(), left);
        for (PowerSupply *s : w.registry->supplies())
            QVERIFY(s->inMap());
        // One signal for the whole operation, however many supplies were removed.
        QCOMPARE(listed.count(), 1);
        // Clearing also starts a new discovery, which lets supplies on the network be listed
        // again.
        const auto discover = w.sent(Req::Discover, 1);
        QCOMPARE(discover.size(), 1);
        QVERIFY(discover.first().isBroadcast());
    }

    void deleteSupply()
    {
        SupplyWorld w;
        TemplateItem *t = w.makeTemplate();
        PowerSupply *real = w.discover("127.0.0.2", 0x10, 2);
        real->setTemplate(t);
        real->setRegion(w.regions->currentRegion());
        PowerSupply *p = w.place(t, 10, 10);
        // Must be read before the deletion, since the placeholder's object is not to be used after
        // it.
        const quint32 ps = quint32(p->serialNumber());
        w.registry->deleteSupply(real);
        w.registry->deleteSupply(p);
        // A null pointer is accepted and changes nothing.
        w.registry->deleteSupply(nullptr);
        // Deleting a supply that is present on the network only takes it off the map and out of
        // its region; it stays listed. The placeholder is removed altogether.
        QCOMPARE(w.registry->supply(0x10), real);
        QVERIFY(!real->inMap());
        QVERIFY(!real->region());
        QVERIFY(!w.registry->supply(ps));
    }

    // Removing a supply template leaves no supply pointing at it, whether
    // the supply has a map item or not (no canvas).
    void removeTemplateReferences_data()
    {
        QTest::addColumn<bool>("withCanvas");
        QTest::newRow("with map items") << true;
        QTest::newRow("without map items") << false;
    }
    void removeTemplateReferences()
    {
        QFETCH(bool, withCanvas);
        SupplyWorld w(withCanvas);
        TemplateItem *t = w.makeTemplate();
        TemplateItem *keep = w.makeTemplate();
        PowerSupply *real = w.discover("127.0.0.2", 0x10, 2);
        real->setTemplate(t);
        // Without a canvas the supply has a template but no map item, so the references cannot be
        // found through the map items alone.
        QCOMPARE(bool(real->mapItem()), withCanvas);
        PowerSupply *p = w.place(t, 10, 10);
        const quint32 ps = quint32(p->serialNumber());
        PowerSupply *other = w.place(keep, 20, 20);
        w.templates->removeTemplate(t->id());
        // The supply from the network loses its template and stays, whereas the placeholder using
        // the same template is deleted.
        QVERIFY(!real->templateItem());
        QVERIFY(!real->mapItem());
        QVERIFY(!w.registry->supply(ps));
        QCOMPARE(other->templateItem(), keep);
    }

    // A removed region hands its supplies to the current region; clearing
    // the regions (before a map load) leaves them without one.
    void regionRemoval()
    {
        SupplyWorld w;
        RegionItem *base = w.regions->currentRegion();
        RegionItem *r = w.regions->createNewRegion();
        PowerSupply *a = w.place(w.makeTemplate(), 10, 10);
        PowerSupply *b = w.registry->createNewSupply();
        // Set explicitly, so the test does not depend on which region is current after a new one
        // has been created. One supply is placed and one is not, and both have to follow.
        a->setRegion(r);
        b->setRegion(r);
        QVERIFY(w.regions->removeRegion(r));
        QCOMPARE(a->region(), base);
        QCOMPARE(b->region(), base);
        w.regions->clear();
        QVERIFY(!a->region());
        QVERIFY(!b->region());
    }

    void filters_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("all") << 0 << QStringList{"A", "B", "C", "D"};
        QTest::newRow("on the map") << 1 << QStringList{"A", "C"};
        QTest::newRow("not on the map") << 2 << QStringList{"B", "D"};
        QTest::newRow("not in the world") << 3 << QStringList{"C", "D"};
        QTest::newRow("in the world") << 4 << QStringList{"A", "B"};
        // A value outside the known filters lists everything, like filter 0.
        QTest::newRow("unknown filter") << 7 << QStringList{"A", "B", "C", "D"};
    }
    void filters()
    {
        QFETCH(int, filter);
        QFETCH(QStringList, names);
        SupplyWorld w;
        TemplateItem *t = w.makeTemplate();
        // The four supplies cover each combination: A is present and placed, B present only, C
        // placed only, D neither.
        w.discover("127.0.0.2", 0x10, 2, "v", "A")->setTemplate(t);
        w.discover("127.0.0.3", 0x11, 2, "v", "B");
        w.place(t, 5, 5)->setIDString(QStringLiteral("C"));
        w.registry->createNewSupply()->setIDString(QStringLiteral("D"));
        QStringList got;
        SortedSupplyList list;
        // Both lists start with a leftover entry, which listSupplies() has to remove before it
        // fills them.
        got.append(QStringLiteral("stale"));
        list.append(nullptr);
        w.registry->listSupplies(got, list, filter);
        QCOMPARE(got, names);
        QCOMPARE(list.size(), got.size());
        // Names and supplies are two parallel lists; callers that use an index from one in the
        // other need the same order in both.
        for (int i = 0; i < list.size(); ++i)
            QCOMPARE(list.at(i)->IDString(), got.at(i));
    }

    void sorts_data()
    {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("names");
        // name, address, serial: beta 10.0.0.20 0x30; Alpha 192.168.0.1 0x10;
        // alpha2 10.0.0.3 0x20.
        QTest::newRow("by name") << int(SortByName) << QStringList{"Alpha", "alpha2", "beta"};
        QTest::newRow("by address") << int(SortByIP) << QStringList{"alpha2", "beta", "Alpha"};
        QTest::newRow("by serial") << int(SortBySerial) << QStringList{"Alpha", "alpha2", "beta"};
        // Unsorted: dictionary order, buckets 0x10, 0x20, 0x30.
        QTest::newRow("unsorted") << int(Unsorted) << QStringList{"Alpha", "alpha2", "beta"};
    }
    void sorts()
    {
        QFETCH(int, sort);
        QFETCH(QStringList, names);
        SupplyWorld w;
        // Discovered at a loopback address and moved afterwards, so that the sort sees the
        // addresses listed in the table.
        w.discover("127.0.0.2", 0x30, 2, "v", "beta")->setIP(QHostAddress(QStringLiteral("10.0.0.20")));
        w.discover("127.0.0.3", 0x10, 2, "v", "Alpha")->setIP(QHostAddress(QStringLiteral("192.168.0.1")));
        w.discover("127.0.0.4", 0x20, 2, "v", "alpha2")->setIP(QHostAddress(QStringLiteral("10.0.0.3")));
        QStringList got;
        SortedSupplyList list;
        // Has to be set before the list is filled, as the names are returned in sorted order by
        // the same call.
        list.setSort(SortType(sort));
        w.registry->listSupplies(got, list, FilterAll);
        QCOMPARE(got, names);
    }

    void positionCompare()
    {
        SupplyWorld w;
        TemplateItem *t = w.makeTemplate();
        PowerSupply *a = w.place(t, 100, 100.4);
        PowerSupply *b = w.place(t, 50, 100);
        SortedSupplyList list;
        list.setExtendedSort(RowsThenColumns, LeftToRight, TopToBottom);
        QCOMPARE(list.sortType(), SortByPosition);
        QCOMPARE(list.compareItems(a, b), 0); // 0.4 truncates; x not looked at
        QCOMPARE(list.compareItems(a, nullptr), 0);
        list.setExtendedSort(ColumnsThenRows, LeftToRight, TopToBottom);
        // Comparing by columns gives the difference in x, 100 - 50 = 50; sorting from right to
        // left only turns the sign.
        QCOMPARE(list.compareItems(a, b), 50);
        list.setExtendedSort(ColumnsThenRows, RightToLeft, TopToBottom);
        QCOMPARE(list.compareItems(a, b), -50);
    }

    void mapItems()
    {
        SupplyWorld w;
        TemplateItem *t = w.makeTemplate();
        // With nothing placed the rectangle is null, not a point at the origin.
        QVERIFY(w.registry->getMapBoundingRect().isNull());
        PowerSupply *a = w.place(t, 200, 100);
        PowerSupply *b = w.place(t, 400, 200);
        w.registry->createNewSupply();
        const QRect r = w.registry->getMapBoundingRect();
        QCOMPARE(r.left(), 200);
        QCOMPARE(r.top(), 100);
        // The lefts are 200 apart, and the width of the right-hand item is added. Both items use
        // the same template, so a's width serves for b. Subtracting the edges avoids the extra 1
        // between QRect's right() and its width.
        QCOMPARE(r.right() - r.left(), 200 + a->mapItem()->width());
        QCOMPARE(r.bottom() - r.top(), 100 + b->mapItem()->height());
        // The unplaced placeholder has no map item and must not add a null entry.
        QCOMPARE(w.registry->allMapItems().size(), 2);
        QVERIFY(w.registry->selectedMapItems().isEmpty());
        b->setSelected(true);
        QCOMPARE(w.registry->selectedMapItems(), (CanvasItemList{b->mapItem()}));
    }

    // Placed supplies through a map file and back.
    void saveAndLoad()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("round.vlp"));
        SupplyWorld w;
        TemplateItem *t = w.makeSizedTemplate(100, 50);
        PowerSupply *real = w.discover("127.0.0.2", 0x10, 2, "b #xQRX", "North");
        real->setTemplate(t);
        real->setLocation(130, 80);
        real->setRotation(90);
        real->setRegion(w.regions->currentRegion());
        PowerSupply *p = w.place(t, 230, 180); // 5001
        p->setIP(QHostAddress(QStringLiteral("10.0.0.7")));
        w.discover("127.0.0.3", 0x11, 2); // unplaced: not saved
        {
            // The inner block matters: at its end the stream is destroyed before the file, which
            // flushes the text and closes the file before it is read again below.
            VellMapModel model;
            QVERIFY(w.registry->saveSupplies(model));
            QCOMPARE(model.interfaces.count(), 2);
            // Both saved supplies use the same template, which is written once.
            QCOMPARE(model.interfaceTemplates.count(), 1);
            QCOMPARE(model.fixtureTemplates.count(), 1);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QTextStream stream(&file);
            QVERIFY(model.save(stream));
        }
        // Kept as a number, because clear(false) removes the placeholder and p must not be used
        // afterwards.
        const quint32 placeholderSerial = quint32(p->serialNumber());
        w.registry->clear(false);
        QCOMPARE(w.registry->count(), 0);

        VellMapModel model;
        QVERIFY2(model.loadFromFile(path), qPrintable(model.getLastError()));
        // The road of a map load: the templates merge (equal ones are
        // dropped), then the supplies find theirs by id.
        QVERIFY(w.fixtures->loadFixtureTemplates(model));
        QVERIFY(w.templates->loadTemplates(model));
        // The template still in memory and the one from the file are equal, so there is one and
        // not two.
        QCOMPARE(w.templates->count(), 1);
        QSignalSpy listed(w.registry, &SupplyContainer::updatedList);
        QVERIFY(w.registry->loadSupplies(model));
        QCOMPARE(listed.count(), 1);
        QCOMPARE(w.registry->count(), 2);
        PowerSupply *r2 = w.registry->supply(0x10);
        QVERIFY(r2);
        QCOMPARE(r2->objectName(), QStringLiteral("loaded supply"));
        // Presence is not restored from the file: this supply was on the network when saved, but
        // counts as absent until it answers again.
        QVERIFY(!r2->inWorld());
        QVERIFY(!r2->discovered());
        QCOMPARE(r2->IDString(), QStringLiteral("North"));
        QCOMPARE(r2->rawVersionString(), QStringLiteral("b #xQRX"));
        QCOMPARE(r2->MAC(), QStringLiteral("02:4F:0A:12:34:FF"));
        QCOMPARE(r2->IP(), QHostAddress(QStringLiteral("127.0.0.2")));
        // The very same object as before saving, since the equal template from the file was
        // dropped in its favour.
        QCOMPARE(r2->templateItem(), t);
        QCOMPARE(r2->region(), w.regions->currentRegion());
        double x, y;
        r2->location(x, y);
        QCOMPARE(x, 130.0);
        QCOMPARE(y, 80.0);
        QCOMPARE(r2->rotation(), 90.0);
        // Turned by 90, the 100 by 50 template swaps its sides. Each is 2 larger in amount, and
        // the width is negative, so code using the size must not assume positive values.
        QCOMPARE(r2->mapItem()->size(), QSize(-52, 102));
        PowerSupply *p2 = w.registry->supply(placeholderSerial);
        QVERIFY(p2);
        p2->location(x, y);
        QCOMPARE(x, 230.0);
        QCOMPARE(p2->IP(), QHostAddress(QStringLiteral("10.0.0.7")));
        // Loaded serial numbers are never handed out again.
        QVERIFY(w.manager.nextUniqueID() > placeholderSerial);
    }

    // The records go into the model in the registry's order (8999 in
    // bucket 999 before 5004 in bucket 1004); both share the model's
    // bucket 6, where the later insertion comes first.
    void saveOrder()
    {
        SupplyWorld w;
        TemplateItem *t = w.makeTemplate();
        // The bump makes 5004 the next number handed out, and the later one makes it 8999; the
        // serials are chosen for the buckets they fall into.
        w.manager.bumpUniqueID(5003);
        QCOMPARE(w.place(t, 10, 10)->serialNumber(), 5004ul);
        w.manager.bumpUniqueID(8998);
        QCOMPARE(w.place(t, 20, 20)->serialNumber(), 8999ul);
        VellMapModel model;
        QVERIFY(w.registry->saveSupplies(model));
        QList<quint32> order;
        for (const auto &e : model.interfaces.entries())
            order.append(quint32(e.first));
        // The model's buckets fit the serial modulo 17: 5004 = 294 * 17 + 6 and 8999 = 529 * 17 +
        // 6. 8999 goes in first and 5004 second, so 5004 is listed first.
        QCOMPARE(order, (QList<quint32>{5004, 8999}));
    }

    // A record whose serial number a supply of the network holds replaces
    // it, takes over its presence and does not raise the id counter.
    void loadReplacesPresentSupply()
    {
        SupplyWorld w;
        w.discover("127.0.0.2", 9000, 2);
        VellMapModel model;
        auto *r = new VellInterface;
        r->sn = r->uid = 9000;
        r->ip = QStringLiteral("127.0.0.2");
        model.interfaces.insert(9000, r);
        // Taken before loading and compared afterwards; equal values also show that reading the
        // next id does not use it up.
        const quint32 before = w.manager.nextUniqueID();
        QVERIFY(w.registry->loadSupplies(model));
        PowerSupply *s = w.registry->supply(9000);
        QCOMPARE(s->objectName(), QStringLiteral("loaded supply"));
        QVERIFY(s->inWorld());
        // The loaded supply inherits being in the world, but not the discovered state, from the
        // one it replaces.
        QVERIFY(!s->discovered());
        QCOMPARE(w.manager.nextUniqueID(), before);
        QCOMPARE(w.registry->count(), 1);
    }

    // Records of one file that share a serial number all load.
    void olderLayoutLoadsEveryController()
    {
        SupplyWorld w;
        VellMapModel model;
        // The data directory comes from the environment. If the variable is unset, the path points
        // to the root directory and the test stops here with the model's error.
        QVERIFY2(model.loadFromFile(qEnvironmentVariable("ZELM_TEST_DATA")
                                    + QStringLiteral("/three-controllers.map")),
                 qPrintable(model.getLastError()));
        QCOMPARE(model.interfaces.count(), 3);
        QVERIFY(w.registry->loadSupplies(model));
        QCOMPARE(w.registry->count(), 3);
        // The addresses tell the three records apart, which serial numbers shared between them
        // could not do.
        QStringList addresses;
        for (PowerSupply *s : w.registry->supplies())
            addresses.append(s->IP().toString());
        addresses.sort();
        QCOMPARE(addresses, (QStringList{"10.1.2.3", "10.1.2.4", "10.1.2.5"}));

        // The same serial twice in one model (a hand-edited file).
        VellMapModel twice;
        for (int i = 0; i < 2; ++i) {
            auto *r = new VellInterface;
            r->sn = r->uid = 0x500;
            r->ip = QStringLiteral("10.0.0.%1").arg(i + 1);
            twice.interfaces.insert(r->uid, r);
        }
        QVERIFY(w.registry->loadSupplies(twice));
        // Loading adds to what is listed: the 3 from the file stay and both records with serial
        // 0x500 join them, making 5.
        QCOMPARE(w.registry->count(), 5);
    }

    void programmingRequests()
    {
        SupplyWorld w;
        w.sent(0);
        // Forgets the traffic of the set-up, so the request found below is the one sent by
        // setIDString().
        w.fake.clear();
        // No supply is listed at this address; the request goes out all the same and the call
        // returns 1.
        QCOMPARE(w.registry->setIDString(QHostAddress(QStringLiteral("127.0.0.2")),
                                         QStringLiteral("Bühne")),
                 1);
        const auto id = w.sent(0x0006, 1);
        QCOMPARE(id.size(), 1);
        // After the first 16 bytes comes the name in Latin-1 with a closing zero: the umlaut is
        // the single byte FC, where UTF-8 would need two. The length 6 includes the zero.
        QCOMPARE(id.first().data.mid(16), QByteArray("B\xFChne\0", 6));
    }
};

// Supplies main() with the application object and the event loop that Qt Test needs. The class is
// declared in a source file, so the moc output has to be included after it.
QTEST_MAIN(TestSupplyRegistry)
#include "tst_supplyregistry.moc"
