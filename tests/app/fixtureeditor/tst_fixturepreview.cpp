// The fixture editor's live preview: a supply dropped on the canvas gets,
// at every selection change, the selected nodes on one of its ports and
// black on the others. The frames are caught byte for byte by the fake
// supply on the loopback network of the test's own namespace.

#include <QMimeData>
#include <memory>

#include "FixtureEditorRig.h"
#include "../support/ScriptedDialogSeam.h"
#include "../support/SupplyTestWorld.h"

namespace R = FakeSupplyReplies;

namespace {

constexpr quint16 PortOut = 0x0108;
constexpr quint16 DMXFrame = 0x0101;

QByteArray le16(quint16 v)
{
    return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8));
}

QByteArray portOut(quint8 port, quint16 word, const QByteArray &data)
{
    return R::header(PortOut, 0) + QByteArray(4, '\0') + QByteArray(1, char(port))
           + QByteArray(1, '\0') + le16(0) + le16(quint16(data.size())) + le16(word) + data;
}

QByteArray dmx(const QByteArray &data)
{
    return R::header(DMXFrame, 0) + QByteArray(2, '\0') + le16(0) + QByteArray(4, '\xFF')
           + QByteArray(1, '\0') + data;
}

// A 513-byte frame lit red at the given triplets.
QByteArray frame(const QList<int> &lit)
{
    QByteArray f(513, '\0');
    for (int t : lit)
        f[3 * t] = char(0xFF);
    return f;
}

QList<int> range(int from, int to)
{
    QList<int> r;
    for (int i = from; i < to; ++i)
        r.append(i);
    return r;
}

struct PortSetup
{
    int number;
    unsigned char type;
};

} // namespace

Q_DECLARE_METATYPE(QList<PortSetup>)

class TestFixturePreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void init()
    {
        m_world = std::make_unique<SupplyTestWorld>();
        QVERIFY(m_world->fakeStarted);
        m_world->fixtures->setSelectionColor(Qt::red);
        m_world->startRegistry(nullptr);
        m_world->learnClientPort();
        QVERIFY(m_world->clientPort != 0);
        m_seam = std::make_unique<ScriptedDialogSeam>();
    }
    void cleanup()
    {
        m_dialog.reset();
        m_seam.reset();
        m_world.reset();
    }

    void dropOfAKnownSupply_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QByteArray>("scan");
        QTest::newRow("protocol 2") << 2
            << QByteArray::fromHex("0401DC4A010007020200007F00000000");
        QTest::newRow("protocol 1") << 1
            << QByteArray::fromHex("0401DC4A010001020200007F00000000");
    }
    // The label names the supply and the preview controls come on; the
    // supply is asked to count its lights, and no frame goes out yet.
    void dropOfAKnownSupply()
    {
        QFETCH(int, protocol);
        QFETCH(QByteArray, scan);
        makeFixture(m_world->fixtures, QStringLiteral("Strip"), 3);
        PowerSupply *s = discover(0x00C0FFEE, quint16(protocol), "North wall");
        QVERIFY(s);
        EditorWidgets w(open());
        QVERIFY(!w.associated->isEnabled());

        QVERIFY(drop(QStringLiteral("c0ffee"), true));
        QCOMPARE(w.associated->text(), QStringLiteral("North wall"));
        QVERIFY(w.associated->isEnabled());
        QVERIFY(w.portSpin->isEnabled());
        QVERIFY(w.baseSpin->isEnabled());
        QCOMPARE(m_dialog->supplyAddress(), QHostAddress(QStringLiteral("127.0.0.2")));
        QCOMPARE(payloads(), QList<QByteArray>{scan});
        for (int n : s->ports())
            QCOMPARE(s->nodeCount(n), 0u);
    }

    void frames_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QList<PortSetup>>("ports");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("nodes");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("counted"); // nodes a scan counts on port 1, -1 none
        QTest::addColumn<QList<QByteArray>>("expected");

        const QList<PortSetup> p125{{1, 0}, {2, 0}, {5, 0}};
        const QByteArray black(513, '\0');
        QTest::newRow("port 3 of 1, 2, 5")
            << 2 << p125 << 3 << 1 << 3 << QList<int>{0, 2}
            << -1 << QList<QByteArray>{portOut(5, 0, frame({0, 2})), portOut(1, 0, black),
                                 portOut(2, 0, black)};
        QTest::newRow("zone port of type 3")
            << 2 << QList<PortSetup>{{1, 0}, {2, 0}, {5, 3}} << 3 << 1 << 3 << QList<int>{0, 2}
            << -1 << QList<QByteArray>{portOut(5, 0xFFF0, frame({0, 2})), portOut(1, 0, black),
                                 portOut(2, 0, black)};
        QTest::newRow("base 2")
            << 2 << p125 << 3 << 2 << 3 << QList<int>{0, 2}
            << -1 << QList<QByteArray>{portOut(5, 0, frame({1, 3})), portOut(1, 0, black),
                                 portOut(2, 0, black)};
        QTest::newRow("base 171")
            << 2 << p125 << 1 << 171 << 3 << QList<int>{0, 1}
            << -1 << QList<QByteArray>{portOut(1, 0, frame({170})), portOut(2, 0, black),
                                 portOut(5, 0, black)};
        QTest::newRow("base 171, node 0 not selected")
            << 2 << p125 << 1 << 171 << 3 << QList<int>{1, 2}
            << -1 << QList<QByteArray>{portOut(1, 0, black), portOut(2, 0, black),
                                 portOut(5, 0, black)};
        QTest::newRow("200 nodes, all selected")
            << 2 << QList<PortSetup>{{1, 0}} << 1 << 1 << 200 << range(0, 200)
            << -1 << QList<QByteArray>{portOut(1, 0, frame(range(0, 171)))};
        QTest::newRow("nothing selected")
            << 2 << p125 << 2 << 1 << 3 << QList<int>{}
            << -1 << QList<QByteArray>{portOut(2, 0, black), portOut(1, 0, black),
                                 portOut(5, 0, black)};
        QTest::newRow("port 4 of three") << 2 << p125 << 4 << 1 << 3 << QList<int>{0, 2}
                                         << -1 << QList<QByteArray>{};
        // Protocol 1: the port's buffer holds the frame; the one DMX frame
        // carries as many bytes as the scan counted nodes on the port.
        QTest::newRow("protocol 1, 3 nodes counted")
            << 1 << QList<PortSetup>{{1, 3}} << 1 << 1 << 3 << QList<int>{0, 2}
            << 3 << QList<QByteArray>{dmx(frame({0, 2}).left(9))};
        QTest::newRow("protocol 1, no nodes counted")
            << 1 << QList<PortSetup>{{1, 3}} << 1 << 1 << 3 << QList<int>{0, 2}
            << 0 << QList<QByteArray>{dmx(QByteArray())};
    }
    void frames()
    {
        QFETCH(int, protocol);
        QFETCH(QList<PortSetup>, ports);
        QFETCH(int, port);
        QFETCH(int, base);
        QFETCH(int, nodes);
        QFETCH(QList<int>, selected);
        QFETCH(int, counted);
        QFETCH(QList<QByteArray>, expected);

        FixtureItem *f = makeFixture(m_world->fixtures, QStringLiteral("Strip"), nodes);
        PowerSupply *s = discover(0x1234, quint16(protocol));
        QVERIFY(s);
        EditorWidgets w(open());
        QVERIFY(drop(QStringLiteral("1234")));
        for (const PortSetup &p : ports)
            s->setPortType(p.number, p.type);
        if (counted >= 0)
            s->setNodeCount(1, counted); // as a scan reply would count them
        w.portSpin->setValue(port);
        w.baseSpin->setValue(base);
        QVERIFY(payloads().isEmpty()); // the boxes alone send nothing

        selectNodes(*m_dialog, f, selected);
        QCOMPARE(payloads(), expected);
    }

    // The container's selection colour, byte for byte in red, green, blue
    // order, and the colour of the moment: a change reaches the next frame.
    void selectionColour()
    {
        FixtureItem *f = makeFixture(m_world->fixtures, QStringLiteral("Strip"), 3);
        PowerSupply *s = discover(0x1234, 2);
        s->setPortType(1, 0);
        open();
        QVERIFY(drop(QStringLiteral("1234")));
        m_world->fixtures->setSelectionColor(QColor(0x12, 0x34, 0x56));
        selectNodes(*m_dialog, f, {1});
        QByteArray lit(513, '\0');
        lit.replace(3, 3, QByteArray::fromHex("123456"));
        QCOMPARE(payloads(), QList<QByteArray>{portOut(1, 0, lit)});
    }

    // Every selection operation sends, also a clear of nothing and the
    // clear that comes with choosing another template.
    void everySelectionChangeSends()
    {
        makeFixture(m_world->fixtures, QStringLiteral("A"), 3);
        FixtureItem *b = makeFixture(m_world->fixtures, QStringLiteral("B"), 3);
        PowerSupply *s = discover(0x1234, 2);
        s->setPortType(1, 0);
        EditorWidgets w(open());
        QVERIFY(drop(QStringLiteral("1234")));
        const QByteArray black = portOut(1, 0, QByteArray(513, '\0'));

        m_dialog->view()->clearSelection();
        QCOMPARE(payloads(), QList<QByteArray>{black});
        m_dialog->view()->clearSelection();
        QCOMPARE(payloads(), QList<QByteArray>{black});
        w.list->setCurrentRow(1);
        QCOMPARE(payloads(), QList<QByteArray>{black});
        m_dialog->view()->selection()->addItem(square(b, 1));
        QCOMPARE(payloads(), QList<QByteArray>{portOut(1, 0, frame({1}))});
        m_dialog->view()->selectAllItems();
        QCOMPARE(payloads(), QList<QByteArray>{portOut(1, 0, frame({0, 1, 2}))});
    }

    void dropOfAnUnknownSerialStopsThePreview()
    {
        FixtureItem *f = makeFixture(m_world->fixtures, QStringLiteral("Strip"), 3);
        PowerSupply *s = discover(0x1234, 2, "South");
        s->setPortType(1, 0);
        EditorWidgets w(open());
        QVERIFY(drop(QStringLiteral("1234")));
        selectNodes(*m_dialog, f, {0});
        QCOMPARE(payloads().size(), 1);

        QVERIFY(drop(QStringLiteral("beef")));
        QCOMPARE(w.associated->text(), QStringLiteral("South")); // kept, greyed
        QVERIFY(!w.associated->isEnabled());
        QVERIFY(!w.portSpin->isEnabled());
        QVERIFY(!w.baseSpin->isEnabled());
        QVERIFY(m_dialog->supplyAddress().isNull());
        selectNodes(*m_dialog, f, {0, 1});
        m_dialog->view()->clearSelection();
        QVERIFY(payloads().isEmpty());

        // A text that is no serial number is no drop at all.
        QVERIFY(!drop(QStringLiteral("0x1234")));
        QVERIFY(!w.associated->isEnabled());
    }

    // A placeholder has no protocol: dropping it names it, but neither the
    // drop nor the selection sends anything.
    void placeholderSendsNothing()
    {
        FixtureItem *f = makeFixture(m_world->fixtures, QStringLiteral("Strip"), 3);
        PowerSupply *p = m_world->registry->createNewSupply();
        QVERIFY(p);
        p->setPortType(1, 0);
        EditorWidgets w(open());
        m_world->fake.clear();
        QVERIFY(drop(QString::number(p->serialNumber(), 16)));
        QCOMPARE(w.associated->text(), QStringLiteral("Fake supply"));
        QVERIFY(w.associated->isEnabled());
        selectNodes(*m_dialog, f, {0, 1});
        QVERIFY(payloads().isEmpty());
    }

    // The target is found again by address at every frame; once no supply
    // has it, nothing is sent.
    void vanishedSupplySendsNothing()
    {
        FixtureItem *f = makeFixture(m_world->fixtures, QStringLiteral("Strip"), 3);
        PowerSupply *s = discover(0x1234, 2);
        s->setPortType(1, 0);
        open();
        QVERIFY(drop(QStringLiteral("1234")));
        s->setIP(QHostAddress(QStringLiteral("127.0.0.3")));
        selectNodes(*m_dialog, f, {0});
        QVERIFY(payloads().isEmpty());
    }

private:
    FixtureDialog &open()
    {
        m_dialog = std::make_unique<FixtureDialog>(m_world->fixtures, nullptr,
                                                   QStringLiteral("fixture dialog"));
        m_dialog->resize(700, 600);
        m_dialog->show();
        return *m_dialog;
    }

    // A supply of the network at 127.0.0.2, as its discover reply makes it.
    PowerSupply *discover(quint32 serial, quint16 protocol, const QByteArray &id = "Fake")
    {
        m_world->deliver(R::discoverReply(R::ipv4("127.0.0.2"),
                                          QByteArray("\x02\x4F\x0A\x12\x34\xFF", 6), protocol,
                                          serial, 7, "FAKE-1.0", id));
        return m_world->registry->supply(serial);
    }

    // A drag of text onto the canvas, as the interface editor starts it;
    // true when the drop was taken. The light scan a drop asks for is
    // dropped unless kept.
    bool drop(const QString &text, bool keepScan = false)
    {
        payloads(); // what came before
        QMimeData data;
        data.setText(text);
        QWidget *vp = m_dialog->view()->viewport();
        const QPoint at(100, 100);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &dropped);
        if (!keepScan)
            payloads();
        return dropped.isAccepted();
    }

    // The datagrams sent to supplies since the last call, in order.
    QList<QByteArray> payloads()
    {
        FakeSupply &fake = m_world->fake;
        fake.nothingMoreWithin(50);
        QList<QByteArray> out;
        for (const FakeSupply::Datagram &d : fake.datagrams())
            out.append(d.data);
        fake.clear();
        return out;
    }

    std::unique_ptr<SupplyTestWorld> m_world;
    std::unique_ptr<ScriptedDialogSeam> m_seam;
    std::unique_ptr<FixtureDialog> m_dialog;
};

QTEST_MAIN(TestFixturePreview)
#include "tst_fixturepreview.moc"
