// The supply template editor's live preview: a supply dropped on the
// canvas becomes the target, and every selection operation sends output n
// of the current template to the supply's port n. The frames are read
// byte for byte at the fake supply, inside the test's own network
// namespace.

#include <QMimeData>
#include <QtTest>

#include <memory>

#include "EditorHelpers.h"
#include "TemplateCanvasView.h"
#include "../support/SupplyTestWorld.h"

namespace R = FakeSupplyReplies;

namespace {

constexpr quint16 DMXFrame = 0x0101;

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A port-out message of Parlux: header, word32 0, port, first 0, n and
// the port type's word, then the n data bytes.
QByteArray portOut(quint8 port, const QByteArray &data, quint16 second = 0)
{
    QByteArray d = hex("04 01 DC 4A 01 00 08 01 00 00 00 00  00 00 00 00");
    d.append(char(port)).append('\0').append(2, '\0');
    d.append(char(data.size() & 0xFF)).append(char(data.size() >> 8));
    d.append(char(second & 0xFF)).append(char(second >> 8));
    return d + data;
}

QByteArray triplets(int n, char r, char g, char b)
{
    QByteArray d;
    for (int i = 0; i < n; ++i)
        d.append(r).append(g).append(b);
    return d;
}

struct PreviewWorld : SupplyTestWorld
{
    std::unique_ptr<TemplateDialog> dialog;

    PreviewWorld()
    {
        templates->setSelectionColor(Qt::red);
        startRegistry(nullptr);
        learnClientPort();
    }
    ~PreviewWorld() { dialog.reset(); }

    PowerSupply *discover(const char *address, quint32 serial, quint16 protocol)
    {
        deliver(R::discoverReply(R::ipv4(address), QByteArray("\x02\x4F\x0A\x12\x34\xFF", 6),
                                 protocol, serial, 7, "FAKE-1.0", "North wall"),
                address);
        return registry->supply(serial);
    }

    TemplateDialog *open()
    {
        dialog = std::make_unique<TemplateDialog>(templates, fixtures);
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog.get()))
            qWarning("the editor was not exposed");
        return dialog.get();
    }

    void drop(const QString &text)
    {
        QMimeData data;
        data.setText(text);
        // As a drag arrives: enter, move, drop.
        QWidget *viewport = dialog->view()->viewport();
        const QPoint at(100, 100);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
    }

    // Everything the code under test sent since the last call.
    QList<FakeSupply::Datagram> sent()
    {
        fake.nothingMoreWithin(50);
        const QList<FakeSupply::Datagram> all = fake.datagrams();
        fake.clear();
        return all;
    }

    static QList<QByteArray> bytes(const QList<FakeSupply::Datagram> &list)
    {
        QList<QByteArray> out;
        for (const auto &d : list)
            out << d.data;
        return out;
    }

    SelectedItems *selection() const { return dialog->view()->selection(); }
};

} // namespace

class TestTemplatePreview : public QObject
{
    Q_OBJECT
private slots:
    void selectedSlotsLightTheirOutputs();
    void templateSelectionSendsItsOutputs();
    void unknownDropStopsPreview();
    void placeholderSendsNothing();
    void protocol1OutputThatIsNoPort();
};

void TestTemplatePreview::selectedSlotsLightTheirOutputs()
{
    PreviewWorld w;
    QVERIFY(w.fakeStarted);
    PowerSupply *supply = w.discover("127.0.0.2", 0x1A2B, 2);
    QVERIFY(supply);
    FixtureItem *sixty = makeFixture(w.fixtures, QStringLiteral("Sixty"), 60);
    FixtureItem *long120 = makeFixture(w.fixtures, QStringLiteral("Long"), 120);
    TemplateItem *t = w.templates->createNewTemplate();
    t->insertOutput(1, 0);
    addSlot(w.templates, t, 1, sixty);
    addSlot(w.templates, t, 1, long120);
    t->insertOutput(2, 0);
    addSlot(w.templates, t, 2, nullptr);
    TemplateDialog *d = w.open();
    w.sent();

    w.drop(QStringLiteral("1a2b"));
    auto *label = widget<QLabel>(d, "m_associatedLabel");
    QCOMPARE(label->text(), QStringLiteral("North wall"));
    QVERIFY(label->isEnabled());
    // The drop only asks for the lights (blink scan 2); no frame yet.
    const QList<FakeSupply::Datagram> scan = w.sent();
    QCOMPARE(PreviewWorld::bytes(scan),
             QList<QByteArray>{hex("04 01 DC 4A 01 00 07 02 02 00 00 7F 00 00 00 00")});
    QCOMPARE(scan.first().destination, QHostAddress(QStringLiteral("127.0.0.2")));

    // The 60-node slot selected: 60 lit nodes, then the 120-node slot dark
    // up to the frame's 171 nodes (its last 9 are left out); output 2 has
    // no fixture and sends an empty frame.
    w.selection()->addItem(slotItem(t, 1, 0));
    QList<FakeSupply::Datagram> frames = w.sent();
    QCOMPARE(PreviewWorld::bytes(frames),
             (QList<QByteArray>{portOut(1, triplets(60, '\xFF', 0, 0) + triplets(111, 0, 0, 0)),
                                portOut(2, QByteArray())}));
    QCOMPARE(frames.at(0).data.size(), 537);
    QCOMPARE(frames.at(1).data.size(), 24);
    for (const auto &f : frames)
        QCOMPARE(f.destination, QHostAddress(QStringLiteral("127.0.0.2")));

    // Every selection operation sends, also one that changes nothing.
    w.selection()->clear();
    const QList<QByteArray> dark = {portOut(1, triplets(171, 0, 0, 0)), portOut(2, QByteArray())};
    QCOMPARE(PreviewWorld::bytes(w.sent()), dark);
    w.selection()->clear();
    QCOMPARE(PreviewWorld::bytes(w.sent()), dark);

    // A port of type 3 carries its word in the message.
    supply->setPortType(2, 3);
    w.selection()->addItem(slotItem(t, 1, 1));
    frames = w.sent();
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames.at(0).data, portOut(1, triplets(60, 0, 0, 0) + triplets(111, '\xFF', 0, 0)));
    QCOMPARE(frames.at(1).data, portOut(2, QByteArray(), 0xFFF0));
}

void TestTemplatePreview::templateSelectionSendsItsOutputs()
{
    PreviewWorld w;
    QVERIFY(w.fakeStarted);
    QVERIFY(w.discover("127.0.0.3", 0x77, 2));
    FixtureItem *three = makeFixture(w.fixtures, QStringLiteral("Three"), 3);
    TemplateItem *a = w.templates->createNewTemplate();
    a->setName(QStringLiteral("A"));
    a->insertOutput(1, 0);
    addSlot(w.templates, a, 1, three);
    TemplateItem *b = w.templates->createNewTemplate();
    b->setName(QStringLiteral("B"));
    b->insertOutput(4, 0);
    addSlot(w.templates, b, 4, three);
    addSlot(w.templates, b, 4, nullptr);
    addSlot(w.templates, b, 4, three);
    b->insertOutput(7, 0);
    TemplateDialog *d = w.open();
    w.drop(QStringLiteral(" 77 "));
    w.sent();

    // Switching the template clears the selection: its outputs go dark.
    templateBox(d)->setCurrentRow(1);
    QCOMPARE(PreviewWorld::bytes(w.sent()),
             (QList<QByteArray>{portOut(4, triplets(6, 0, 0, 0)), portOut(7, QByteArray())}));

    // The current template's slots, whole slots lit, the empty one skipped.
    w.selection()->setList({slotItem(b, 4, 2)});
    QCOMPARE(PreviewWorld::bytes(w.sent()),
             (QList<QByteArray>{portOut(4, triplets(3, 0, 0, 0) + triplets(3, '\xFF', 0, 0)),
                                portOut(7, QByteArray())}));

    // A cell choice takes the slot's old item out of the selection, which
    // sends while the slot still holds its fixture; the new choice itself
    // sends nothing.
    FixtureChoiceTable *tab = table(d);
    QVERIFY(chooseInEditor(tab, 0, 2, 0)); // "None" in slot 2 of output 4
    QCOMPARE(PreviewWorld::bytes(w.sent()),
             (QList<QByteArray>{portOut(4, triplets(6, 0, 0, 0)), portOut(7, QByteArray())}));
    QVERIFY(!b->fixture(4, 2));
    w.selection()->clear();
    QCOMPARE(PreviewWorld::bytes(w.sent()),
             (QList<QByteArray>{portOut(4, triplets(3, 0, 0, 0)), portOut(7, QByteArray())}));
}

void TestTemplatePreview::unknownDropStopsPreview()
{
    PreviewWorld w;
    QVERIFY(w.fakeStarted);
    QVERIFY(w.discover("127.0.0.2", 0x1A2B, 2));
    FixtureItem *three = makeFixture(w.fixtures, QStringLiteral("Three"), 3);
    TemplateItem *t = w.templates->createNewTemplate();
    t->insertOutput(1, 0);
    addSlot(w.templates, t, 1, three);
    TemplateDialog *d = w.open();
    w.drop(QStringLiteral("1a2b"));
    w.sent();
    w.selection()->addItem(slotItem(t, 1, 0));
    QCOMPARE(w.sent().size(), 1);

    w.drop(QStringLiteral("beef"));
    auto *label = widget<QLabel>(d, "m_associatedLabel");
    QCOMPARE(label->text(), QStringLiteral("North wall"));
    QVERIFY(!label->isEnabled());
    w.selection()->clear();
    w.selection()->addItem(slotItem(t, 1, 0));
    QVERIFY(w.sent().isEmpty());
}

void TestTemplatePreview::placeholderSendsNothing()
{
    PreviewWorld w;
    QVERIFY(w.fakeStarted);
    PowerSupply *placeholder = w.registry->createNewSupply();
    QVERIFY(placeholder);
    FixtureItem *three = makeFixture(w.fixtures, QStringLiteral("Three"), 3);
    TemplateItem *t = w.templates->createNewTemplate();
    t->insertOutput(1, 0);
    addSlot(w.templates, t, 1, three);
    TemplateDialog *d = w.open();
    w.sent();

    w.drop(QString::number(placeholder->serialNumber(), 16));
    auto *label = widget<QLabel>(d, "m_associatedLabel");
    QCOMPARE(label->text(), QStringLiteral("Fake supply"));
    QVERIFY(label->isEnabled());
    w.selection()->addItem(slotItem(t, 1, 0));
    w.selection()->clear();
    QVERIFY(w.sent().isEmpty());
}

void TestTemplatePreview::protocol1OutputThatIsNoPort()
{
    PreviewWorld w;
    QVERIFY(w.fakeStarted);
    PowerSupply *supply = w.discover("127.0.0.4", 0x99, 1);
    QVERIFY(supply);
    FixtureItem *three = makeFixture(w.fixtures, QStringLiteral("Three"), 3);
    TemplateItem *t = w.templates->createNewTemplate();
    t->insertOutput(1, 0);
    addSlot(w.templates, t, 1, three);
    t->insertOutput(2, 0);
    addSlot(w.templates, t, 2, three);
    w.open();
    w.drop(QStringLiteral("99"));
    w.sent();
    supply->setPortType(1, 3);
    supply->setNodeCount(1, 3); // as the scan of a ZR port reports

    QTest::ignoreMessage(QtDebugMsg, "sendFrame: unknown v1 port: 2");
    w.selection()->addItem(slotItem(t, 1, 0));
    const QList<FakeSupply::Datagram> frames = w.sent();
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.first().type(), DMXFrame);
    QCOMPARE(frames.first().data,
             hex("04 01 DC 4A 01 00 01 01 00 00 00 00  00 00 00 00 FF FF FF FF 00")
                 + triplets(3, '\xFF', 0, 0));
}

QTEST_MAIN(TestTemplatePreview)
#include "tst_templatepreview.moc"
