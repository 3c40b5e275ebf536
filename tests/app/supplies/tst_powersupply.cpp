// Ports, identity, live colour frames and placement of one supply.

#include "SupplyWorld.h"

#include "VellInterface.h"

#include <QLoggingCategory>

namespace {

// Drives one supply at a time and compares its state, and the datagrams captured from it, with
// values worked out by hand. Every test builds its own SupplyWorld, so no supply, region or
// captured traffic passes from one test or data row to the next. The helpers build the expected
// bytes independently of the supply's own code. Tests of traffic first discover a supply,
// configure its ports, empty the capture with sent(0) and clear(), and only then act, because
// setup traffic would otherwise be counted. Tests of placement attach a template, which creates
// the map item, before they touch location, rotation or colour.
QByteArray le16(quint16 v)
{
    // The low byte goes first whatever the host's byte order, so 0xFFF0 becomes F0 FF.
    QByteArray b(2, '\0');
    b[0] = char(v & 0xFF);
    b[1] = char(v >> 8);
    return b;
}

// The DMX frame request as the supply receives it.
QByteArray dmxFrame(const QByteArray &data)
{
    // Nine fixed bytes stand between the header and the colours. None of them holds the data
    // length, so a wrong number of lights shows only as a difference in total size.
    return R::header(Req::DMXFrame, 0) + QByteArray(2, '\0') + le16(0)
           + QByteArray(4, '\xFF') + QByteArray(1, '\0') + data;
}

// Unlike the DMX frame, this one names its port and carries the data length: 171 nodes are 513
// bytes, written as 01 02. The length field is 16 bits wide, so data must stay below 65536 bytes.
QByteArray portOutFrame(quint8 port, quint16 word, const QByteArray &data)
{
    return R::header(Req::PortOut, 0) + QByteArray(4, '\0') + QByteArray(1, char(port))
           + QByteArray(1, '\0') + le16(0) + le16(quint16(data.size())) + le16(word) + data;
}

// Three bytes per node in the order red, green, blue, so 170 nodes give 510 bytes. A count of zero
// gives an empty array.
QByteArray nodes(const QColor &c, int count)
{
    QByteArray b;
    for (int i = 0; i < count; ++i) {
        b.append(char(c.red()));
        b.append(char(c.green()));
        b.append(char(c.blue()));
    }
    return b;
}

// One port of a frames() row. The rows fill it by position, so the order of the fields must stay
// number, type, nodes.
struct PortSetup
{
    int number;
    unsigned char type;
    int nodes;
};

// Leaves out the addresses so that one QCOMPARE checks the number, order and bytes of the
// datagrams together. The destination is compared separately.
QList<QByteArray> payloads(const QList<FakeSupply::Datagram> &list)
{
    QList<QByteArray> out;
    for (const auto &d : list)
        out.append(d.data);
    return out;
}

// Shared by versionString(), which expects it to switch padding on, and by the frames() row that
// expects the padding bytes, so both test the same text.
const QByteArray PaddedVersion = "  build 12 #xQRX-517304-00 R:00\n";

} // namespace

// Lets the list travel through QVariant, which addColumn() and QFETCH rely on. The macro
// specializes a Qt template and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<PortSetup>)

class TestPowerSupply : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Several tests announce a debug message with ignoreMessage(), and such a test fails if
        // the message never comes. Debug output switched off by a local logging configuration
        // would break them.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    }

    void versionString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("padded");
        // The shown text starts two characters after the start of the marker, past '#' and 'x',
        // and the trailing newline is gone.
        QTest::newRow("padded firmware") << QString::fromLatin1(PaddedVersion)
                                         << "QRX-517304-00 R:00" << true;
        QTest::newRow("no hash") << "FAKE-1.0" << "unknown" << false;
        // The '#' and the character after it are dropped, and a newline inside the remaining text
        // becomes a space.
        QTest::newRow("newlines") << "v#a1\n2" << "1 2" << false;
        // With nothing after the '#' there is nothing to cut, and the text stays as it is.
        QTest::newRow("hash last") << "#" << "#" << false;
        // Differs from the padded version in the last digit before " R:" and in the text around
        // it, and must not switch padding on.
        QTest::newRow("other firmware") << "b #xQRX-517304-01 R:00" << "QRX-517304-01 R:00" << false;
    }
    void versionString()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(bool, padded);
        SupplyWorld w;
        PowerSupply *s = w.registry->createNewSupply();
        s->setVersionString(text);
        QCOMPARE(s->versionString(), shown);
        QCOMPARE(s->paddedFrames(), padded);
        // The raw text survives unchanged, spaces and newline included, although the shown text is
        // cut.
        QCOMPARE(s->rawVersionString(), text);
    }

    void identityDefaults()
    {
        SupplyWorld w;
        // Declared after the world, so it is destroyed first, while the registry it was given
        // still exists.
        PowerSupply s(w.registry, QStringLiteral("created supply"));
        QCOMPARE(s.IP().toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(QByteArray(s.addressText()), QByteArray("127.0.0.1"));
        QCOMPARE(s.MAC(), QStringLiteral("00:00:00:00:00:00"));
        QCOMPARE(s.IDString(), QStringLiteral("Fake supply"));
        QCOMPARE(s.rawVersionString(), QStringLiteral("Fake supply version string"));
        double x = 0, y = 0;
        // -1, -1 is what a supply reports until it is given a location.
        s.location(x, y);
        QCOMPARE(x, -1.0);
        QCOMPARE(y, -1.0);
        QSignalSpy updated(&s, &PowerSupply::updated);
        // Both values equal the current ones, so neither call may emit updated(). Listeners hear
        // of real changes only.
        s.setIDString(QStringLiteral("Fake supply"));
        s.setIP(QHostAddress(QStringLiteral("127.0.0.1")));
        QCOMPARE(updated.count(), 0);
        s.setIP(QHostAddress(QStringLiteral("10.0.0.7")));
        QCOMPARE(QByteArray(s.addressText()), QByteArray("10.0.0.7"));
        QCOMPARE(updated.count(), 1);
        // Discovery locks the supply but emits no updated(): the count stays at the one from the
        // address change.
        s.setDiscovered(true);
        QVERIFY(s.locked());
        QCOMPARE(updated.count(), 1);
    }

    // The address text the library is given reads as QHostAddress writes
    // it, for octets of one, two and three digits.
    void addressTextIsDottedDecimal_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("zeros") << QStringLiteral("0.0.0.0");
        QTest::newRow("widest") << QStringLiteral("255.255.255.255");
        QTest::newRow("mixed") << QStringLiteral("10.100.9.199");
        QTest::newRow("tens") << QStringLiteral("99.10.101.0");
        QTest::newRow("loopback") << QStringLiteral("127.0.0.2");
    }
    void addressTextIsDottedDecimal()
    {
        QFETCH(QString, address);
        SupplyWorld w;
        PowerSupply s(w.registry, QStringLiteral("created supply"));
        // A different address goes in first, so the row's address has to overwrite text already
        // stored. Leftover digits from the earlier address would show in the comparison.
        s.setIP(QHostAddress(QStringLiteral("1.2.3.4")));
        s.setIP(QHostAddress(address));
        QCOMPARE(QString::fromLatin1(s.addressText()), QHostAddress(address).toString());
        // The literal is compared as well, which also proves that QHostAddress did not rewrite the
        // row's address.
        QCOMPARE(QString::fromLatin1(s.addressText()), address);
    }

    void discoverPorts_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QList<int>>("ports");
        // Right after the call a protocol 1 supply has port 1 ready for use, while a protocol 2
        // supply has no port yet.
        QTest::newRow("protocol 1") << 1 << QList<int>{1};
        QTest::newRow("protocol 2") << 2 << QList<int>{};
    }
    void discoverPorts()
    {
        QFETCH(int, protocol);
        QFETCH(QList<int>, ports);
        SupplyWorld w;
        PowerSupply *s = w.discover("127.0.0.2", 0x1234, quint16(protocol));
        QVERIFY(s);
        // Port 4 is in neither expected list, so it proves that discoverPorts() drops the ports
        // known before.
        s->setPortType(4, 1);
        s->discoverLights();
        QVERIFY(s->discoveredLights());
        s->discoverPorts();
        // Lights found earlier belonged to the old ports, so the flag has to fall together with
        // them.
        QVERIFY(!s->discoveredLights());
        QCOMPARE(s->ports(), ports);
        if (protocol == 1) {
            QCOMPARE(int(s->portType(1)), 3);
            QCOMPARE(s->nodeCount(1), 170u);
        }
        const auto requests = w.sent(Req::DiscoverPorts, 1);
        QVERIFY(!requests.isEmpty());
        QCOMPARE(R::deviceAddress(requests.last().data), ip4("127.0.0.2"));
    }

    void portsAndCounts()
    {
        SupplyWorld w;
        PowerSupply *s = w.registry->createNewSupply();
        // Asking about a port that was never set up gives zeros instead of failing.
        QCOMPARE(s->nodeCount(3), 0u);
        QCOMPARE(int(s->portType(3)), 0);
        // The ports are added in the order 17, 3, 1, and ports() must return them in ascending
        // order.
        s->setPortType(17, 1);
        s->setPortType(3, 3);
        // Setting a count is enough to create port 1, but its type stays 0. It therefore appears
        // in ports() and not in blinkScanablePorts().
        s->setNodeCount(1, 5);
        QCOMPARE(s->ports(), (QList<int>{1, 3, 17}));
        QCOMPARE(s->blinkScanablePorts(), (QList<int>{3, 17}));
        // Port 17 was given only a type, so it has the default count of 170.
        QCOMPARE(s->nodeCount(17), 170u);
        // Clearing the list takes the count from the default 170 to zero, and the two inserts then
        // bring it to 2.
        s->clearTeshFixtureList(17);
        s->insertTeshFixture(17, 99);
        s->insertTeshFixture(17, 98);
        QCOMPARE(s->nodeCount(17), 2u);
        // A count that cannot grow any further stays where it is.
        s->setNodeCount(17, INT_MAX);
        s->insertTeshFixture(17, 97);
        QCOMPARE(s->nodeCount(17), unsigned(INT_MAX));
        // Port 3 was given type 3 above, yet the returned port has type 0: createPort() hands out
        // a port with default values. Its 170 nodes need 510 bytes and fit the 512-byte buffer.
        Port *p = s->createPort(3);
        QCOMPARE(p->nodeCount(), 170u);
        QCOMPARE(int(p->portType()), 0);
        QCOMPARE(p->objectName(), QStringLiteral("port"));
        QCOMPARE(p->bufferSize(), 512);
    }

    // The frames a supply receives when it is selected (selection colour)
    // or deselected again (black).
    void frames_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QList<PortSetup>>("ports");
        QTest::addColumn<bool>("select");
        QTest::addColumn<QList<QByteArray>>("expected");

        const QColor red(Qt::red), black(Qt::black);
        const QList<PortSetup> single{{1, 3, 170}};
        QTest::newRow("v1 port 1 selected") << 1 << QByteArray("FAKE") << single << true
                                            << QList<QByteArray>{dmxFrame(nodes(red, 170))};
        QTest::newRow("v1 port 1 deselected") << 1 << QByteArray("FAKE") << single << false
                                              << QList<QByteArray>{dmxFrame(nodes(black, 170))};

        // Three ports: every frame carries the ports with lights, 40 nodes
        // of port 1 then 10 of port 2, each from its own buffer as it was
        // last sent; port 3 (type 0) stores but is not sent.
        const QList<PortSetup> mixed{{1, 1, 40}, {2, 3, 10}, {3, 0, 170}};
        const QByteArray allRed = dmxFrame(nodes(red, 50));
        // Each of the three ports triggers one frame. When port 1 is sent, port 2 has not been
        // coloured yet, so its 10 nodes are still 30 zero bytes. The sends for ports 2 and 3 both
        // find the two buffers red.
        QTest::newRow("v1 mixed ports selected")
            << 1 << QByteArray("FAKE") << mixed << true
            << QList<QByteArray>{dmxFrame(nodes(red, 40) + QByteArray(30, '\0')), allRed, allRed};
        const QByteArray allBlack = dmxFrame(nodes(black, 50));
        // frames() selects the supply before it deselects it, so port 2 still holds red while port
        // 1 has already turned black. From the second frame on, everything is black.
        QTest::newRow("v1 mixed ports deselected")
            << 1 << QByteArray("FAKE") << mixed << false
            << QList<QByteArray>{dmxFrame(nodes(black, 40) + nodes(red, 10)), allBlack, allBlack};

        QTest::newRow("v1 200 fixtures give 170 nodes")
            << 1 << QByteArray("FAKE") << QList<PortSetup>{{1, 1, 200}} << true
            << QList<QByteArray>{dmxFrame(nodes(red, 170))};

        // The 20 nodes take 60 bytes and the padding adds 512 zeros after them, so the colours
        // keep their place at the front.
        QTest::newRow("v1 padded firmware")
            << 1 << PaddedVersion << QList<PortSetup>{{1, 3, 20}} << true
            << QList<QByteArray>{dmxFrame(nodes(red, 20) + QByteArray(512, '\0'))};

        const QList<PortSetup> two{{1, 1, 30}, {2, 3, 30}};
        // Protocol 2 sends one datagram per port and fills 171 nodes, although each port was set
        // to 30. Across these rows the word is 0xFFF0 for the port of type 3 and 0 for ports of
        // type 0 or 1.
        QTest::newRow("v2 selected")
            << 2 << QByteArray("FAKE") << two << true
            << QList<QByteArray>{portOutFrame(1, 0, nodes(red, 171)),
                                 portOutFrame(2, 0xFFF0, nodes(red, 171))};
        QTest::newRow("v2 deselected")
            << 2 << QByteArray("FAKE") << two << false
            << QList<QByteArray>{portOutFrame(1, 0, nodes(black, 171)),
                                 portOutFrame(2, 0xFFF0, nodes(black, 171))};
        // Port 17 is sent first although it is the higher number and is listed second. Port 1,
        // with type 0 and no nodes, still gets a full frame, unlike port 3 in the mixed protocol 1
        // rows.
        QTest::newRow("v2 port 17 before port 1")
            << 2 << QByteArray("FAKE") << QList<PortSetup>{{1, 0, 0}, {17, 1, 0}} << true
            << QList<QByteArray>{portOutFrame(17, 0, nodes(red, 171)),
                                 portOutFrame(1, 0, nodes(red, 171))};
        QTest::newRow("other protocol sends nothing")
            << 3 << QByteArray("FAKE") << two << true << QList<QByteArray>{};
    }
    void frames()
    {
        QFETCH(int, protocol);
        QFETCH(QByteArray, version);
        QFETCH(QList<PortSetup>, ports);
        QFETCH(bool, select);
        QFETCH(QList<QByteArray>, expected);

        SupplyWorld w;
        PowerSupply *s = w.discover("127.0.0.2", 0x2000, quint16(protocol), version);
        QVERIFY(s);
        for (const PortSetup &p : ports) {
            s->setPortType(p.number, p.type);
            s->setNodeCount(p.number, p.nodes);
        }
        // The spy exists before the extra selection of the deselect rows. Those rows make two
        // calls and still expect one signal: selecting emits it, deselecting does not.
        QSignalSpy selectedSpy(s, &PowerSupply::supplySelected);
        if (!select)
            s->setSelected(true);
        // This empties the capture only. The port buffers keep the colour last sent, which the
        // mixed deselect row depends on.
        w.sent(0);
        w.fake.clear();
        // The expectation has to be registered before the call that logs the message. It proves
        // that the unsupported protocol was reported and not silently skipped.
        if (protocol != 1 && protocol != 2)
            QTest::ignoreMessage(QtDebugMsg, "Failed to send port number 1");
        s->setSelected(select);
        QCOMPARE(s->selected(), select);
        QCOMPARE(selectedSpy.count(), 1);
        const auto got = w.sent(protocol == 2 ? Req::PortOut : Req::DMXFrame,
                                int(expected.size()));
        QCOMPARE(payloads(got), expected);
        for (const auto &d : got)
            QCOMPARE(d.destination, QHostAddress(QStringLiteral("127.0.0.2")));
        // The filter above sees one kind of request. The total shows that nothing of another kind
        // went out, which matters most for the row that expects no frames.
        QVERIFY(w.fake.datagrams().size() == got.size());
    }

    void forcedSelectionSendsTwice()
    {
        SupplyWorld w;
        PowerSupply *s = w.discover("127.0.0.2", 0x2001, 2);
        s->setPortType(1, 1);
        w.sent(0);
        w.fake.clear();
        QSignalSpy selectedSpy(s, &PowerSupply::supplySelected);
        // The change of state sends one frame and the force sends another, so one port receives
        // two, but the selection is signalled once.
        s->setSelected(true, true);
        QCOMPARE(w.sent(Req::PortOut, 2).size(), 2);
        QCOMPARE(selectedSpy.count(), 1);
        w.fake.clear();
        // The supply is already selected, so without force nothing is sent. With force, below,
        // only the forced frame goes out.
        s->setSelected(true, false);
        QVERIFY(w.sent(Req::PortOut).isEmpty());
        s->setSelected(true, true);
        QCOMPARE(w.sent(Req::PortOut, 1).size(), 1);
    }

    void frameFailures()
    {
        SupplyWorld w;
        PowerSupply *s = w.discover("127.0.0.2", 0x2002, 1);
        const unsigned char data[3] = {1, 2, 3};
        // Port 5 was never added to this protocol 1 supply. The failure shows as a return value of
        // 0 and a debug message, and the test needs both.
        QTest::ignoreMessage(QtDebugMsg, "sendFrame: unknown v1 port: 5");
        QCOMPARE(s->sendFrame(5, data, 3), 0);

        // Four ports of 170 lights make a frame of 2040 bytes, more than
        // one request carries: refused, reported with the first port.
        for (int n = 1; n <= 4; ++n) {
            s->setPortType(n, 1);
            s->setNodeCount(n, 170);
        }
        w.sent(0);
        w.fake.clear();
        QTest::ignoreMessage(QtDebugMsg, "Failed to send port number 1");
        QCOMPARE(s->turnOn(Qt::red), 0);
        QVERIFY(w.sent(Req::DMXFrame).isEmpty());

        // A placeholder (protocol 0) sends nothing; no ports, nothing to send.
        PowerSupply *p = w.registry->createNewSupply();
        QCOMPARE(p->sendFrame(1, data, 3), 0);
        QCOMPARE(p->turnOn(Qt::red), 0);
    }

    // A frame shorter than the buffer keeps the rest of the port's buffer.
    void shortFrameKeepsBuffer()
    {
        SupplyWorld w;
        PowerSupply *s = w.discover("127.0.0.2", 0x2003, 1);
        // Two nodes make the port's share of each frame exactly six bytes, the same as the data
        // sent first.
        s->setNodeCount(1, 2);
        const unsigned char six[6] = {1, 2, 3, 4, 5, 6};
        QCOMPARE(s->sendFrame(1, six, 6), 1);
        const unsigned char three[3] = {9, 9, 9};
        w.sent(0);
        w.fake.clear();
        // The three nines replace bytes 0 to 2 of the buffer, and 4, 5, 6 remain from the first
        // call.
        QCOMPARE(s->sendFrame(1, three, 3), 1);
        const auto got = w.sent(Req::DMXFrame, 1);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().data, dmxFrame(QByteArray("\x09\x09\x09\x04\x05\x06", 6)));

        // An empty frame without data changes nothing and resends the buffer.
        w.fake.clear();
        // A null pointer is accepted together with length 0, and the result still counts as
        // success.
        QCOMPARE(s->sendFrame(1, nullptr, 0), 1);
        const auto empty = w.sent(Req::DMXFrame, 1);
        QCOMPARE(empty.size(), 1);
        QCOMPARE(empty.first().data, dmxFrame(QByteArray("\x09\x09\x09\x04\x05\x06", 6)));
    }

    void programming()
    {
        SupplyWorld w;
        PowerSupply *p = w.registry->createNewSupply();
        // A supply made by createNewSupply() has not been discovered, so both programming calls
        // must report failure.
        QVERIFY(!p->programIP(QHostAddress(QStringLiteral("127.0.0.9"))));
        QVERIFY(!p->programIDString(QStringLiteral("Lobby")));
        PowerSupply *s = w.discover("127.0.0.2", 0x2004, 2);
        w.sent(0);
        w.fake.clear();
        QVERIFY(s->programIDString(QStringLiteral("Lobby")));
        QVERIFY(s->programIP(QHostAddress(QStringLiteral("127.0.0.9"))));
        const auto id = w.sent(0x0006, 1);
        QCOMPARE(id.size(), 1);
        // The name is sent with its terminating zero and nothing after it. The explicit length 6
        // is needed because a plain literal would end at that zero.
        QCOMPARE(id.first().data.mid(16), QByteArray("Lobby\0", 6));
        const auto setIp = w.sent(0x0003, 1);
        QCOMPARE(setIp.size(), 1);
        QCOMPARE(setIp.first().data.mid(16, 6), QByteArray("\x02\x4F\x0A\x12\x34\xFF", 6));
        QCOMPARE(setIp.first().data.mid(24, 4), QByteArray("\x7F\x00\x00\x09", 4));
        // The supply's own fields change only when it answers again.
        QCOMPARE(s->IDString(), QStringLiteral("Fake"));
        QCOMPARE(s->IP().toString(), QStringLiteral("127.0.0.2"));
    }

    void rotation_data()
    {
        QTest::addColumn<double>("turn");
        QTest::addColumn<double>("result");
        // The angle is brought into the range from 0 up to but not including 360: -90 becomes 270,
        // and a full turn becomes 0.
        QTest::newRow("-90") << -90.0 << 270.0;
        QTest::newRow("450") << 450.0 << 90.0;
        QTest::newRow("360") << 360.0 << 0.0;
    }
    void rotation()
    {
        QFETCH(double, turn);
        QFETCH(double, result);
        SupplyWorld w;
        PowerSupply *s = w.registry->createNewSupply();
        s->rotate(turn);
        QCOMPARE(s->rotation(), 0.0); // nothing without a map item
        // The template brings the map item into being. The earlier turn is not remembered, so the
        // result comes from the second turn alone.
        s->setTemplate(w.makeTemplate());
        s->rotate(turn);
        QCOMPARE(s->rotation(), result);
    }

    void placement()
    {
        SupplyWorld w;
        TemplateItem *t = w.makeSizedTemplate(100, 50);
        PowerSupply *s = w.registry->createNewSupply();
        QVERIFY(s->setTemplate(t));
        QVERIFY(s->inMap());
        QVERIFY(s->mapItem());
        QCOMPARE(s->mapItem()->rtti(), 6601);
        QCOMPARE(s->mapItem()->supply(), s);
        QVERIFY(s->mapItem()->isVisible());
        double x, y;
        // Attaching a template shows the item but does not place it, and the location stays at -1,
        // -1 until setLocation().
        s->location(x, y);
        QCOMPARE(x, -1.0);
        QCOMPARE(y, -1.0);
        s->setLocation(130, 80);
        s->location(x, y);
        QCOMPARE(x, 130.0);
        QCOMPARE(y, 80.0);

        // The transforms follow the item: location, then the rotation; the
        // image one in video-frame units.
        s->setRotation(90);
        QTransform st, it;
        s->supplyXForm(st);
        // With y pointing down, a turn by 90 takes (10, 0) to (0, 10), and adding the location
        // 130, 80 gives (130, 90).
        QCOMPARE(st.map(QPointF(10, 0)), QPointF(130, 90));
        // Moves the item behind the supply's back. The transforms must be read from the item, not
        // from a location stored earlier.
        s->mapItem()->moveBy(0.5, 0);
        s->supplyXForm(st);
        s->imageXForm(it);
        QCOMPARE(st.map(QPointF(10, 0)), QPointF(130.5, 90));
        // Video-frame units lie 30 below map units, and fractions are cut off: 130.5 - 30 gives
        // 100, and 80 - 30 + 10 gives 60.
        QCOMPARE(it.map(QPointF(10, 0)), QPointF(100, 60));

        // A new template replaces the item and keeps the location.
        MapItem *old = s->mapItem();
        Q_UNUSED(old);
        s->setTemplate(w.makeTemplate());
        s->location(x, y);
        QCOMPARE(x, 130.5);
        // A null template is a valid call: it takes the supply off the map and still returns true.
        QVERIFY(s->setTemplate(nullptr));
        QVERIFY(!s->inMap());
        QVERIFY(!s->mapItem());
    }

    // The item's signed size follows the turned template.
    void mapItemSize_data()
    {
        QTest::addColumn<double>("rotation");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("wider"); // after the template grew to 200 by 50
        // Unturned, each side is the template's extent plus 2, so 100 by 50 becomes 102 by 52.
        QTest::newRow("0") << 0.0 << QSize(102, 52) << QSize(202, 52);
        // The sides swap, and the width is negative because the item now reaches to the left of
        // its position. At 270 degrees the height is negative instead.
        QTest::newRow("90") << 90.0 << QSize(-52, 102) << QSize(-52, 202);
        QTest::newRow("180") << 180.0 << QSize(-102, -52) << QSize(-202, -52);
        QTest::newRow("270") << 270.0 << QSize(52, -102) << QSize(52, -202);
    }
    void mapItemSize()
    {
        QFETCH(double, rotation);
        QFETCH(QSize, size);
        QFETCH(QSize, wider);
        SupplyWorld w;
        TemplateItem *t = w.makeSizedTemplate(100, 50);
        QRect r;
        QVERIFY(t->getBoundingRect(r, 10.0));
        // The edges are subtracted because QRect::width() counts the last pixel and would give
        // 101.
        QCOMPARE(r.right() - r.left(), 100);
        QCOMPARE(r.bottom() - r.top(), 50);
        PowerSupply *s = w.place(t, 200, 100);
        s->setRotation(rotation);
        QCOMPARE(s->mapItem()->size(), size);
        QCOMPARE(s->mapItem()->toolTip(), t->name());
        s->setIDString(QStringLiteral("North wall"));
        s->setIP(QHostAddress(QStringLiteral("10.1.2.3")));
        QCOMPARE(s->mapItem()->statusTip(), QStringLiteral("North wall (10.1.2.3)"));
        // The map's bounding rectangle has its far edges at position plus size.
        const QRect m = w.registry->getMapBoundingRect();
        QCOMPARE(m.right() - m.left(), qAbs(size.width()));
        QCOMPARE(m.bottom() - m.top(), qAbs(size.height()));
        // A negative width puts the left edge before the position: at 90 degrees it is 200 - 52 =
        // 148.
        QCOMPARE(m.left(), size.width() < 0 ? 200 + size.width() : 200);

        // A change of the template resizes the item.
        t->fixture(1, 0)->setNodeLocation(1, 190, 40);
        QCOMPARE(s->mapItem()->size(), wider);
    }

    void selectionLightsItem()
    {
        SupplyWorld w;
        PowerSupply *s = w.discover("127.0.0.2", 0x2005, 2);
        s->setPortType(1, 1);
        s->setTemplate(w.makeTemplate());
        // The region decides how high the item lies once it is deselected: 4 in the current region
        // and 3 without one, against 5 while selected.
        s->setRegion(w.regions->currentRegion());
        w.sent(0);
        w.fake.clear();
        // Selecting the map item selects the supply, which lights its ports.
        s->mapItem()->setSelected(true);
        QVERIFY(s->selected());
        QCOMPARE(s->mapItem()->zValue(), 5.0);
        QCOMPARE(w.sent(Req::PortOut, 1).size(), 1);
        // Selection also works in the other direction: deselecting the supply deselects its map
        // item.
        s->setSelected(false);
        QVERIFY(!s->mapItem()->selected());
        QCOMPARE(s->mapItem()->zValue(), 4.0); // in the current region
        s->setRegion(nullptr);
        // One more round of selecting and deselecting makes the item take its resting height
        // again, now without a region.
        s->setSelected(true);
        s->setSelected(false);
        QCOMPARE(s->mapItem()->zValue(), 3.0);
    }

    void regionColour()
    {
        SupplyWorld w;
        PowerSupply *s = w.registry->createNewSupply();
        RegionItem *region = w.regions->currentRegion();
        s->setTemplate(w.makeTemplate());
        // Attaching the template was enough to put the supply into the current region, and the
        // item takes over that region's colour.
        QCOMPARE(s->region(), region);
        QCOMPARE(s->mapItem()->color(), region->color());
        QSignalSpy updated(s, &PowerSupply::updated);
        QColor c(Qt::cyan);
        region->setColor(c);
        QCOMPARE(s->mapItem()->color(), c);
        QCOMPARE(s->mapItem()->structureColor(), c.darker(200));
        QCOMPARE(updated.count(), 1);
        // Once detached, the supply no longer follows the region: the item keeps cyan while the
        // region turns yellow.
        s->setRegion(nullptr);
        region->setColor(QColor(Qt::yellow));
        QCOMPARE(s->mapItem()->color(), c);
        // An invalid colour is ignored and does not reset the item.
        s->mapItem()->setColor(QColor());
        QCOMPARE(s->mapItem()->color(), c);
    }

    void saveAndLoadRecord()
    {
        SupplyWorld w;
        TemplateItem *t = w.makeTemplate();
        PowerSupply *s = w.discover("127.0.0.2", 0x2006, 2, "b #xQRX", "North wall");
        VellInterface record;
        // A supply without a map item refuses to be saved and reports it by returning false.
        QVERIFY(!s->saveSupply(record)); // not on the map
        s->setTemplate(t);
        s->setLocation(130, 80);
        s->setRotation(90);
        QVERIFY(s->saveSupply(record));
        // The record holds video-frame units, 30 less than the map location: 130, 80 is saved as
        // 100, 50. Loading adds the 30 again.
        QCOMPARE(record.x, 100.0);
        QCOMPARE(record.y, 50.0);
        QCOMPARE(record.theta, 90.0);
        QCOMPARE(record.uid, 0x2006u);
        QCOMPARE(record.sn, 0x2006u);
        QCOMPARE(record.templateid, quint32(t->id()));
        QCOMPARE(record.ip, QStringLiteral("127.0.0.2"));
        QCOMPARE(record.mac, QStringLiteral("02:4F:0A:12:34:FF"));
        QCOMPARE(record.ver, quint16(2));
        QCOMPARE(record.uni, 7u);
        QCOMPARE(record.vers, QStringLiteral("b #xQRX"));
        QCOMPARE(record.id, QStringLiteral("North wall"));
        QCOMPARE(record.name, QStringLiteral("North wall"));
        QCOMPARE(record.region, VellInterface::NoRegion); // a discovered supply has none
        QCOMPARE(record.flags, quint8(0));

        PowerSupply loaded(w.registry, QStringLiteral("loaded supply"));
        QVERIFY(loaded.loadSupply(record));
        double x, y;
        loaded.location(x, y);
        QCOMPARE(x, 130.0);
        QCOMPARE(y, 80.0);
        QCOMPARE(loaded.rotation(), 90.0);
        // The record holds only the template's id, so loading finds the same object because it
        // still exists in this world.
        QCOMPARE(loaded.templateItem(), t);
        QCOMPARE(loaded.IP(), s->IP());
        // Loading restores the address and the place, but the supply counts as discovered only
        // after it has answered.
        QVERIFY(!loaded.discovered());

        // Without a region of that id, the current region; a bad address
        // becomes 0.0.0.0, shown and saved as such.
        record.region = VellInterface::NoRegion;
        record.ip = QStringLiteral("010.1.1.1x");
        PowerSupply other(w.registry, QStringLiteral("loaded supply"));
        QVERIFY(other.loadSupply(record));
        QCOMPARE(other.region(), w.regions->currentRegion());
        QCOMPARE(other.IP().toString(), QStringLiteral("0.0.0.0"));
        QCOMPARE(QByteArray(other.addressText()), QByteArray("0.0.0.0"));
        // A fresh record, so the address read back can only come from this save.
        VellInterface again;
        QVERIFY(other.saveSupply(again));
        QCOMPARE(again.ip, QStringLiteral("0.0.0.0"));
    }

    // A record's place as a file may hold it: loaded as a usable place.
    void loadUnusablePlace_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("theta");
        QTest::addColumn<double>("placedX");
        QTest::addColumn<double>("placedY");
        QTest::addColumn<double>("rotation");
        const double inf = std::numeric_limits<double>::infinity();
        // Loading keeps an angle of 450 as it is, whereas rotate() would turn it into 90.
        QTest::newRow("ordinary") << 100.0 << 50.0 << 450.0 << 130.0 << 80.0 << 450.0;
        // A coordinate that is not a number becomes map position 0, without the usual offset of
        // 30.
        QTest::newRow("nan") << qQNaN() << qQNaN() << qQNaN() << 0.0 << 0.0 << 0.0;
        // Infinite coordinates are cut to the bounds of 1e7 either way. An infinite angle has no
        // nearest usable value and becomes 0.
        QTest::newRow("infinite") << inf << -inf << -inf << 1e7 << -1e7 << 0.0;
        QTest::newRow("huge") << 1e300 << -1e300 << 90.0 << 1e7 << -1e7 << 90.0;
    }
    void loadUnusablePlace()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, theta);
        QFETCH(double, placedX);
        QFETCH(double, placedY);
        QFETCH(double, rotation);
        SupplyWorld w;
        VellInterface record;
        // The template has to exist before loading, since the record refers to it by id.
        record.templateid = quint32(w.makeTemplate()->id());
        record.x = x;
        record.y = y;
        record.theta = theta;
        PowerSupply s(w.registry, QStringLiteral("loaded supply"));
        QVERIFY(s.loadSupply(record));
        double lx, ly;
        s.location(lx, ly);
        QCOMPARE(lx, placedX);
        QCOMPARE(ly, placedY);
        QCOMPARE(s.rotation(), rotation);
        QTransform image;
        s.imageXForm(image);
        // In video-frame units, within the same bounds.
        QCOMPARE(image.dx(), qBound(-1e7, double(int(placedX - 30)), 1e7));
        QCOMPARE(image.dy(), qBound(-1e7, double(int(placedY - 30)), 1e7));
    }
};

// The test class is declared in a .cpp file, so its generated .moc has to be included after the
// class, or the program does not link.
QTEST_MAIN(TestPowerSupply)
#include "tst_powersupply.moc"
